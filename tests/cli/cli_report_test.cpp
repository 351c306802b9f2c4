// The command-line report against the report of the core driven job by job with the
// filter and grouping values set directly (every line with CR LF, Windows-1251), for
// cases of options that are awkward to type into the window. The window itself is
// compared with tariff-report in tests/ui/report_identity_test.cpp.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/cli/cli_main.h"
#include "app/cli/headless_view.h"
#include "common/cli_run.h"
#include "common/column_titles.h"
#include "common/csv_records.h"
#include "common/day_files.h"
#include "data/cp1251.h"
#include "data/date_time.h"
#include "data/file_access.h"
#include "edge/call_table_model.h"
#include "edge/report_text_qt.h"
#include "processing/day_lines.h"
#include "processing/tariff_core.h"
#include "sample_days.h"

using test_files::Cli_Run;
using test_files::Read_File;
using test_files::Temp_Dir;
using test_files::W;

namespace cli_report_test {
namespace {

// The window as the core sees it, with the table model the window shows.
class Window_View : public Core_View {
 public:
  // The table model is set up here, before a core can exist for this view, so the first
  // Table_Reset or Table_Fill already finds its columns in place.
  Window_View() { Table.Table_Setup(); }
  double Start = 0, End = 0;
  Stat_Captions Captions;
  Call_Table_Model Table;
  Filter_Settings Filter;
  std::array<bool, 16> Groups{};

  void Show_Progress(int, int, int) override {}
  void Set_Job_Running(bool) override {}
  void Show_Stats(const Stat_Captions& c) override { Captions = c; }
  void Table_Reset() override { Table.Table_Reset(); }
  void Table_Fill(const Call_List& list) override { Table.Table_Fill(list); }
  Filter_Settings Filter_Values() override { return Filter; }
  std::array<bool, 16> Group_Checks() override { return Groups; }
  void Message_Box(const std::string&) override {}
};

// One set of window values for Window_Report. Start and End are day numbers from Encode_Date.
// Filter_Job decides which first job runs, jsFilter or jsUpdate; Filter is copied into the view
// either way, so filling in Filter alone does not select the filter job.
struct Window_Settings {
  double Start = 0, End = 0;
  bool Filter_Job = false;
  Filter_Settings Filter;
  // Indexes into the view's sixteen Groups flags, so each must lie in 0 to 15; they are used
  // without a range check. Their order has no effect, since each one only switches a flag on. An
  // empty list means that no sort job is run.
  std::vector<int> Group;
  QDateTime Moment;
};

// What the window's "Сохранить как..." writes after "Обновить" or "Фильтр", then
// "Сортировать" when a grouping box is checked, then "Отчет".
std::string Window_Report(const std::string& dir, const Window_Settings& s) {
  Window_View view;
  Tariff_Core core(view);
  core.Set_Tariff_Dir(dir);
  core.Stat_Reset();
  view.Start = s.Start;
  view.End = s.End;
  view.Filter = s.Filter;
  auto run = [&](Job_Kind kind) {
    core.Job_Start(kind, Job_Period::Of(view.Start, view.End));
    while (core.Job_State() != jsIdle) core.Job_Tick();
  };
  run(s.Filter_Job ? jsFilter : jsUpdate);
  if (!s.Group.empty()) {
    for (int c : s.Group) view.Groups[c] = true;
    run(jsSort);
  }
  const Report_Snapshot snapshot = Report_Take_Snapshot(core, view.Start, view.End, s.Moment);
  Call_Table_Rows rows(view.Table);
  std::string text;
  Report_Build_Lines(snapshot, rows, [&](std::string_view line) {
    text += line;
    text += "\r\n";
  });
  return text;
}

// The tests compare with the window's saved bytes: the locale here is a Windows-1251 one
// unless a test says otherwise.
Cli_Terminal Cp1251_Locale() {
  // Only the locale encoding is set; the other terminal fields keep their defaults. Tests of
  // progress or of a UTF-8 locale start from such a value and change the one field they are about.
  Cli_Terminal t;
  t.Locale_Encoding = Report_Encoding::Cp1251;
  return t;
}

// Runs the command line inside the test process, which is what makes the two hooks possible.
// core_ready receives the core before the day files are read, so faults can be planted for the
// first reading or for the grouping. after_counting is called between the first and second
// readings of the day files, so files can be changed or faults set and cleared there.
Cli_Run Cli(std::vector<std::string> args, const Cli_Terminal& terminal = Cp1251_Locale(),
            const std::function<void()>& after_counting = {},
            const std::function<void(Tariff_Core&)>& core_ready = {}) {
  return test_files::Cli(std::move(args), terminal, after_counting, core_ready);
}

// Runs the built program as a separate process, for what cannot be seen in-process: its real
// standard streams, exit code and locale. The environment items, written NAME=value, are added to
// the inherited environment and replace variables of the same name. If the program does not finish
// within 60 seconds, the Cli_Run is returned as it was constructed. A crash gives Status -1, which
// cannot be mistaken for an exit code.
Cli_Run Cli_Process(const QStringList& args, const QStringList& environment = {}) {
  QProcess p;
  if (!environment.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The name is the part before the first "=", the value is everything after it, further "="
    // signs included: "A=b=c" sets A to "b=c".
    for (const QString& item : environment) env.insert(item.section(u'=', 0, 0), item.section(u'=', 1));
    p.setProcessEnvironment(env);
  }
  p.start(QStringLiteral(TARIFF_REPORT_EXE), args);
  Cli_Run r;
  if (!p.waitForFinished(60000)) return r;
  r.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.Out = p.readAllStandardOutput().toStdString();
  r.Err = p.readAllStandardError().toStdString();
  return r;
}

// Splits a text in which each line must be closed by the given end. "a\r\nb\r\n" gives "a" and
// "b", and from stops at 6, the size of the text. "a\r\nb" gives only "a": from stops at 3 of 4,
// the check fails and the unfinished "b" is left out. An empty text gives no lines and passes.
std::vector<std::string> Lines(const std::string& text, const std::string& end = "\r\n") {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find(end, from)) != std::string::npos; from = at + end.size())
    lines.push_back(text.substr(from, at - from));
  EXPECT_EQ(from, text.size()) << "text does not end with a line end";
  return lines;
}

