// The charges of another period, read by a core of its own: what the same days rate to
// when loaded and rated as the window rates its table, the progress, a stop, and day
// files that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "common/day_files.h"
#include "common/fake_view.h"
#include "data/date_time.h"
#include "data/days_off.h"
#include "data/tariff_plan.h"
#include "processing/charges.h"
#include "processing/charges_period.h"
#include "processing/tariff_core.h"
#include "sample_days.h"

using namespace test_files;

namespace charges_period_test {
namespace {

Tariff_Plan Plan() {
  Plan_Read read = Parse_Tariff_Plan(
      "Префикс;Направление;Цена;Шаг;Бесплатно;Соединение;Дни\n2;будни;0,50;60;5;0;рабочие\n"
      "2;выходные;0,10;60;5;0;выходные\n;Прочие;1,00;60;5;0\n");
  EXPECT_TRUE(read.Errors.empty());
  return std::move(*read.Plan);
}

struct Charges_Period_Test : ::testing::Test {
  Temp_Dir dir;
  Tariff_Plan plan = Plan();
  Days_Off_Calendar calendar = *Parse_Days_Off("Дата;Вид\n01.03.2024;выходной\n").Calendar;

  void SetUp() override {
    Sample_Options options;
    options.Calls_Per_Day = 500;
    for (int day = 1; day <= 3; ++day) Write_Day(dir, 2024, 3, day, Sample_Day(2024, 3, day, options));
  }
  Period_Charges_Request Request() const {
    Period_Charges_Request request;
    request.Dir = dir.Prefix();
    request.Period = Job_Period::Of(Encode_Date(2024, 3, 1), Encode_Date(2024, 3, 3));
    request.Plan = &plan;
    request.Calendar = &calendar;
    return request;
  }
  // The days loaded by a core as the window's table holds them, and rated.
  Charges_Result Expected() {
    Fake_View view;
    Tariff_Core core(view);
    core.Set_Tariff_Dir(dir.Prefix());
    core.Job_Start(jsUpdate, Request().Period);
    while (core.Job_State() != jsIdle) core.Job_Tick();
    std::vector<const Record_Slot*> slots;
    core.List().Walk([&](const Record_Slot* slot) { slots.push_back(slot); });
    return Charges_Compute(slots, plan, nullptr, &calendar);
  }
};

TEST_F(Charges_Period_Test, Rates_The_Days_As_The_Loaded_Table_Rates_Them) {
  const Charges_Result expected = Expected();
  ASSERT_GT(expected.Calls, 0);
  std::vector<int> positions;
  int maximum = -1;
  Period_Charges_Report report;
  report.Progress = [&](int, int max, int position) {
    maximum = max;
    positions.push_back(position);
  };
  const std::atomic<bool> stop{false};
  const Period_Charges read = Read_Period_Charges(Request(), stop, report);
  ASSERT_TRUE(read.Result);
  EXPECT_EQ(read.Why, Period_Charges::Failure::None);
  EXPECT_EQ(read.Unreadable_Days, 0u);
  EXPECT_EQ(read.Result->Kopecks, expected.Kopecks);
  EXPECT_EQ(read.Result->Calls, expected.Calls);
  EXPECT_EQ(read.Result->Subscribers.size(), expected.Subscribers.size());
  ASSERT_FALSE(positions.empty());
  // A step a day, up to the three days.
  EXPECT_EQ(maximum, 3);
  EXPECT_EQ(*std::max_element(positions.begin(), positions.end()), 3);
  // Without the calendar the Friday is a working day: dearer.
  Period_Charges_Request weekdays = Request();
  weekdays.Calendar = nullptr;
  const Period_Charges plain = Read_Period_Charges(weekdays, stop);
  ASSERT_TRUE(plain.Result);
  EXPECT_GT(plain.Result->Kopecks, read.Result->Kopecks);
}

TEST_F(Charges_Period_Test, A_Stop_And_Day_Files_That_Cannot_Be_Read) {
  // Stopped at the first progress: nothing half done.
  std::atomic<bool> stop{false};
  Period_Charges_Report report;
  report.Progress = [&](int, int, int) { stop = true; };
  const Period_Charges stopped = Read_Period_Charges(Request(), stop, report);
  EXPECT_EQ(stopped.Why, Period_Charges::Failure::Stopped);
  EXPECT_FALSE(stopped.Result);

  // A folder in a day file's place: told, counted, and the other days rated.
  const int64_t all_calls = Expected().Calls;
  std::filesystem::remove(dir.Prefix() + "20240302.txt");
  std::filesystem::create_directory(dir.Prefix() + "20240302.txt");
  int problems_told = 0;
  Period_Charges_Report told;
  told.Problems = [&](const Day_Problems& problems) { problems_told += static_cast<int>(problems.Unreadable.size()); };
  stop = false;
  const Period_Charges short_of_a_day = Read_Period_Charges(Request(), stop, told);
  ASSERT_TRUE(short_of_a_day.Result);
  EXPECT_EQ(short_of_a_day.Unreadable_Days, 1u);
  EXPECT_EQ(problems_told, 1);
  EXPECT_LT(short_of_a_day.Result->Calls, all_calls);
  EXPECT_EQ(short_of_a_day.Result->Kopecks, Expected().Kopecks);
}

// The days of the other period without a day file are counted and named, so that the
// comparison says what it compared with.
TEST_F(Charges_Period_Test, Days_Without_A_File_Are_Told) {
  const std::atomic<bool> stop{false};
  EXPECT_EQ(Read_Period_Charges(Request(), stop).Files_Read, 3);
  EXPECT_TRUE(Read_Period_Charges(Request(), stop).Without_File.Empty());
  std::filesystem::remove(dir.Prefix() + "20240303.txt");
  const Period_Charges two = Read_Period_Charges(Request(), stop);
  EXPECT_EQ(two.Files_Read, 2);
  EXPECT_EQ(two.Without_File.Days, 1);
  EXPECT_EQ(two.Without_File.Named_Text("-"), "03.03.2024");
  Period_Charges_Request none = Request();
  none.Period = Job_Period::Of(Encode_Date(2024, 4, 1), Encode_Date(2024, 4, 2));
  const Period_Charges empty = Read_Period_Charges(none, stop);
  ASSERT_TRUE(empty.Result);
  EXPECT_EQ(empty.Files_Read, 0);
  EXPECT_EQ(empty.Without_File.Days, 2);
}

}  // namespace
}  // namespace charges_period_test
