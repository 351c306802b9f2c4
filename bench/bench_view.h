#pragma once
// The window's side of the core without widgets, for the benchmarks that drive jobs:
// the period, the filter panel's values and the grouping boxes as set, the statistics
// captions and the progress kept, the table in the real table model. A message is
// counted and noted on standard error.
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "edge/call_table_model.h"
#include "processing/core_view.h"

class Bench_View : public Core_View {
 public:
  double Start = 0, End = 0;
  Filter_Settings Filter;
  std::array<bool, 16> Groups{};
  Stat_Captions Captions;
  Call_Table_Model Model;
  int Progress = 0;
  int Messages = 0;

  void Show_Progress(int, int, int position) override { Progress = position; }
  void Set_Job_Running(bool) override {}
  void Show_Stats(const Stat_Captions& captions) override { Captions = captions; }
  void Table_Reset() override { Model.Table_Reset(); }
  void Table_Fill(const Call_List& list) override { Model.Table_Fill(list); }
  void Table_Fill_Rows(const Call_List&, std::vector<const Record_Slot*> rows) override {
    Model.Table_Fill_Rows(std::move(rows));
  }
  Filter_Settings Filter_Values() override { return Filter; }
  std::array<bool, 16> Group_Checks() override { return Groups; }
  void Message_Box(const std::string& text) override {
    ++Messages;
    std::fprintf(stderr, "message: %zu bytes\n", text.size());
  }
};