// Row lines of a report: the lines after the second heading line.
std::vector<std::string> Row_Lines(const std::string& report) {
  auto lines = Lines(report);
  // The heading is compared as Windows-1251 bytes, so only a report in that encoding can be passed
  // here; a UTF-8 report ends in the "no heading line" failure. An empty table still prints one
  // blank row line, so a result of size 1 does not prove that there was a call.
  const std::string heading = W("№      мод тип сост");
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(heading, 0) == 0) return {lines.begin() + static_cast<long>(i) + 2, lines.end()};
  ADD_FAILURE() << "no heading line";
  return {};
}

// The three sample days are written once and shared by the whole suite, so a test must leave them
// as they are. Tests that need other contents, or that change files, work in a Temp_Dir of their
// own.
class Cli_Report : public testing::Test {
 protected:
  // The seed is fixed so that repeated runs work on the same calls. The days are 1 to 3 May 2024,
  // and the dates in the tests are chosen around them: a period from 1 April to 1 May, for
  // example, meets just one of these files.
  static void SetUpTestSuite() {
    Days = new Temp_Dir;
    Sample_Options options;
    options.Calls_Per_Day = 400;
    options.Seed = 7;
    options.Irregular_Permille = 20;
    Write_Sample_Days(Days->Prefix(), Encode_Date(2024, 5, 1), Encode_Date(2024, 5, 3), options);
  }
  // The pointer is cleared after the delete so that it does not dangle if the suite is set up
  // again in the same process, as happens with repeated runs.
  static void TearDownTestSuite() {
    delete Days;
    Days = nullptr;
  }
  // The path without a closing separator, for --dir; Days->Prefix() is the same directory with the
  // separator. Using one form for the command line and the other for Window_Report also checks
  // that --dir accepts a bare path.
  static std::string Dir() { return Days->Path().string(); }
  static inline Temp_Dir* Days = nullptr;
};

// The same moment as the text "2024-06-01 14:30:05" that the tests pass to --at. The two must be
// changed together, or the moment lines of the compared reports differ.
const QDateTime At(QDate(2024, 6, 1), QTime(14, 30, 5));

TEST_F(Cli_Report, Byte_Identical_To_The_Window_Report) {
  struct Case {
    std::vector<std::string> args;
    std::function<void(Window_Settings&)> window;
  } cases[] = {
      {{"--from", "2024-05-01", "--to", "2024-05-03"}, [](Window_Settings&) {}},
      {{"--from", "2024-05-01", "--to", "2024-05-03", "--module", "0", "--called-type", "ИК"},
       [](Window_Settings& s) {
         s.Filter_Job = true;
         s.Filter.CB_F_Module = true;
         s.Filter.ME_F_Module = "0.";
         s.Filter.CB_F_In = true;
         s.Filter.CB_F_TypeIn_Index = 2;
         s.Filter.CB_F_TypeIn = W("ИК");
       }},
      {{"--from", "2024-05-01", "--to", "2024-05-03", "--module", "0", "--group", "module,type"},
       [](Window_Settings& s) {
         s.Filter_Job = true;
         s.Filter.CB_F_Module = true;
         s.Filter.ME_F_Module = "0.";
         s.Group = {1, 2};
       }},
      {{"--from",
        "2024-05-01",
        "--to",
        "2024-05-03",
        "--state",
        "-",
        "--calling-type",
        "АК",
        "--calling-line",
        "1",
        "--time-from",
        "08:00:00",
        "--time-to",
        "17:59:59",
        "--talk-from=00:00:01:00",
        "--called-type",
        "ИК",
        "--called-list",
        "..",
        "--group",
        "calling,index,date"},
       [](Window_Settings& s) {
         Filter_Settings& f = s.Filter;
         s.Filter_Job = true;
         f.CB_F_State = true;
         f.CB_F_Do = "-";
         f.CB_F_Out = true;
         f.CB_F_TypeOut_Index = 1;
         f.CB_F_TypeOut = W("АК");
         f.ME_F_LineOut = "1..";
         f.CB_F_In = true;
         f.CB_F_TypeIn_Index = 2;
         f.CB_F_TypeIn = W("ИК");
         // "--called-list .." leaves the edit as it started, with its group switched on
         f.CB_F_Time = true;
         f.ME_F_BTime = "08:00:00";
         f.ME_F_ETime = "17:59:59";
         f.CB_F_Talk = true;
         f.ME_F_BTalk = "00:00:01:00";
         s.Group = {11, 0, 8};
       }},
  };
  for (auto& c : cases) {
    Window_Settings s;
    s.Start = Encode_Date(2024, 5, 1);
    s.End = Encode_Date(2024, 5, 3);
    s.Moment = At;
    c.window(s);
    const std::string expected = Window_Report(Days->Prefix(), s);

    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--dir", Dir(), "--at", "2024-06-01 14:30:05"});
    const Cli_Run r = Cli(args);
    EXPECT_EQ(r.Status, Exit_Ok) << r.Err;
    EXPECT_TRUE(r.Out == expected) << "differs for " << c.args.back();
    const auto got_lines = Lines(r.Out), expected_lines = Lines(expected);
    for (size_t i = 0; i < std::min(got_lines.size(), expected_lines.size()); ++i) {
      if (got_lines[i] != expected_lines[i]) {
        ADD_FAILURE() << "line " << i + 1 << ": " << Cp1251_To_Utf8(got_lines[i]) << " | expected "
                      << Cp1251_To_Utf8(expected_lines[i]);
        break;
      }
    }
    EXPECT_GT(Row_Lines(expected).size(), 1u) << c.args.back();
  }
}

