#pragma once
// A recording Core_View for tests: it remembers everything the core hands to the
// screen and answers the core's questions from plain fields that a test sets.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "data/date_time.h"
#include "data/record_store.h"
#include "processing/core_view.h"
#include "processing/filter.h"
#include "processing/job_period.h"
#include "processing/statistics.h"

class Fake_View : public Core_View {
 public:
  // --- answers ---
  double Start = Encode_Date(2024, 2, 1);
  double End = Encode_Date(2024, 2, 1);
  Filter_Settings Filter;
  std::array<bool, 16> Groups{};
  // Called inside Message_Box, after the text is recorded (the operator's nested event loop).
  std::function<void()> On_Message_Box;

  // --- records ---
  struct Progress {
    int Min, Max, Position;
  };
  struct Table_Event {
    bool Fill;                      // false: Table_Reset
    std::vector<std::string> Rows;  // Table_Fill: the records' texts in list order at that moment
  };
  std::vector<Progress> Progress_Calls;
  std::vector<bool> Running_Calls;
  std::vector<Stat_Captions> Stats_Calls;
  std::vector<Table_Event> Table_Events;
  std::vector<std::string> Messages;
  int Filter_Reads = 0;
  int Group_Reads = 0;

  // The period of a job, as the window takes it from its pickers.
  Job_Period Period() const { return Job_Period::Of(Start, End); }

  // --- Core_View ---
  void Show_Progress(int min, int max, int position) override { Progress_Calls.push_back({min, max, position}); }
  void Set_Job_Running(bool running) override { Running_Calls.push_back(running); }
  void Show_Stats(const Stat_Captions& captions) override { Stats_Calls.push_back(captions); }
  void Table_Reset() override { Table_Events.push_back({false, {}}); }
  void Table_Fill(const Call_List& list) override { Table_Events.push_back({true, List_Texts(list)}); }
  Filter_Settings Filter_Values() override {
    ++Filter_Reads;
    return Filter;
  }
  std::array<bool, 16> Group_Checks() override {
    ++Group_Reads;
    return Groups;
  }
  void Message_Box(const std::string& text) override {
    Messages.push_back(text);
    if (On_Message_Box) On_Message_Box();
  }

  // --- helpers ---
  static std::vector<std::string> List_Texts(const Call_List& list) {
    std::vector<std::string> texts;
    list.Walk([&](const Record_Slot* slot) { texts.emplace_back(slot->Text()); });
    return texts;
  }

  // The record rows the table shows now: a reset empties it, a fill with records
  // replaces them, a fill from an empty store leaves the table as it is.
  std::vector<std::string> Table_Rows() const {
    std::vector<std::string> rows;
    for (const auto& e : Table_Events) {
      if (!e.Fill)
        rows.clear();
      else if (!e.Rows.empty())
        rows = e.Rows;
    }
    return rows;
  }
  int Fill_Count() const {
    int n = 0;
    for (const auto& e : Table_Events) n += e.Fill ? 1 : 0;
    return n;
  }
  const Stat_Captions& Last_Stats() const { return Stats_Calls.back(); }
  const Progress& Last_Progress() const { return Progress_Calls.back(); }
  // Running state as last handed over; false when never set.
  bool Running() const { return !Running_Calls.empty() && Running_Calls.back(); }
  void Clear_Records() {
    Progress_Calls.clear();
    Running_Calls.clear();
    Stats_Calls.clear();
    Table_Events.clear();
    Messages.clear();
    Filter_Reads = Group_Reads = 0;
  }
};
