// A failed memory request in the middle of a day: the memory message once, the
// records stored before it stay, the rest of that file is not read, and the next day
// of the job is read normally.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/day_files.h"
#include "common/fake_view.h"
#include "processing/day_lines.h"
#include "processing/tariff_core.h"

using namespace test_files;

namespace memory_failure_test {
namespace {

std::string Numbered_Record(int day, int i) {
  Record_Fields f;
  f.List_In = "day" + std::to_string(day) + "-" + std::to_string(i);
  return Make_Record(f);
}

std::string Day_Bytes(int day, int lines) {
  std::string bytes;
  for (int i = 0; i < lines; ++i) bytes += Numbered_Record(day, i) + "\r\n";
  return bytes;
}

struct Memory_Case {
  const char* Name;
  Job_Kind Kind;      // jsUpdate or jsFilter (no switch on: every line passes)
  long Fail_After;    // successful appends on day 1 before the failure
  int64_t Day1_Kept;  // records of day 1 that stay
};

class Memory_Failure : public ::testing::TestWithParam<Memory_Case> {};

TEST_P(Memory_Failure, Keeps_Records_Before_And_Reads_The_Next_Day) {
  const Memory_Case& c = GetParam();
  constexpr int Day1_Lines = 10, Day2_Lines = 7;
  Temp_Dir dir;
  Write_Day(dir, 2024, 2, 1, Day_Bytes(1, Day1_Lines));
  Write_Day(dir, 2024, 2, 2, Day_Bytes(2, Day2_Lines));

  Fake_View view;
  view.Start = Encode_Date(2024, 2, 1);
  view.End = Encode_Date(2024, 2, 2);
  Tariff_Core core(view);
  core.Set_Tariff_Dir(dir.Prefix());
  // The operator reads the message; by then memory is there again.
  view.On_Message_Box = [&] { core.Fail_Appends_After(-1); };

  core.Job_Start(c.Kind, view.Period());
  core.Fail_Appends_After(c.Fail_After);
  for (int tick = 0; tick < 3; ++tick) core.Job_Tick();
  ASSERT_EQ(core.Job_State(), jsIdle);

  ASSERT_EQ(view.Messages, std::vector<std::string>{Memory_Message()});
  EXPECT_TRUE(core.Ran_Short_Of_Memory()) << "the job is known to be incomplete";
  std::vector<std::string> expected;
  for (int i = 0; i < c.Day1_Kept; ++i) expected.push_back(Numbered_Record(1, i));
  for (int i = 0; i < Day2_Lines; ++i) expected.push_back(Numbered_Record(2, i));
  EXPECT_EQ(Fake_View::List_Texts(core.List()), expected);
  EXPECT_EQ(view.Table_Rows(), expected);
  EXPECT_EQ(core.Stats().Files_Read, 2);
  // The failing line is not counted as read.
  EXPECT_EQ(core.Stats().Lines_Read, c.Day1_Kept + Day2_Lines);
  EXPECT_EQ(core.Stats().Inner_Count, c.Day1_Kept + Day2_Lines);
  EXPECT_EQ(core.Stats().Inner_Time, 65 * (c.Day1_Kept + Day2_Lines));
  EXPECT_FALSE(view.Running());
}

const Memory_Case Memory_Cases[] = {
    {"first_line_update", jsUpdate, 0, 0},
    {"middle_update", jsUpdate, 4, 4},
    {"last_line_update", jsUpdate, 9, 9},
    {"middle_filter", jsFilter, 4, 4},
};

INSTANTIATE_TEST_SUITE_P(Days, Memory_Failure, ::testing::ValuesIn(Memory_Cases),
                         [](const ::testing::TestParamInfo<Memory_Case>& info) {
                           return std::string(info.param.Name);
                         });

// Without the memory coming back, every day of the job meets the failure at its
// first line: one message per day, and the job still ends normally.
TEST(Memory_Failure_Lasting, One_Message_Per_Day_And_The_Job_Ends) {
  Temp_Dir dir;
  Write_Day(dir, 2024, 2, 1, Day_Bytes(1, 5));
  Write_Day(dir, 2024, 2, 2, Day_Bytes(2, 5));
  Fake_View view;
  view.Start = Encode_Date(2024, 2, 1);
  view.End = Encode_Date(2024, 2, 2);
  Tariff_Core core(view);
  core.Set_Tariff_Dir(dir.Prefix());
  core.Job_Start(jsUpdate, view.Period());
  core.Fail_Appends_After(2);
  for (int tick = 0; tick < 3; ++tick) core.Job_Tick();
  EXPECT_EQ(core.Job_State(), jsIdle);
  EXPECT_EQ(view.Messages, (std::vector<std::string>{Memory_Message(), Memory_Message()}));
  EXPECT_EQ(Fake_View::List_Texts(core.List()),
            (std::vector<std::string>{Numbered_Record(1, 0), Numbered_Record(1, 1)}));
  EXPECT_EQ(core.Stats().Files_Read, 2);
  EXPECT_EQ(core.Stats().Lines_Read, 2);
}

// The read buffer of a day file cannot be had: the memory message, nothing of that day,
// the days before and after it read in full.
TEST(Memory_Failure_Read_Buffer, The_Day_Is_Skipped_With_The_Message) {
  Temp_Dir dir;
  for (int day = 1; day <= 3; ++day) Write_Day(dir, 2024, 2, day, Day_Bytes(day, 3));
  Fake_View view;
  view.Start = Encode_Date(2024, 2, 1);
  view.End = Encode_Date(2024, 2, 3);
  Tariff_Core core(view);
  core.Set_Tariff_Dir(dir.Prefix());
  core.Job_Start(jsUpdate, view.Period());
  core.Job_Tick();
  Day_Lines::Fail_Next_Buffers(1);
  for (int tick = 0; tick < 3; ++tick) core.Job_Tick();
  Day_Lines::Fail_Next_Buffers(0);
  EXPECT_EQ(core.Job_State(), jsIdle);
  EXPECT_EQ(view.Messages, std::vector<std::string>{Memory_Message()});
  std::vector<std::string> expected;
  for (int day : {1, 3})
    for (int i = 0; i < 3; ++i) expected.push_back(Numbered_Record(day, i));
  EXPECT_EQ(view.Table_Rows(), expected);
  EXPECT_EQ(core.Stats().Files_Read, 3);
  EXPECT_EQ(core.Stats().Lines_Read, 6);
  EXPECT_FALSE(view.Running());
}

}  // namespace
}  // namespace memory_failure_test