// Ties the separate program to the in-process run, which the test above ties to the window. The
// encoding is given as an option because a child process would otherwise take it from the
// environment the tests happen to run in.
TEST_F(Cli_Report, The_Program_Writes_The_Same_Bytes) {
  Temp_Dir out;
  const QStringList common{
      "--from", "2024-05-01",          "--to",    "2024-05-02", "--dir",      QString::fromStdString(Days->Prefix()),
      "--at",   "2024-06-01 14:30:05", "--group", "type",       "--encoding", "cp1251"};
  std::vector<std::string> direct;
  for (const QString& a : common) direct.push_back(a.toStdString());
  const std::string expected = Cli(direct).Out;

  const Cli_Run to_stdout = Cli_Process(common);
  EXPECT_EQ(to_stdout.Status, Exit_Ok) << to_stdout.Err;
  EXPECT_TRUE(to_stdout.Out == expected);

  const std::string file = out.File("report.txt");
  // The output file exists beforehand with other text, so the comparison also shows that the old
  // contents are replaced, with nothing appended to them or left behind.
  test_files::Write_File(file, "old report");
  const Cli_Run to_file = Cli_Process(common + QStringList{"--output", QString::fromStdString(file)});
  EXPECT_EQ(to_file.Status, Exit_Ok) << to_file.Err;
  EXPECT_TRUE(to_file.Out.empty());
  EXPECT_TRUE(Read_File(file) == expected);

  const Cli_Run bad = Cli_Process({"--from", "2024-05-01", "--encoding", "latin-1"});
  EXPECT_EQ(bad.Status, Exit_Bad_Arguments);
  EXPECT_NE(bad.Err.find("usage: tariff-report"), std::string::npos);
  EXPECT_TRUE(bad.Out.empty());
}

TEST_F(Cli_Report, At_Fixes_The_Moment_Line) {
  // Gives the second line of the report, where the moment stands. When a run yields fewer lines it
  // gives an empty string, so the comparison fails in the ordinary way instead of reading past the
  // end of the vector.
  const auto at = [&](const char* moment) {
    const auto lines = Lines(Cli({"--from", "2024-05-01", "--dir", Dir(), "--at", moment}).Out);
    return lines.size() > 1 ? lines[1] : std::string();
  };
  Report_Snapshot snapshot;
  Report_Set_Moment(snapshot, At);
  // The time part is taken from Report_Set_Moment, the function that fills the snapshot, and the
  // next check makes sure that it really holds 14:30:05.
  EXPECT_EQ(at("2024-06-01 14:30:05"), "01.06.2024 " + snapshot.Long_Time);
  EXPECT_NE(snapshot.Long_Time.find("14:30:05"), std::string::npos);
  // At exactly midnight the line is the date alone, without the time and without a space after the
  // date.
  EXPECT_EQ(at("2024-06-01 00:00:00"), "01.06.2024");
  // Eleven characters: ten of the date and the space after it, which shows that a time follows.
  EXPECT_EQ(at("1999-12-31 23:59:59").substr(0, 11), "31.12.1999 ");
}

TEST_F(Cli_Report, Both_Encodings) {
  const std::vector<std::string> args{"--from", "2024-05-01", "--dir", Dir(), "--at", "2024-06-01 14:30:05"};
  // A null encoding leaves the option out, so the Windows-1251 locale of Cli's default terminal
  // decides. The result must equal that of an explicit "cp1251".
  auto with = [&](const char* encoding) {
    auto a = args;
    if (encoding) {
      a.push_back("--encoding");
      a.push_back(encoding);
    }
    return Cli(a).Out;
  };
  const std::string cp1251 = with(nullptr);
  EXPECT_EQ(with("cp1251"), cp1251);
  const std::string utf8 = with("utf-8");

  const auto lines = Lines(cp1251, "\r\n");
  EXPECT_EQ(lines[0], W("Тарификация АТСКЭ \"Эльтор\""));
  // The text was split at CR LF, so a line feed still inside a line would be one written without
  // its carriage return.
  for (const auto& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos);
  std::string expected_utf8;
  // The UTF-8 report differs from the Windows-1251 one in two ways, the bytes of the letters and
  // the line end, which is a single LF. Building the expected text line by line checks both at
  // once.
  for (const auto& line : lines) expected_utf8 += Cp1251_To_Utf8(line) + "\n";
  EXPECT_TRUE(utf8 == expected_utf8);
  EXPECT_EQ(utf8.find('\r'), std::string::npos);
  // The title has to start at byte 0, which also rules out a byte order mark in front of it.
  EXPECT_EQ(utf8.rfind("Тарификация АТСКЭ \"Эльтор\"\n", 0), 0u);
}

TEST_F(Cli_Report, Filter_Options_Give_The_Filter_Section_And_Filtered_Totals) {
  const std::vector<std::string> base{"--from", "2024-05-01", "--to", "2024-05-03", "--dir", Dir()};
  auto filtered = base;
  filtered.insert(filtered.end(), {"--module", "01"});
  const std::string all = Cli(base).Out;
  const std::string some = Cli(filtered).Out;

  EXPECT_EQ(all.find(W("Параметры выборки")), std::string::npos);
  const auto lines = Lines(some);
  const auto section = std::find(lines.begin(), lines.end(), W("Параметры выборки"));
  ASSERT_NE(section, lines.end());
  // With one filter option the section is its heading and a single line, set off by a blank line
  // before and after, so the three neighbours of the heading describe it completely.
  EXPECT_EQ(*(section - 1), "");
  EXPECT_EQ(*(section + 1), W("модуль: 01   "));
  EXPECT_EQ(*(section + 2), "");

  const auto rows = Row_Lines(some);
  EXPECT_LT(rows.size(), Row_Lines(all).size());
  // Windows-1251 has one byte per character, so columns are byte offsets. The number takes 6
  // places and a space (0 to 6), the module the next 4 (7 to 10) and the type 4 more (11 to 14). A
  // module "01" is therefore the four bytes "01  " at offset 7.
  for (const auto& row : rows) EXPECT_EQ(row.substr(7, 4), "01  ") << row;
  const std::string total = W("всего соединений:      ");
  const auto total_line =
      std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(total, 0) == 0; });
  ASSERT_NE(total_line, lines.end());
  // Every stored record of the sample days has a counted type, apart from the few
  // of other types; the total counts those of the four types among the rows.
  long typed = 0;
  // The four names differ from one another, so a row adds 1 when its type is among them and 0
  // otherwise. Rows of other types are listed in the report but stay out of the total.
  for (const auto& row : rows) {
    const std::string type = row.substr(11, 2);
    for (const char* t : {"вн", "вх", "ис", "тр"}) typed += type == W(t);
  }
  // Reads the ten places after the caption; stol skips the leading blanks and stops at the first
  // character that is not a digit.
  EXPECT_EQ(std::stol(total_line->substr(total.size(), 10)), typed);
}

