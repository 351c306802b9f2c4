#pragma once
// A store of generated records over a run of February 2024's days, the call table that
// shows them, and a report snapshot to go with it, for the report benchmarks.
#include <map>
#include <memory>

#include "data/date_time.h"
#include "data/record_store.h"
#include "edge/call_table_model.h"
#include "output/text/report_text.h"
#include "processing/statistics.h"
#include "sample_days.h"

struct Sample_Table {
  Call_List List;
  Call_Table_Model Model;
  Sample_Table(long rows, int calls_per_day) {
    Sample_Rng rng(42);
    for (long i = 0; i < rows; ++i) {
      const int day = 1 + int(i / calls_per_day) % 28;
      const int second = int((i % calls_per_day) * 86400L / calls_per_day);
      Call_List_Add(List, Sample_Record(rng, 2024, 2, day, second));
    }
    Model.Table_Setup();
    Model.Table_Fill(List);
  }
  // The table's rows as the report reads them, from the first.
  Call_Table_Rows Rows() const { return Call_Table_Rows(Model); }
};

// One table of each size for the whole run.
inline const Sample_Table& Table_Of(long rows, int calls_per_day) {
  static std::map<long, std::unique_ptr<Sample_Table>> tables;
  auto& t = tables[rows];
  if (!t) t = std::make_unique<Sample_Table>(rows, calls_per_day);
  return *t;
}

inline Report_Snapshot Sample_Snapshot() {
  Report_Snapshot s;
  s.Built_At = Civil_Date_Time{2024, 3, 1, 9, 15, 0, 0};
  s.Long_Time = "9:15:00";
  s.Period_Start = Encode_Date(2024, 2, 1);
  s.Period_End = Encode_Date(2024, 2, 28);
  Stat_Counters stats;
  stats.Inner_Count = 123456;
  stats.Inner_Time = 9876543;
  s.Captions = Stat_Texts(stats);
  return s;
}
