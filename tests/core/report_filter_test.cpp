// The filter values that the report shows: while a filter job runs, and after it
// for as long as the table holds its records.
#include <gtest/gtest.h>

#include <optional>

#include "common/day_files.h"
#include "common/fake_view.h"
#include "processing/tariff_core.h"

using namespace test_files;

namespace report_filter_test {
namespace {

struct Report_Filter_Test : ::testing::Test {
  Temp_Dir dir;
  Fake_View view;
  Tariff_Core core{view};
  void SetUp() override {
    core.Set_Tariff_Dir(dir.Prefix());
    Write_Day(dir, 2024, 2, 1, "01 x\r\n02 y\r\n");
    view.Start = Encode_Date(2024, 2, 1);
    view.End = Encode_Date(2024, 2, 2);
  }
  void Run() {
    for (int i = 0; i < 100 && core.Job_State() != jsIdle; ++i) core.Job_Tick();
  }
  static Filter_Settings Module(const char* pattern) {
    Filter_Settings f;
    f.CB_F_Module = true;
    f.ME_F_Module = pattern;
    return f;
  }
};

TEST_F(Report_Filter_Test, Follows_The_Filter_Job) {
  EXPECT_EQ(core.Report_Filter(), std::nullopt) << "before any job";

  view.Filter = Module("01");
  core.Job_Start(jsFilter, view.Period());
  EXPECT_EQ(core.Report_Filter(), Module("01"));
  core.Job_Tick();
  view.Filter = Module("0.");  // changed while the job runs: the current values count
  EXPECT_EQ(core.Report_Filter(), Module("0."));
  Run();

  // Ended: the values at its end, whatever the panel shows afterwards.
  view.Filter = Module("99");
  EXPECT_EQ(core.Report_Filter(), Module("0."));

  // A sort job keeps them, while it runs and after it.
  view.Groups[1] = true;
  core.Job_Start(jsSort, {});
  EXPECT_EQ(core.Report_Filter(), Module("0."));
  Run();
  EXPECT_EQ(core.Report_Filter(), Module("0."));

  // The next update job clears them.
  core.Job_Start(jsUpdate, view.Period());
  EXPECT_EQ(core.Report_Filter(), std::nullopt);
  Run();
  EXPECT_EQ(core.Report_Filter(), std::nullopt);
}

TEST_F(Report_Filter_Test, Stopped_Filter_Job_Keeps_Its_Values_Until_The_Next_One) {
  view.Filter = Module("01");
  core.Job_Start(jsFilter, view.Period());
  core.Job_Tick();
  core.Job_Finish();
  view.Filter = Module("02");
  EXPECT_EQ(core.Report_Filter(), Module("01"));

  // A new filter job shows its own current values.
  view.Filter = Filter_Settings{};
  core.Job_Start(jsFilter, view.Period());
  EXPECT_EQ(core.Report_Filter(), Filter_Settings{});
  Run();
  EXPECT_EQ(core.Report_Filter(), Filter_Settings{});
}

}  // namespace
}  // namespace report_filter_test