TEST_F(Cli_Report, Group_Orders_The_Rows) {
  const std::string report =
      Cli({"--from", "2024-05-01", "--to", "2024-05-03", "--dir", Dir(), "--group", "type,module"}).Out;
  const auto rows = Row_Lines(report);
  // A fatal check, since with only a few rows the order could come out right by chance.
  ASSERT_GT(rows.size(), 100u);
  auto key = [](const std::string& row) {
    // The lower column is the primary key, whatever order the names come in.
    std::string k = row.substr(7, 4) + row.substr(11, 4);  // module, then type
    // Bytes are compared as unsigned values, so Cyrillic letters, 0xC0 and above in Windows-1251,
    // come after blanks and digits.
    return std::vector<unsigned char>(k.begin(), k.end());
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    // Rows are numbered from 1 in their sorted order, and the number is padded to seven places:
    // row 1 is "1" and six blanks, row 100 is "100" and four.
    EXPECT_EQ(rows[i].substr(0, 7), number + std::string(7 - number.size(), ' '));
    if (i > 0) {
      // Equal keys are allowed, since many calls share a module and a type; only a step backwards
      // is an error.
      EXPECT_LE(key(rows[i - 1]), key(rows[i])) << "row " << i + 1;
    }
  }
}

// No memory for the grouping: the rows are not in the order asked for, so no report is
// made; a message and status 1, and no file at --output.
TEST_F(Cli_Report, Group_Without_Memory_Makes_No_Report) {
  Temp_Dir out;
  const std::string report = out.File("report.txt");
  const Cli_Run failed =
      Cli({"--from", "2024-05-01", "--to", "2024-05-02", "--dir", Dir(), "--group", "type", "--output", report},
          Cp1251_Locale(), {}, [](Tariff_Core& core) { core.Sort_Job_Worker().Fail_Allocations_After(1); });
  EXPECT_EQ(failed.Status, Exit_Failed);
  // The whole of standard error is compared, so a second message or a warning beside this one
  // would fail the test too.
  EXPECT_EQ(failed.Err, "tariff-report: not enough memory to group the calls; no report was made\n");
  EXPECT_FALSE(std::filesystem::exists(report));
}

TEST_F(Cli_Report, Day_Directory_From_Dir_Or_Settings) {
  const std::vector<std::string> base{"--from", "2024-05-01", "--at", "2024-06-01 14:30:05"};
  auto with_dir = [&](const std::string& dir) {
    auto a = base;
    a.insert(a.end(), {"--dir", dir});
    return Cli(a);
  };
  const Cli_Run without_sep = with_dir(Dir());
  const Cli_Run with_sep = with_dir(Days->Prefix());
  EXPECT_EQ(without_sep.Status, Exit_Ok);
  EXPECT_TRUE(without_sep.Out == with_sep.Out);
  EXPECT_GT(Row_Lines(with_sep.Out).size(), 100u);

  // Without --dir: config.ini of the working directory; without one the run ends with
  // status 2 naming both ways, and no settings file is written.
  const QString here = QDir::currentPath();
  Temp_Dir work;
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(work.Path().string())));
  const Cli_Run missing = Cli(base);
  const bool created = std::filesystem::exists(work.File("config.ini"));
  test_files::Write_File(work.File("config.ini"), "tariffdir=" + Days->Prefix() + "\r\n");
  const Cli_Run configured = Cli(base);
  QDir::setCurrent(here);

  EXPECT_FALSE(created);
  EXPECT_EQ(missing.Status, Exit_Bad_Arguments);
  EXPECT_TRUE(missing.Out.empty());
  EXPECT_NE(missing.Err.find("give it with --dir DIR, or as the line tariffdir=DIR of a settings file "
                             "\"config.ini\" in the working directory"),
            std::string::npos)
      << missing.Err;
  EXPECT_TRUE(configured.Out == with_sep.Out);
}

TEST_F(Cli_Report, Messages_Go_To_Standard_Error_And_The_Run_Goes_On) {
  Temp_Dir days;
  test_files::Record_Fields good, bad;
  // The "z" makes the talk duration unreadable while the rest of the record stays as in the good
  // one, so the duration is the only thing to warn about.
  bad.Talk_Dur = "00:0z:01:00";
  test_files::Write_Day(days, 2024, 2, 1,
                        test_files::Make_Record(good) + "\r\n" + test_files::Make_Record(bad) + "\r\n" +
                            test_files::Make_Record(good) + "\r\n");
  const Cli_Run r = Cli({"--from", "2024-02-01", "--dir", days.Path().string()});
  EXPECT_EQ(r.Status, Exit_Ok);
  EXPECT_EQ(r.Err, "tariff-report: warning: day file \"" + days.File("20240201.txt") +
                       "\": talk duration not recognised in 1 record (counted without it), the first on line 2: "
                       "\"00:0z:01:00\"\n");
  EXPECT_EQ(Row_Lines(r.Out).size(), 3u);
}

// Reading fails part way in the first reading: the job counts the lines before the
// failure, the second reading gives the same rows, and the report, written, is
// incomplete (status 4, each file named with the reason).
TEST_F(Cli_Report, A_Read_Error_Makes_The_Report_Incomplete) {
  Temp_Dir out;
  const std::string report = out.File("report.txt");
  // core_ready makes reads fail with EIO before the first reading, and after_counting clears the
  // fault, so the second reading could succeed. The report is still incomplete, because what the
  // first reading missed is not made up for by the second.
  const Cli_Run r = Cli(
      {"--from", "2024-05-01", "--to", "2024-05-02", "--dir", Dir(), "--output", report}, Cp1251_Locale(),
      [] { Byte_Reader::Fail_Reads_With(0); }, [](Tariff_Core&) { Byte_Reader::Fail_Reads_With(EIO); });
  // The fault setting is static and outlives the run. It is cleared once more here in case the run
  // ended before after_counting was called; otherwise the tests that follow would fail to read
  // their files.
  Byte_Reader::Fail_Reads_With(0);
  EXPECT_EQ(r.Status, Exit_Incomplete);
  for (const char* day : {"20240501.txt", "20240502.txt"})
    EXPECT_NE(r.Err.find("tariff-report: cannot read day file \"" + Days->File(day) + "\": " + std::strerror(EIO)),
              std::string::npos)
        << r.Err;
  EXPECT_NE(r.Err.find("tariff-report: the report is incomplete: 2 day files could not be read\n"), std::string::npos)
      << r.Err;
  // No line was counted in either file, so the table is printed as an empty one, with its single
  // blank row line, although both files can be read again by then.
  EXPECT_EQ(Row_Lines(Read_File(report)), std::vector<std::string>{std::string(110, ' ')});
}

