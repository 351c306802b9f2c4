// Day loading: which files count, where lines end, the filter, the counters,
// durations that do not convert and failed memory requests.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/day_files.h"
#include "common/fake_view.h"
#include "data/cp1251.h"
#include "data/file_access.h"
#include "processing/tariff_core.h"

using namespace test_files;

namespace day_load_test {
namespace {

struct Day_Load_Test : ::testing::Test {
  Temp_Dir dir;
  Fake_View view;
  Tariff_Core core{view};
  void SetUp() override { core.Set_Tariff_Dir(dir.Prefix()); }
  std::vector<std::string> Stored() const { return Fake_View::List_Texts(core.List()); }
};

TEST_F(Day_Load_Test, Missing_File_Is_Not_Counted) {
  core.Day_Load("20240201");
  EXPECT_EQ(core.Stats().Files_Read, 0);
  EXPECT_EQ(core.Stats().Lines_Read, 0);
  EXPECT_EQ(core.List().Count, 0);
  EXPECT_TRUE(view.Messages.empty());
}

TEST_F(Day_Load_Test, Empty_File_And_Directory_Count_As_Files_Without_Lines) {
  Write_Day(dir, 2024, 2, 1, "");
  std::filesystem::create_directory(dir.File("20240202.txt"));
  core.Day_Load("20240201");
  EXPECT_EQ(core.Stats().Files_Read, 1);
  core.Day_Load("20240202");
  EXPECT_EQ(core.Stats().Files_Read, 2);
  EXPECT_EQ(core.Stats().Lines_Read, 0);
  EXPECT_EQ(core.List().Count, 0);
  EXPECT_TRUE(view.Messages.empty());
}

TEST(Day_Load, Lines) {
  const std::string long_line(100000, 'L');
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> records;
  } cases[] = {
      {"cr is dropped anywhere", "ab\rcd\n", {"abcd"}},
      {"crlf lines", "one\r\ntwo\r\n", {"one", "two"}},
      {"last line without terminator", "one\ntwo", {"one", "two"}},
      {"no empty line after the final lf", "one\n", {"one"}},
      {"empty lines are records", "one\n\n\r\nfour\n", {"one", "", "", "four"}},
      {"only a line feed", "\n", {""}},
      {"ctrl-z at the start of a line ends the file", "one\n\x1Atwo\nthree\n", {"one"}},
      {"ctrl-z as the only byte", "\x1A", {}},
      {"long line kept as 127 characters", long_line + "\nnext\n", {long_line.substr(0, 127), "next"}},
  };
  for (const auto& c : cases) {
    Temp_Dir dir;
    Fake_View view;
    Tariff_Core core(view);
    core.Set_Tariff_Dir(dir.Prefix());
    Write_Day(dir, 2024, 2, 1, c.bytes);
    core.Day_Load("20240201");
    EXPECT_EQ(core.Stats().Files_Read, 1) << c.name;
    EXPECT_EQ(core.Stats().Lines_Read, static_cast<int64_t>(c.records.size())) << c.name;
    EXPECT_EQ(Fake_View::List_Texts(core.List()), c.records) << c.name;
    EXPECT_TRUE(view.Messages.empty()) << c.name;
  }
}

TEST_F(Day_Load_Test, Filter_Job_Stores_Only_Passing_Lines_But_Counts_All) {
  Record_Fields a, b, c;
  a.Module = "01";
  b.Module = "02";
  c.Module = "03";
  Write_Day(dir, 2024, 2, 1, Make_Record(a) + "\r\n" + Make_Record(b) + "\r\n" + Make_Record(c) + "\r\n");
  view.Filter.CB_F_Module = true;
  view.Filter.ME_F_Module = "02";
  core.Job_Start(jsFilter, view.Period());  // its ticks are not run: the day is read here
  core.Day_Load("20240201");
  EXPECT_EQ(core.Stats().Files_Read, 1);
  EXPECT_EQ(core.Stats().Lines_Read, 3);
  EXPECT_EQ(Stored(), std::vector<std::string>{Make_Record(b)});
  EXPECT_EQ(core.Stats().Inner_Count, 1);

  // Outside a filter job the same settings filter nothing.
  core.Job_Finish();
  core.Day_Load("20240201");
  EXPECT_EQ(core.List().Count, 4);
  EXPECT_EQ(core.Stats().Lines_Read, 6);
}

TEST_F(Day_Load_Test, Other_Type_Is_Stored_And_Counted_Only_As_A_Line) {
  Record_Fields f;
  f.Type = "xx";
  Write_Day(dir, 2024, 2, 1, Make_Record(f) + "\r\n");
  core.Day_Load("20240201");
  EXPECT_EQ(core.Stats().Lines_Read, 1);
  EXPECT_EQ(core.List().Count, 1);
  const Stat_Counters& s = core.Stats();
  EXPECT_EQ(s.Inner_Count + s.In_Count + s.Out_Count + s.Outer_Count, 0);
  EXPECT_EQ(s.Inner_Time + s.In_Time + s.Out_Time + s.Outer_Time, 0);
}

// A talk duration that does not convert: the record is kept and counted without
// its duration, reading goes on, and the file is noted once for the message at the end
// of the job.
TEST_F(Day_Load_Test, Bad_Duration_Counted_Without_Time_And_Noted_Once) {
  Record_Fields ok1, bad1, ok2, bad2;
  ok1.Talk_Dur = "00:00:01:00";
  bad1.Talk_Dur = "0a:00:00:00";
  ok2.Talk_Dur = "00:00:00:30";
  bad2.Type = "вх";
  bad2.Talk_Dur = "zz:00:00:00";
  const std::string path = Write_Day(
      dir, 2024, 2, 1,
      Make_Record(ok1) + "\r\n" + Make_Record(bad1) + "\r\n" + Make_Record(ok2) + "\r\n" + Make_Record(bad2) + "\r\n");
  core.Day_Load("20240201");

  EXPECT_EQ(core.List().Count, 4);
  EXPECT_EQ(core.Stats().Lines_Read, 4);
  EXPECT_EQ(core.Stats().Inner_Count, 3);
  EXPECT_EQ(core.Stats().Inner_Time, 90);
  EXPECT_EQ(core.Stats().In_Count, 1);
  EXPECT_EQ(core.Stats().In_Time, 0);

  EXPECT_TRUE(view.Messages.empty()) << "no box in the middle of the job";
  ASSERT_EQ(core.Problems().Bad_Durations.size(), 1u);
  const Bad_Duration_Day& bad = core.Problems().Bad_Durations[0];
  EXPECT_EQ(bad.Path, path);
  EXPECT_EQ(bad.Count, 2);
  EXPECT_EQ(bad.First_Line, 2);
  EXPECT_EQ(bad.First_Text, "0a:00:00:00");
}

// Files that exist but cannot be read count as files without lines, each noted with
// the reason.
TEST_F(Day_Load_Test, Unreadable_Files_Are_Noted_With_The_Reason) {
  Write_Day(dir, 2024, 2, 1, "a\r\nb\r\n");
  std::filesystem::create_directory(dir.File("20240202.txt"));
  ASSERT_EQ(mkfifo(dir.File("20240203.txt").c_str(), 0600), 0);
  Byte_Reader::Fail_Reads_With(EIO);
  core.Day_Load("20240201");
  Byte_Reader::Fail_Reads_With(0);
  core.Day_Load("20240202");
  core.Day_Load("20240203");

  EXPECT_EQ(core.Stats().Files_Read, 3);
  EXPECT_EQ(core.Stats().Lines_Read, 0);
  const std::vector<Unreadable_Day> expected{{dir.File("20240201.txt"), {Read_Failure::Kind::System, EIO}},
                                             {dir.File("20240202.txt"), {Read_Failure::Kind::System, EISDIR}},
                                             {dir.File("20240203.txt"), {Read_Failure::Kind::Not_A_File, 0}}};
  ASSERT_EQ(core.Problems().Unreadable.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(core.Problems().Unreadable[i].Path, expected[i].Path);
    EXPECT_EQ(core.Problems().Unreadable[i].Why, expected[i].Why) << expected[i].Path;
  }
  EXPECT_TRUE(view.Messages.empty());
}

// However many days had problems, the operator gets one message when the job ends:
// every unreadable file with its reason, every file with bad durations; bytes of the
// files that would act on a terminal are escaped.
TEST_F(Day_Load_Test, One_Message_At_The_End_Of_The_Job) {
  Record_Fields bad;
  bad.Talk_Dur = "\x1b[2J:00:00";
  for (int day = 1; day <= 3; ++day) Write_Day(dir, 2024, 2, day, Make_Record(bad) + "\r\n");
  std::filesystem::create_directory(dir.File("20240204.txt"));
  view.Start = Encode_Date(2024, 2, 1);
  view.End = Encode_Date(2024, 2, 5);
  core.Job_Start(jsUpdate, view.Period());
  for (int i = 0; i < 10 && core.Job_State() != jsIdle; ++i) {
    EXPECT_TRUE(view.Messages.empty()) << "tick " << i;
    core.Job_Tick();
  }
  ASSERT_EQ(core.Job_State(), jsIdle);
  ASSERT_EQ(view.Messages.size(), 1u);
  const std::string& text = view.Messages[0];
  EXPECT_EQ(text, Day_Problems_Message(core.Problems()));
  for (int day = 1; day <= 4; ++day)
    EXPECT_NE(text.find(dir.File("2024020" + std::to_string(day) + ".txt")), std::string::npos) << day;
  EXPECT_NE(text.find(std::strerror(EISDIR)), std::string::npos);
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "no raw escape byte";
  EXPECT_NE(text.find("\\x1b[2J"), std::string::npos);
  bool cyrillic = false;
  for (unsigned char c : text) cyrillic = cyrillic || c >= 0xC0;
  EXPECT_TRUE(cyrillic) << Cp1251_To_Utf8(text);

  // The next job starts with a clean slate.
  view.Messages.clear();
  view.Start = view.End = Encode_Date(2024, 2, 6);
  core.Job_Start(jsUpdate, view.Period());
  for (int i = 0; i < 10 && core.Job_State() != jsIdle; ++i) core.Job_Tick();
  EXPECT_TRUE(core.Problems().Empty());
  EXPECT_TRUE(view.Messages.empty());
}

TEST(Day_Load, Memory_Message_Text) {
  EXPECT_EQ(Memory_Message(),
            W("Недостаточно памяти для загрузки данных. Попробуйте уменьшить диапазон дат или используйте фильтр."));
}

// A failed memory request ends the file with the memory message; the records
// stored before stay and the job goes on with the next day.
TEST_F(Day_Load_Test, Memory_Failure_Ends_The_File_And_The_Job_Goes_On) {
  const std::string day1 = "a1\r\na2\r\na3\r\na4\r\n";
  Write_Day(dir, 2024, 2, 1, day1);
  Write_Day(dir, 2024, 2, 2, "b1\r\nb2\r\n");
  view.Start = Encode_Date(2024, 2, 1) + 10.0 / 24;
  view.End = Encode_Date(2024, 2, 2) + 10.0 / 24;
  view.On_Message_Box = [&] { core.Fail_Appends_After(-1); };  // memory is back
  core.Job_Start(jsUpdate, view.Period());
  core.Fail_Appends_After(2);
  for (int i = 0; i < 10 && core.Job_State() != jsIdle; ++i) core.Job_Tick();
  ASSERT_EQ(core.Job_State(), jsIdle);

  ASSERT_EQ(view.Messages.size(), 1u);
  EXPECT_EQ(view.Messages[0], Memory_Message());
  EXPECT_EQ(view.Table_Rows(), (std::vector<std::string>{"a1", "a2", "b1", "b2"}));
  EXPECT_EQ(core.Stats().Files_Read, 2);
  EXPECT_EQ(core.Stats().Lines_Read, 4) << "the failing line is not counted";
}

}  // namespace
}  // namespace day_load_test
