#pragma once
// One column of the grouping sort applied to a list at once, as a sort job with only
// that column checked leaves it: column 0 brings back the read order, a key column
// reorders the presented slots stably.
#include <vector>

#include "data/record_store.h"
#include "processing/sort_job.h"

inline void Sort_By_Key(Call_List& list, int column) {
  if (column == 0) {
    list.Present_Read_Order();
    return;
  }
  if (list.Count < 2) return;
  std::vector<const Record_Slot*> rows = Presented_Slots(list);
  Order_By_Key(rows, column);
  list.Present(std::move(rows));
}