TEST_F(Cli_Report, Output_That_Cannot_Be_Written) {
  Temp_Dir out;
  const std::string missing = out.File("no-such-folder/report.txt");
  const Cli_Run r = Cli({"--from", "2024-05-01", "--dir", Dir(), "--output", missing});
  EXPECT_EQ(r.Status, Exit_Failed);
  EXPECT_NE(r.Err.find("cannot create file"), std::string::npos) << r.Err;
  EXPECT_FALSE(std::filesystem::exists(missing));

  // A device is written in place, never replaced by a new file.
  if (std::filesystem::is_character_file("/dev/null")) {
    const Cli_Run null = Cli({"--from", "2024-05-01", "--dir", Dir(), "--output", "/dev/null"});
    EXPECT_EQ(null.Status, Exit_Ok) << null.Err;
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  }
  // Every failed write or close ends with the system's reason and status 1: a full
  // device, and a file that can be opened but not written (as root) or not opened.
  if (std::filesystem::is_character_file("/dev/full")) {
    // On Linux each write to /dev/full fails with ENOSPC although opening it succeeds, so this
    // reaches the failures that come after the output was opened.
    const Cli_Run full = Cli({"--from", "2024-05-01", "--dir", Dir(), "--output", "/dev/full"});
    EXPECT_EQ(full.Status, Exit_Failed);
    EXPECT_NE(full.Err.find(std::strerror(ENOSPC)), std::string::npos) << full.Err;
    EXPECT_NE(full.Err.find("\"/dev/full\""), std::string::npos) << full.Err;
  }
  if (std::filesystem::is_character_file("/dev/full")) {  // standard output on a full device
    // Standard output can be put on the full device only for a separate process, so this case
    // starts the program directly instead of going through Cli.
    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(QStringLiteral(TARIFF_REPORT_EXE), {"--from", "2024-05-01", "--dir", QString::fromStdString(Dir())});
    ASSERT_TRUE(p.waitForFinished(60000));
    const std::string err = p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), Exit_Failed);
    EXPECT_NE(err.find(std::strerror(ENOSPC)), std::string::npos) << err;
  }
  if (std::filesystem::is_regular_file("/proc/version")) {
    const Cli_Run proc = Cli({"--from", "2024-05-01", "--dir", Dir(), "--output", "/proc/version"});
    EXPECT_EQ(proc.Status, Exit_Failed);
    // The file exists, so "no such file" would be a misleading reason. Which of the two accepted
    // reasons appears depends on the user: opening is refused with EACCES, or it succeeds and the
    // write fails with EIO.
    EXPECT_EQ(proc.Err.find(std::strerror(ENOENT)), std::string::npos) << proc.Err;
    EXPECT_TRUE(proc.Err.find(std::strerror(EIO)) != std::string::npos ||
                proc.Err.find(std::strerror(EACCES)) != std::string::npos)
        << proc.Err;
  }
  // A file that cannot be opened: its own reason, and the old file stays as it was.
  const std::string locked = out.File("locked.txt");
  test_files::Write_File(locked, "old");
  // Both ways of writing are closed: the directory allows no new file to be created or renamed in
  // it, and the file itself does not allow writing in place.
  std::filesystem::permissions(out.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
  const Cli_Run denied = Cli({"--from", "2024-05-01", "--dir", Dir(), "--output", locked});
  // The rights are given back before the checks, so that a failed check cannot leave a directory
  // that its Temp_Dir is unable to empty.
  std::filesystem::permissions(out.Path(), std::filesystem::perms::owner_all);
  if (::geteuid() != 0) {  // root writes everywhere
    EXPECT_EQ(denied.Status, Exit_Failed);
    EXPECT_NE(denied.Err.find(std::strerror(EACCES)), std::string::npos) << denied.Err;
    EXPECT_EQ(Read_File(locked), "old");
  }
}

// Wraps the parser of the same name in test_files, turning its well_formed result into a test
// failure. The check is not fatal, so the records that were parsed are still returned and
// compared.
std::vector<std::vector<std::string>> Csv_Records(const std::string& text, char separator) {
  bool well_formed = false;
  auto records = test_files::Csv_Records(text, separator, well_formed);
  EXPECT_TRUE(well_formed) << "a record not ended by CR LF";
  return records;
}

