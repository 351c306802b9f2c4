#pragma once
// What the core needs from the screen. The main window implements it; so do the
// command-line report and the tests. All texts are Windows-1251 bytes. The core pulls
// from it only what must be live (the filter panel's values, the grouping boxes); a
// job's period comes to Job_Start as a value.
#include <array>
#include <string>
#include <vector>
#include "data/record_store.h"
#include "processing/day_problems.h"
#include "processing/filter.h"
#include "processing/statistics.h"

class Core_View {
 public:
  virtual ~Core_View() = default;

  // PB_Do: minimum, maximum, position.
  virtual void Show_Progress(int min, int max, int position) = 0;

  // running: SB_Update, SB_Filter, SB_Sort disabled, SB_Stop enabled, Timer_Do on;
  // not running: the reverse.
  virtual void Set_Job_Running(bool running) = 0;

  // The twelve statistics captions.
  virtual void Show_Stats(const Stat_Captions& captions) = 0;

  // The call table: Table_Reset empties it to the title row and one empty row;
  // Table_Fill shows one row per stored record in list order (an empty store leaves
  // the table as it is).
  virtual void Table_Reset() = 0;
  virtual void Table_Fill(const Call_List& list) = 0;
  // Table_Fill with the rows already collected: rows[i] is the slot the list's node i
  // presents (a sort job's worker collects them, so that the finishing tick does not walk
  // the store again). The default walks the list.
  // The rows are handed over by value: the overrides move them into their tables.
  // NOLINTNEXTLINE(performance-unnecessary-value-param)
  virtual void Table_Fill_Rows(const Call_List& list, std::vector<const Record_Slot*> rows) {
    (void)rows;
    Table_Fill(list);
  }

  // The filter panel's current values.
  virtual Filter_Settings Filter_Values() = 0;

  // The grouping check boxes by call-table column (only the nine of Group_Columns count).
  virtual std::array<bool, 16> Group_Checks() = 0;

  // A modal message box titled "Error" with the error icon, this text and one "OK";
  // returns when the operator has closed it.
  virtual void Message_Box(const std::string& text) = 0;

  // At the end of an update or filter job: the day files that could not be read and
  // those with durations that did not convert, all in one message. The default shows
  // Day_Problems_Message in the message box.
  virtual void Show_Day_Problems(const Day_Problems& problems) { Message_Box(Day_Problems_Message(problems)); }
};
