// The job driver: ticks, days, progress, stop, running state, overlapping ticks.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/day_files.h"
#include "common/fake_view.h"
#include "processing/tariff_core.h"

using namespace test_files;

namespace job_test {
namespace {

constexpr double Ten_Am = 10.0 / 24;
constexpr double One_Second = 1.0 / 86400;

struct Job_Test : ::testing::Test {
  Temp_Dir dir;
  Fake_View view;
  Tariff_Core core{view};
  void SetUp() override { core.Set_Tariff_Dir(dir.Prefix()); }

  // The pickers as Form_Create leaves them: the end read a moment after the start.
  void Period(int y1, int m1, int d1, int y2, int m2, int d2) {
    view.Start = Encode_Date(y1, m1, d1) + Ten_Am;
    view.End = Encode_Date(y2, m2, d2) + Ten_Am + One_Second;
  }
  // Ticks until the job is idle; returns the number of ticks.
  int Run(int limit = 100) {
    int ticks = 0;
    while (core.Job_State() != jsIdle && ticks < limit) {
      core.Job_Tick();
      ++ticks;
    }
    return ticks;
  }
  // One record "day<d>" in each day file of February 2024 from `first` to `last`.
  void Days(int first, int last) {
    for (int d = first; d <= last; ++d) Write_Day(dir, 2024, 2, d, "day" + std::to_string(d) + "\r\n");
  }
};

TEST_F(Job_Test, N_Days_Take_N_Plus_One_Ticks) {
  Days(1, 5);
  Period(2024, 2, 1, 2024, 2, 5);
  core.Job_Start(jsUpdate, view.Period());
  EXPECT_EQ(core.Job_State(), jsUpdate);
  EXPECT_EQ(Run(), 6);
  EXPECT_EQ(core.Stats().Files_Read, 5);
  EXPECT_EQ(view.Table_Rows(), (std::vector<std::string>{"day1", "day2", "day3", "day4", "day5"}));
  EXPECT_EQ(view.Last_Stats()[L_File_Count], "5");
}

TEST_F(Job_Test, Three_Days_Progress_And_Running_State) {
  Days(1, 3);
  Period(2024, 2, 1, 2024, 2, 3);
  core.Job_Start(jsUpdate, view.Period());
  ASSERT_FALSE(view.Progress_Calls.empty());
  EXPECT_EQ(view.Last_Progress().Max, 3);
  EXPECT_EQ(view.Last_Progress().Position, 0);
  EXPECT_EQ(view.Running_Calls, std::vector<bool>{true});
  ASSERT_FALSE(view.Table_Events.empty());
  EXPECT_FALSE(view.Table_Events.back().Fill) << "the table is reset at the start";

  std::vector<int> positions;
  for (int i = 0; i < 3; ++i) {
    core.Job_Tick();
    positions.push_back(view.Last_Progress().Position);
    EXPECT_TRUE(view.Running());
  }
  EXPECT_EQ(positions, (std::vector<int>{2, 3, 3}));
  core.Job_Tick();
  EXPECT_EQ(core.Job_State(), jsIdle);
  EXPECT_EQ(view.Last_Progress().Position, view.Last_Progress().Min);
  EXPECT_EQ(view.Running_Calls, (std::vector<bool>{true, false}));
  EXPECT_EQ(view.Fill_Count(), 1);
}

// With a tick budget (the window's), one tick reads further days while they fit;
// statistics and progress are shown once after the tick, and the job still ends on
// a tick of its own.
TEST_F(Job_Test, A_Tick_Budget_Reads_Further_Days_In_One_Tick) {
  Days(1, 5);
  Period(2024, 2, 1, 2024, 2, 5);
  core.Set_Tick_Budget(std::chrono::seconds(60));  // five one-line days always fit
  core.Job_Start(jsUpdate, view.Period());
  view.Clear_Records();
  core.Job_Tick();
  EXPECT_EQ(core.Job_State(), jsUpdate);
  EXPECT_EQ(core.Stats().Files_Read, 5);
  ASSERT_EQ(view.Stats_Calls.size(), 1u);
  EXPECT_EQ(view.Last_Stats()[L_File_Count], "5");
  ASSERT_EQ(view.Progress_Calls.size(), 1u);
  EXPECT_EQ(view.Last_Progress().Position, 5);
  EXPECT_EQ(view.Fill_Count(), 0);
  core.Job_Tick();
  EXPECT_EQ(core.Job_State(), jsIdle);
  EXPECT_EQ(view.Table_Rows(), (std::vector<std::string>{"day1", "day2", "day3", "day4", "day5"}));
}

TEST_F(Job_Test, Same_Start_And_End_Day) {
  Days(1, 2);
  view.Start = view.End = Encode_Date(2024, 2, 1) + Ten_Am;
  core.Job_Start(jsUpdate, view.Period());
  EXPECT_EQ(view.Last_Progress().Max, 1);
  core.Job_Tick();
  EXPECT_EQ(core.Job_State(), jsUpdate);
  core.Job_Tick();
  EXPECT_EQ(core.Job_State(), jsIdle);
  EXPECT_EQ(core.Stats().Files_Read, 1);
  EXPECT_EQ(view.Table_Rows(), std::vector<std::string>{"day1"});
  for (const auto& p : view.Progress_Calls) {
    EXPECT_GE(p.Position, p.Min);
    EXPECT_LE(p.Position, p.Max) << "a progress bar takes no position beyond its maximum";
  }
}

TEST_F(Job_Test, End_Before_Start_Reads_Only_The_Start_Day) {
  Days(1, 5);
  Period(2024, 2, 5, 2024, 2, 1);
  core.Job_Start(jsUpdate, view.Period());
  EXPECT_EQ(view.Last_Progress().Max, 1);
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(core.Stats().Files_Read, 1);
  EXPECT_EQ(view.Table_Rows(), std::vector<std::string>{"day5"});
  // The end given is kept for the view to tell; the next job in order forgets it.
  ASSERT_TRUE(core.Reversed_End());
  EXPECT_EQ(*core.Reversed_End(), view.End);
  EXPECT_EQ(core.First_Date(), view.Start);
  Period(2024, 2, 1, 2024, 2, 5);
  core.Job_Start(jsUpdate, view.Period());
  Run();
  EXPECT_FALSE(core.Reversed_End());
}

// A day is without a file only when nothing of its name exists: a folder or an
// unreadable file of that name is a file. Consecutive days make one range.
TEST_F(Job_Test, Days_Without_A_File) {
  Days(2, 2);
  Days(5, 5);
  std::filesystem::create_directory(dir.File(Stamp(2024, 2, 7) + ".txt"));
  Period(2024, 2, 1, 2024, 2, 10);
  core.Job_Start(jsUpdate, view.Period());
  Run();
  const Missing_Days& missing = core.Days_Without_File();
  EXPECT_EQ(missing.Days, 7);  // 1, 3-4, 6, 8-10
  EXPECT_EQ(missing.Ranges, 4);
  EXPECT_FALSE(missing.All_Named());
  EXPECT_EQ(missing.Named_Text("-"), "01.02.2024, 03.02-04.02.2024, 06.02.2024");
  EXPECT_EQ(Day_Range_Text(missing.Latest, "-"), "08.02-10.02.2024");
  // Every day with a file: none; the next job starts afresh.
  Period(2024, 2, 5, 2024, 2, 5);
  core.Job_Start(jsUpdate, view.Period());
  Run();
  EXPECT_TRUE(core.Days_Without_File().Empty());
}

TEST_F(Job_Test, Stop_In_The_Middle_Shows_The_Days_Read) {
  Days(1, 10);
  Period(2024, 2, 1, 2024, 2, 10);
  core.Job_Start(jsUpdate, view.Period());
  for (int i = 0; i < 4; ++i) core.Job_Tick();
  core.Job_Finish();
  EXPECT_EQ(core.Job_State(), jsIdle);
  EXPECT_FALSE(view.Running());
  EXPECT_EQ(view.Last_Progress().Position, view.Last_Progress().Min);
  EXPECT_EQ(view.Table_Rows(), (std::vector<std::string>{"day1", "day2", "day3", "day4"}));
  EXPECT_EQ(view.Last_Stats()[L_File_Count], "4");
  // Ticks after the stop do nothing.
  core.Job_Tick();
  EXPECT_EQ(core.Stats().Files_Read, 4);
  EXPECT_EQ(view.Fill_Count(), 1);
}

TEST_F(Job_Test, Filter_Job_Over_Days_Without_Files) {
  Days(1, 1);
  Period(2024, 2, 1, 2024, 2, 1);
  core.Job_Start(jsUpdate, view.Period());
  Run();
  ASSERT_EQ(view.Table_Rows().size(), 1u);

  Period(2024, 3, 1, 2024, 3, 3);
  view.Filter.CB_F_Module = true;
  core.Job_Start(jsFilter, view.Period());
  EXPECT_EQ(core.Job_State(), jsFilter);
  EXPECT_EQ(core.List().Count, 0) << "the store is emptied at the start";
  EXPECT_EQ(Run(), 4);
  EXPECT_EQ(core.Stats().Files_Read, 0);
  EXPECT_TRUE(view.Table_Rows().empty()) << "the table keeps its one empty row";
  for (int i = L_File_Count; i <= L_Outer; ++i) EXPECT_EQ(view.Last_Stats()[i], "0");
  for (int i = L_Str_Find_T; i <= L_Outer_T; ++i) EXPECT_EQ(view.Last_Stats()[i], "0:00:00:00");
}

TEST_F(Job_Test, Idle_Tick_Does_Nothing) {
  core.Job_Tick();
  EXPECT_EQ(core.Job_State(), jsIdle);
  EXPECT_TRUE(view.Table_Events.empty());
  EXPECT_TRUE(view.Running_Calls.empty());
}

TEST_F(Job_Test, Start_Reads_Settings_And_Resets) {
  Write_File(dir.File("config.ini"), "tariffdir=" + dir.Prefix() + "\r\n");
  Tariff_Core fresh(view);
  fresh.Start(dir.File("config.ini"));
  EXPECT_EQ(fresh.Tariff_Dir(), dir.Prefix());
  EXPECT_EQ(fresh.Job_State(), jsIdle);
  EXPECT_EQ(fresh.Sort_Flags(), (std::array<bool, 16>{}));
  ASSERT_FALSE(view.Stats_Calls.empty());
  EXPECT_EQ(view.Last_Stats()[L_Inner_T], "0:00:00:00");
}

// A message box inside a tick runs a nested event loop in which the timer keeps
// firing: the tick that falls due there is dropped.
TEST_F(Job_Test, Overlapping_Tick_Is_Dropped) {
  Days(1, 2);
  Period(2024, 2, 1, 2024, 2, 2);
  double cur_inside = 0;
  int64_t files_inside = -1;
  bool in_tick = false;
  // The first record of day 1 finds no memory: the memory message, inside the tick.
  core.Fail_Appends_After(0);
  view.On_Message_Box = [&] {
    core.Fail_Appends_After(-1);
    in_tick = core.In_Tick();
    const double cur = core.Cur_Date();
    const int64_t files = core.Stats().Files_Read;
    core.Job_Tick();
    cur_inside = core.Cur_Date() - cur;
    files_inside = core.Stats().Files_Read - files;
  };
  core.Job_Start(jsUpdate, view.Period());
  core.Job_Tick();
  ASSERT_EQ(view.Messages.size(), 1u);
  EXPECT_TRUE(in_tick);
  EXPECT_EQ(cur_inside, 0.0) << "the nested tick moved the day cursor";
  EXPECT_EQ(files_inside, 0) << "the nested tick read a day";
  EXPECT_EQ(core.Cur_Date(), Encode_Date(2024, 2, 2) + Ten_Am);
  EXPECT_FALSE(core.In_Tick());
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(core.Stats().Files_Read, 2);
  EXPECT_EQ(view.Table_Rows(), (std::vector<std::string>{"day2"}));
}

// The operator presses "Остановить" and then "Обновить" while a tick's message box
// is open: the outer tick, when it returns, must leave the new job alone.
TEST_F(Job_Test, New_Job_Started_During_A_Message_Box_Keeps_Its_Days) {
  Days(1, 2);
  Days(10, 11);
  Period(2024, 2, 1, 2024, 2, 2);
  bool once = false;
  core.Fail_Appends_After(0);  // the memory message inside the first tick
  view.On_Message_Box = [&] {
    core.Fail_Appends_After(-1);
    if (once) return;
    once = true;
    core.Job_Finish();
    Period(2024, 2, 10, 2024, 2, 11);
    core.Job_Start(jsUpdate, view.Period());
  };
  core.Job_Start(jsUpdate, view.Period());
  core.Job_Tick();
  ASSERT_TRUE(once);
  EXPECT_EQ(core.Job_State(), jsUpdate);
  EXPECT_EQ(core.Cur_Date(), Encode_Date(2024, 2, 10) + Ten_Am) << "the new job's first day was skipped";
  EXPECT_EQ(core.Stats().Files_Read, 0) << "the new job's statistics start from zero";
  EXPECT_EQ(core.List().Count, 0);
  EXPECT_TRUE(view.Running());

  EXPECT_EQ(Run(), 3);
  EXPECT_EQ(core.Stats().Files_Read, 2);
  EXPECT_EQ(view.Table_Rows(), (std::vector<std::string>{"day10", "day11"}));
  EXPECT_FALSE(view.Running());
  EXPECT_EQ(view.Last_Progress().Position, view.Last_Progress().Min);
}

}  // namespace
}  // namespace job_test