TEST_F(Cli_Report, Encoding_Follows_The_Locale_Unless_Given) {
  const std::vector<std::string> args{"--from", "2024-05-01", "--dir", Dir(), "--at", "2024-06-01 14:30:05"};
  Cli_Terminal utf8_locale;
  utf8_locale.Locale_Encoding = Report_Encoding::Utf8;
  const std::string window = Cli(args, Cp1251_Locale()).Out;
  const std::string utf8 = Cli(args, utf8_locale).Out;
  std::string expected_utf8;
  for (const auto& line : Lines(window)) expected_utf8 += Cp1251_To_Utf8(line) + "\n";
  EXPECT_TRUE(utf8 == expected_utf8);

  auto with_cp1251 = args;
  with_cp1251.insert(with_cp1251.end(), {"--encoding", "cp1251"});
  // An explicit --encoding wins over the locale, and it brings the CR LF line ends of the
  // Windows-1251 report with it.
  EXPECT_TRUE(Cli(with_cp1251, utf8_locale).Out == window);

  // The program takes the locale of its environment.
  QStringList process_args;
  for (const auto& a : args) process_args << QString::fromStdString(a);
  // LC_ALL takes precedence over the other locale variables, so the result does not depend on what
  // else the inherited environment sets.
  const Cli_Run r = Cli_Process(process_args, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(r.Status, Exit_Ok) << r.Err;
  EXPECT_TRUE(r.Out == expected_utf8);
}

TEST_F(Cli_Report, A_Period_Without_Day_Files_Warns_And_Ends_With_Status_3) {
  Temp_Dir empty;
  const std::string dir = empty.Path().string();
  // Files on 30.12.2024 and every second day of January up to the 8th.
  Temp_Dir gaps;
  for (const auto& [y, m, d] : {std::tuple{2024, 12, 30}, {2025, 1, 2}, {2025, 1, 4}, {2025, 1, 6}, {2025, 1, 8}})
    test_files::Write_Day(gaps, y, m, d, test_files::Make_Record({}) + "\r\n");
  const std::string gap_dir = gaps.Path().string();
  struct Case {
    std::vector<std::string> args;
    std::string warning;  // empty: none
    int status;
    bool report = true;  // a report is written
  } cases[] = {
      {{"--from", "2025-01-01", "--to", "2025-01-31", "--dir", dir},
       "tariff-report: no day files in " + dir + "/ for 01.01.2025–31.01.2025\n",
       Exit_No_Day_Files},
      {{"--from", "2025-01-05", "--to", "2025-01-01", "--dir", Dir()},  // reversed: refused before reading
       "tariff-report: the period ends (--to 2025-01-01) before it starts (--from 2025-01-05)\n",
       Exit_Bad_Arguments,
       false},
      {{"--from", "2025-01-01", "--to", "2025-01-31", "--dir", dir, "--quiet"}, "", Exit_No_Day_Files},
      {{"--from", "2025-01-01", "--dir", dir, "--format", "csv"},
       "tariff-report: no day files in " + dir + "/ for 01.01.2025\n",
       Exit_No_Day_Files},
      // Some days without a file: a warning, the status of a complete report.
      {{"--from", "2024-04-01", "--to", "2024-05-01", "--dir", Dir()},
       "tariff-report: warning: no day files in " + Dir() + "/ for 01.04–30.04.2024 (30 of 31 days)\n",
       Exit_Ok},
      {{"--from", "2024-04-01", "--to", "2024-05-01", "--dir", Dir(), "--quiet"}, "", Exit_Ok},
      {{"--from", "2024-12-30", "--to", "2025-01-04", "--dir", gap_dir},
       "tariff-report: warning: no day files in " + gap_dir + "/ for 31.12.2024–01.01.2025, 03.01.2025 (3 of 6 days)\n",
       Exit_Ok},
      {{"--from", "2024-12-28", "--to", "2025-01-09", "--dir", gap_dir},
       "tariff-report: warning: no day files in " + gap_dir +
           "/ for 8 of 13 days (6 ranges), the first: 28.12–29.12.2024, 31.12.2024–01.01.2025, 03.01.2025, ...\n",
       Exit_Ok},
  };
  for (const Case& c : cases) {
    Cli_Terminal utf8_locale;
    utf8_locale.Locale_Encoding = Report_Encoding::Utf8;
    const Cli_Run r = Cli(c.args, utf8_locale);
    EXPECT_EQ(r.Status, c.status) << c.args[1] << " " << r.Err;
    EXPECT_EQ(r.Err, c.warning);
    EXPECT_EQ(r.Out.empty(), !c.report) << c.args[1];
  }
  const Cli_Run report = Cli({"--from", "2025-01-01", "--dir", dir});
  EXPECT_EQ(Row_Lines(report.Out), std::vector<std::string>{std::string(110, ' ')});

  // An output that cannot be written weighs more than the missing days.
  const Cli_Run both = Cli({"--from", "2025-01-01", "--dir", dir, "--output", "/dev/full"});
  if (std::filesystem::is_character_file("/dev/full")) {
    EXPECT_EQ(both.Status, Exit_Failed);
  }
}

TEST_F(Cli_Report, Progress_Only_On_A_Terminal) {
  const std::vector<std::string> args{"--from", "2024-05-01", "--to", "2024-05-03", "--dir", Dir()};
  Cli_Terminal not_terminal = Cp1251_Locale();
  // With no delay, progress would show from the start if it were allowed. Without this, a quick
  // run would stay silent anyway and the next check would prove nothing.
  not_terminal.Progress_Delay_Ms = 0;
  EXPECT_EQ(Cli(args, not_terminal).Err, "");

  Cli_Terminal terminal = not_terminal;
  terminal.Err_Is_Terminal = true;
  const std::string progress = Cli(args, terminal).Err;
  // Each update starts with a carriage return and has no line feed, so it overwrites the one
  // before it.
  EXPECT_EQ(progress.rfind("\rtariff-report: day 1 of 3, ", 0), 0u) << progress;
  EXPECT_NE(progress.find("\rtariff-report: day 3 of 3, "), std::string::npos) << progress;
  EXPECT_EQ(progress.find('\n'), std::string::npos) << "one line, rewritten in place";
  // Cleared at the end: blanks over the last line, the cursor back at its start.
  const size_t last = progress.rfind("\rtariff-report: day 3 of 3, ");
  // The length of the last update is measured from after its carriage return up to the next one.
  // The output must then end with a carriage return, that many blanks and another carriage return:
  // for an update of 40 characters, the last 42 are compared.
  const size_t length = progress.find('\r', last + 1) - last - 1;
  EXPECT_EQ(progress.substr(progress.size() - length - 2), "\r" + std::string(length, ' ') + "\r");

  auto quiet = args;
  quiet.push_back("--quiet");
  EXPECT_EQ(Cli(quiet, terminal).Err, "");
  // A short run shows nothing even on a terminal.
  terminal.Progress_Delay_Ms = 60000;
  EXPECT_EQ(Cli(args, terminal).Err, "");

  // The program with standard error to a pipe: no progress, whatever the run's length.
  QStringList process_args;
  for (const auto& a : args) process_args << QString::fromStdString(a);
  const Cli_Run piped = Cli_Process(process_args);
  EXPECT_EQ(piped.Status, Exit_Ok);
  EXPECT_EQ(piped.Err, "");
}

TEST_F(Cli_Report, Csv_Has_The_Table_Rows_In_Report_Order) {
  const std::vector<std::string> args{"--from", "2024-05-01", "--to",    "2024-05-03",
                                      "--dir",  Dir(),        "--group", "type,module"};
  const std::string report = Cli(args).Out;
  auto csv_args = args;
  csv_args.insert(csv_args.end(), {"--format", "csv", "--encoding", "utf-8"});
  const Cli_Run csv = Cli(csv_args);
  ASSERT_EQ(csv.Status, Exit_Ok) << csv.Err;

  const auto records = Csv_Records(csv.Out, ',');
  const auto rows = Row_Lines(report);
  ASSERT_EQ(records.size(), rows.size() + 1);
  const std::vector<std::string> titles(Column_Titles.begin(), Column_Titles.end());
  EXPECT_EQ(records[0], titles);
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& r = records[i + 1];
    ASSERT_EQ(r.size(), 16u) << "record " << i + 1;
    // The report's row line is made of the same cells, padded.
    std::string line = Pad_Right(Utf8_To_1251(r[0]), 6) + " ";
    const std::pair<int, size_t> columns[] = {{1, 4},  {2, 4},  {3, 5},  {8, 12}, {9, 10}, {10, 13},
                                              {11, 7}, {12, 9}, {13, 5}, {14, 7}, {15, 27}};
    for (auto [c, w] : columns) line += Pad_Right(Utf8_To_1251(r[c]), w);
    EXPECT_EQ(line, rows[i]) << "record " << i + 1;
  }

  // ";" for spreadsheets under a Russian locale; the same fields.
  auto semicolon_args = csv_args;
  semicolon_args.insert(semicolon_args.end(), {"--csv-separator", ";"});
  const std::string semicolons = Cli(semicolon_args).Out;
  EXPECT_EQ(Csv_Records(semicolons, ';'), records);
  EXPECT_EQ(semicolons.substr(0, semicolons.find("\r\n")).find(','), std::string::npos);

  for (const char* bad : {"", ";;", "\"", "\n", "ж"}) {
    auto a = csv_args;
    a.insert(a.end(), {"--csv-separator", bad});
    EXPECT_EQ(Cli(a).Status, Exit_Bad_Arguments) << bad;
  }
}

