#pragma once
// The window's part towards the core, without a window: the period, the progress bar,
// the buttons' running state, the statistics captions, the call table, the filter
// panel's values and the grouping boxes. Messages become lines on standard error, in
// the terminal's encoding, and the job goes on: each day file that could not be read
// is named with the system's reason, each with durations that did not convert is a
// warning. The memory message is not written: the command line tells a shortage
// itself, once, when the job has ended (Tariff_Core::Ran_Short_Of_Memory).
#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "edge/call_table_model.h"
#include "processing/core_view.h"

class Headless_View : public Core_View {
 public:
  explicit Headless_View(std::ostream& messages);

  double Start = 0, End = 0;  // DTP_Start, DTP_End
  int PB_Min = 0, PB_Max = 100, PB_Position = 0;
  bool Running = false;
  Stat_Captions Captions;
  Call_Table_Model Table;
  Filter_Settings Filter;
  std::array<bool, 16> Groups{};
  int Messages_Shown = 0;
  // Called before a message is written (clears a progress line).
  std::function<void()> Before_Message;

  void Show_Progress(int min, int max, int position) override;
  void Set_Job_Running(bool running) override { Running = running; }
  void Show_Stats(const Stat_Captions& captions) override { Captions = captions; }
  void Table_Reset() override { Table.Table_Reset(); }
  void Table_Fill(const Call_List& list) override { Table.Table_Fill(list); }
  void Table_Fill_Rows(const Call_List& list, std::vector<const Record_Slot*> rows) override {
    Table.Table_Fill_Rows(std::move(rows), &list);
  }
  Filter_Settings Filter_Values() override { return Filter; }
  std::array<bool, 16> Group_Checks() override { return Groups; }
  void Message_Box(const std::string& text) override;
  void Show_Day_Problems(const Day_Problems& problems) override;

 private:
  std::ostream& Messages;
};

// Windows-1251 text -> the terminal's encoding.
std::string Cp1251_To_Terminal(const std::string& text);

// One message on standard error: "tariff-report: " and the text (in the terminal's
// encoding, file names as their bytes) with its control bytes written as \xNN, so that
// nothing from a file name or a day file acts on the terminal; line ends stay.
void Tell(std::ostream& err, std::string_view text);