// Without grouping the day files are read twice. A file that the exchange goes on
// writing in between gives the records it held at the first reading; one that is no
// longer the file counted (shorter, gone, replaced by another, rewritten at the same
// size) or that cannot be read again ends the run with a message naming it, status 1,
// and no report.
TEST_F(Cli_Report, A_Day_File_That_Changes_Between_The_Two_Readings) {
  // The middle of the three days, so there is an unchanged file before it and after it in the
  // second reading.
  const std::string day2 = test_files::Stamp(2024, 5, 2) + ".txt";
  const std::string changed = "\" changed while the report was made";
  // change is called between the two readings with the path of the second day's file. says begins
  // with the quote that closes the file name in the message, so path and reason are looked for as
  // one piece of text.
  const struct {
    const char* name;
    std::function<void(const std::string& path)> change;
    std::string says;        // after the file's name; empty: no failure
    std::string named = {};  // the file named, when not day2
  } cases[] = {
      {"grew", [](const std::string& path) { test_files::Write_File(path, Read_File(path) + Read_File(path)); }, ""},
      {"shrank",
       [](const std::string& path) { std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2); },
       changed},
      {"vanished", [](const std::string& path) { std::filesystem::remove(path); }, changed},
      {"became a directory",
       [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
       },
       changed},
      {"replaced by a copy",
       [](const std::string& path) {
         // The copy has the same bytes and size but is another file on the disk, so comparing size
         // or contents alone would not notice the exchange.
         std::filesystem::copy_file(path, path + ".new");
         std::filesystem::rename(path + ".new", path);
       },
       changed},
      {"rewritten at the same size",
       [](const std::string& path) {
         // Swapping two bytes leaves the size as it was, and the rewrite could fall within one
         // step of the file system's clock. Setting the time two seconds past the old one makes
         // the modification time differ for certain.
         const auto modified = std::filesystem::last_write_time(path);
         std::string text = Read_File(path);
         std::swap(text[0], text[1]);
         test_files::Write_File(path, text);
         std::filesystem::last_write_time(path, modified + std::chrono::seconds(2));
       },
       changed},
      // Every read fails from now on: the first file read again is named.
      {"no longer readable", [](const std::string&) { Byte_Reader::Fail_Reads_With(EIO); },
       std::string("\": ") + std::strerror(EIO), test_files::Stamp(2024, 5, 1) + ".txt"},
  };
  for (const auto& c : cases) {
    Temp_Dir days, out;
    // Each case damages its files, so each starts from fresh copies of the shared sample days.
    for (const auto& entry : std::filesystem::directory_iterator(Days->Path()))
      std::filesystem::copy(entry.path(), days.Path() / entry.path().filename());
    Window_Settings s;
    s.Start = Encode_Date(2024, 5, 1);
    s.End = Encode_Date(2024, 5, 3);
    s.Moment = At;
    // Made before anything changes. It is what the case of the growing file must still produce,
    // although the file holds twice the text by the second reading.
    const std::string before = Window_Report(days.Prefix(), s);

    const std::string report = out.File("report.txt");
    const Cli_Run r = Cli({"--from", "2024-05-01", "--to", "2024-05-03", "--dir", days.Path().string(), "--at",
                           "2024-06-01 14:30:05", "--encoding", "cp1251", "--output", report},
                          Cp1251_Locale(), [&] { c.change(days.File(day2)); });
    // Undoes the fault set by the last case. The setting is static, so it would otherwise carry
    // over into whatever reads files next.
    Byte_Reader::Fail_Reads_With(0);
    if (!c.says.empty()) {
      EXPECT_EQ(r.Status, Exit_Failed) << c.name;
      EXPECT_NE(r.Err.find(days.File(c.named.empty() ? day2 : c.named) + c.says), std::string::npos)
          << c.name << ": " << r.Err;
      EXPECT_NE(r.Err.find("; no report was made\n"), std::string::npos) << c.name << ": " << r.Err;
      EXPECT_FALSE(std::filesystem::exists(report)) << c.name;
    } else {
      EXPECT_EQ(r.Status, Exit_Ok) << c.name << ": " << r.Err;
      EXPECT_TRUE(Read_File(report) == before) << c.name;
    }
  }
}

// The file that Shorten_Second_Read cuts to half its size after the second read of
// any file (the day files are read one block each, in order).
std::string Shortened_Day;
int Reads_Seen = 0;
void Shorten_Second_Read() {
  if (++Reads_Seen < 2) return;
  Byte_Reader::After_Reads(nullptr);
  std::filesystem::resize_file(Shortened_Day, std::filesystem::file_size(Shortened_Day) / 2);
}

// A day file that another program shortens while the counting job reads it: every
// report (also those that keep the records or only rate them) ends with status 1
// naming the file, and makes no output; the report is not made of part of a file.
TEST_F(Cli_Report, A_Day_File_Shortened_While_The_Job_Reads_It) {
  const std::vector<std::vector<std::string>> reports{
      {}, {"--group", "type"}, {"--traffic"}, {"--charges", "plan.csv"}};
  for (const auto& report_args : reports) {
    const std::string name = report_args.empty() ? "the call report" : report_args[0];
    Temp_Dir days, out;
    for (const auto& entry : std::filesystem::directory_iterator(Days->Path()))
      std::filesystem::copy(entry.path(), days.Path() / entry.path().filename());
    test_files::Write_File(
        out.File("plan.csv"),
        "\xEF\xBB\xBF\xD0\x9F;\xD0\x9D;\xD0\xA6;\xD0\xA8;\xD0\x91;\xD0\xA1\r\n8;x;3,00;60;3;0,25\r\n");
    Shortened_Day = days.File(test_files::Stamp(2024, 5, 2) + ".txt");
    Reads_Seen = 0;
    const std::string report = out.File("report.txt");
    std::vector<std::string> args{"--from", "2024-05-01",         "--to",     "2024-05-03",
                                  "--dir",  days.Path().string(), "--output", report};
    args.insert(args.end(), report_args.begin(), report_args.end());
    if (name == "--charges") args.back() = out.File("plan.csv");
    const Cli_Run r =
        Cli(args, Cp1251_Locale(), {}, [](Tariff_Core&) { Byte_Reader::After_Reads(Shorten_Second_Read); });
    Byte_Reader::After_Reads(nullptr);
    EXPECT_EQ(r.Status, Exit_Failed) << name << ": " << r.Err;
    EXPECT_NE(r.Err.find("day file \"" + Shortened_Day + "\" changed while the report was made"), std::string::npos)
        << name << ": " << r.Err;
    EXPECT_NE(r.Err.find("; no report was made\n"), std::string::npos) << name << ": " << r.Err;
    EXPECT_FALSE(std::filesystem::exists(report)) << name;
  }
}

// More of a torn last line, written by the exchange after the first read.
std::string Growing_Day, Rest_Of_Line;
void Finish_Line_Once() {
  Byte_Reader::After_Reads(nullptr);
  std::ofstream(Growing_Day, std::ios::binary | std::ios::app) << Rest_Of_Line;
}

// The exchange writes the day's file during the day. A last line without its line
// feed in a file that grew while it was read may be half a call: it is left out (for
// the next reading), as the report and the grouped report count it; in a file that
// did not grow it is a call.
TEST_F(Cli_Report, A_Torn_Last_Line_Of_A_File_Being_Written) {
  const std::string record = test_files::Make_Record(test_files::Record_Fields{});
  const size_t cut = record.size() - 4;
  for (const bool grows : {true, false}) {
    for (const std::vector<std::string>& group : {std::vector<std::string>{}, {"--group", "type"}}) {
      Temp_Dir days;
      Growing_Day = test_files::Write_Day(days, 2024, 5, 1, record + "\r\n" + record + "\r\n" + record.substr(0, cut));
      Rest_Of_Line = record.substr(cut, 2);  // still no line feed when the reading ends
      std::vector<std::string> args{"--from", "2024-05-01", "--dir", days.Path().string(), "--format", "csv"};
      args.insert(args.end(), group.begin(), group.end());
      const Cli_Run r = Cli(args, Cp1251_Locale(), {},
                            [grows](Tariff_Core&) { Byte_Reader::After_Reads(grows ? Finish_Line_Once : nullptr); });
      Byte_Reader::After_Reads(nullptr);
      EXPECT_EQ(r.Status, Exit_Ok) << r.Err;
      EXPECT_EQ(test_files::Split(r.Out, "\r\n").size(), grows ? 3u : 4u) << grows << group.size();
    }
  }
}

// The files of a folder whose names match what a report being written leaves beside
// report.txt: "report.txt.tariff-report-" and six letters or digits and ".tmp".
int Temp_Files_Beside(const Temp_Dir& dir) {
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    const std::string start = "report.txt.tariff-report-";
    found += name.size() == start.size() + 10 && name.starts_with(start) && name.ends_with(".tmp");
  }
  return found;
}

// A run ended by a signal while the report is written: the new file beside --output,
// which has a name that tells what it is, goes with the program; the old file stays.
TEST_F(Cli_Report, A_Signal_Removes_The_New_File) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child writes where this test looks
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    Temp_Dir out;
    static Temp_Dir* folder;
    folder = &out;
    const std::string report = out.File("report.txt");
    test_files::Write_File(report, "old");
    EXPECT_EXIT(
        {
          Cli({"--from", "2024-05-01", "--to", "2024-05-03", "--dir", Dir(), "--output", report}, Cp1251_Locale(),
              [signal_number] {
                if (Temp_Files_Beside(*folder) != 1) std::_Exit(3);  // not there, or not so named
                std::raise(signal_number);
              });
          std::_Exit(4);
        },
        testing::KilledBySignal(signal_number), "")
        << signal_number;
    EXPECT_EQ(Temp_Files_Beside(out), 0) << signal_number;
    EXPECT_EQ(Read_File(report), "old") << signal_number;
  }
}

// No memory for the read buffer of the second reading: a message, status 1, no report.
TEST_F(Cli_Report, No_Memory_For_The_Second_Reading) {
  Temp_Dir out;
  const std::string report = out.File("report.txt");
  // The fault is planted between the readings, so the first one has its buffer and counts the
  // calls as usual, and only the second is refused memory.
  const Cli_Run r = Cli({"--from", "2024-05-01", "--to", "2024-05-03", "--dir", Dir(), "--output", report},
                        Cp1251_Locale(), [] { Day_Lines::Fail_Next_Buffers(1); });
  // The count of buffers to refuse is static as well, and is cleared in case the run ended without
  // using it up.
  Day_Lines::Fail_Next_Buffers(0);
  EXPECT_EQ(r.Status, Exit_Failed);
  EXPECT_NE(r.Err.find("not enough memory"), std::string::npos) << r.Err;
  EXPECT_FALSE(std::filesystem::exists(report));
}

}  // namespace
}  // namespace cli_report_test
