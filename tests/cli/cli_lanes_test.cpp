// The report on several processors: the days counted on threads of their own and the
// rows laid out on lanes give the bytes and the messages of one thread, and a day file
// that fails on another thread fails the report as it does on one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/cli/cli_main.h"
#include "common/cli_run.h"
#include "common/day_files.h"
#include "data/file_access.h"
#include "processing/day_lines.h"

using test_files::Cli_Run;
using test_files::Temp_Dir;

namespace cli_lanes_test {
namespace {

Cli_Terminal On_Processors(int processors) {
  Cli_Terminal terminal;
  terminal.Processors = processors;
  return terminal;
}

// A day of `records` calls, more than a megabyte of them cut into parts, with every
// seventh line one that the report lays out the general way (shifted fields, a short
// line, a duration that does not convert, a blank field) and some cells that the CSV
// quotes (a double quote, a formula, a ";"), lines ended by line_end.
std::string Busy_Day(int records, const std::string& line_end) {
  std::string day;
  for (int i = 0; i < records; ++i) {
    test_files::Record_Fields f;
    f.Module = std::to_string(10 + i % 7);
    f.Type = i % 3 == 0 ? "ис" : i % 3 == 1 ? "вх" : "тр";
    f.State = i % 2 ? "+" : "-";
    f.List_Out = std::to_string(1000000 + i);
    f.List_In = i % 4 ? "8495" + std::to_string(i % 1000) : std::to_string(20000 + i % 3000);
    if (i % 13 == 8) f.Line_Out = "=1\";2";
    std::string line = test_files::Make_Record(f);
    if (i % 7 == 3) line = line.substr(0, 40 + i % 50);
    if (i % 7 == 5) line.replace(63, 2, "x1");
    if (i % 7 == 6) line.replace(0, 2, "  ");
    day += line + line_end;
  }
  return day;
}

// The days: two busy ones (CR LF and LF, the second ending without a line feed), one
// missing, one with CR alone (one long line), an empty one.
void Write_Days(const Temp_Dir& dir) {
  test_files::Write_Day(dir, 2024, 5, 1, Busy_Day(12000, "\r\n"));
  std::string second = Busy_Day(16000, "\n");
  second.pop_back();
  test_files::Write_Day(dir, 2024, 5, 2, second);
  test_files::Write_Day(dir, 2024, 5, 4, Busy_Day(20, "\r"));
  test_files::Write_Day(dir, 2024, 5, 5, "");
  test_files::Write_Day(dir, 2024, 5, 6, Busy_Day(300, "\r\n"));
}

TEST(Cli_Lanes, Give_The_Report_Of_One_Thread) {
  Temp_Dir days;
  Write_Days(days);
  const std::vector<std::vector<std::string>> cases{
      {},
      {"--encoding", "cp1251"},
      {"--state", "+"},
      {"--module", "12", "--encoding", "utf-8"},
      {"--format", "csv"},
      {"--format", "csv", "--csv-separator", ";", "--encoding", "utf-8"},
      {"--format", "csv", "--csv-separator", "\t", "--bom", "--state", "+"},
      {"--format", "csv", "--encoding", "cp1251", "--module", "12"},
  };
  for (const std::vector<std::string>& options : cases) {
    std::vector<std::string> args{"--from", "2024-05-01", "--to", "2024-05-07", "--dir", days.Path().string()};
    if (options.size() < 2 || options[1] != "csv") args.insert(args.end(), {"--at", "2024-05-08 10:00:00"});
    args.insert(args.end(), options.begin(), options.end());
    const Cli_Run one = test_files::Cli(args, On_Processors(1));
    ASSERT_EQ(one.Status, Exit_Ok) << one.Err;
    ASSERT_FALSE(one.Out.empty());
    for (const int processors : {2, 3, 4}) {
      const Cli_Run more = test_files::Cli(args, On_Processors(processors));
      EXPECT_EQ(more.Status, one.Status) << processors;
      EXPECT_EQ(more.Err, one.Err) << processors;
      EXPECT_TRUE(more.Out == one.Out) << processors << (options.empty() ? "" : " " + options[0] + " " + options[1]);
    }
  }
}

// The day files that Shorten_While_Read cuts to half their size at the first read of
// the second reading, on whichever thread it comes.
std::vector<std::string> To_Shorten;
std::atomic<bool> Shortened{false};
void Shorten_While_Read() {
  if (Shortened.exchange(true)) return;
  for (const std::string& path : To_Shorten) std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
}

// A day file changed after the counting, on whichever lane its parts are: the first
// such day in the days' order is named, and nothing is left at --output, in the report
// and in the CSV; on standard output the rows before that day are written, as on one
// thread when the day changed before the rows were read.
TEST(Cli_Lanes, A_Changed_Day_Fails_The_Report_As_On_One_Thread) {
  struct Case {
    const char* Name;
    std::function<void(const Temp_Dir&)> Change;
    bool Before_Rows = true;  // changed before the rows are read: the same rows come before it
  };
  const auto shorten = [](const Temp_Dir& dir, int day, bool to_half = false) {
    const std::string path = dir.File(test_files::Stamp(2024, 5, day) + ".txt");
    const uintmax_t size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, to_half ? size / 2 : size - 300);
  };
  const std::vector<Case> cases{
      {"the third day shortened", [&](const Temp_Dir& d) { shorten(d, 3); }},
      {"the third day cut to half", [&](const Temp_Dir& d) { shorten(d, 3, true); }},
      {"the second and fourth shortened",
       [&](const Temp_Dir& d) {
         shorten(d, 4);
         shorten(d, 2);
       }},
      {"the last day removed",
       [](const Temp_Dir& d) { std::filesystem::remove(d.File(test_files::Stamp(2024, 5, 4) + ".txt")); }},
      {"the first day replaced by another file",
       [](const Temp_Dir& d) {
         const std::string path = d.File(test_files::Stamp(2024, 5, 1) + ".txt");
         test_files::Write_File(path + ".new", test_files::Read_File(path));
         std::filesystem::rename(path + ".new", path);
       }},
      {"no memory for a reading", [](const Temp_Dir&) { Day_Lines::Fail_Next_Buffers(1); }, false},
      // While the rows are read: another lane may meet the fourth day first.
      {"the second and fourth cut while read",
       [](const Temp_Dir& d) {
         To_Shorten = {d.File(test_files::Stamp(2024, 5, 2) + ".txt"), d.File(test_files::Stamp(2024, 5, 4) + ".txt")};
         Shortened = false;
         Byte_Reader::After_Reads(Shorten_While_Read);
       },
       false},
  };
  const std::string busy = Busy_Day(12000, "\r\n");
  struct Form {
    const char* Format;
    bool To_File;
  };
  for (const Case& c : cases)
    for (const Form form : {Form{"text", true}, Form{"csv", true}, Form{"csv", false}}) {
      const std::string name = std::string(c.Name) + ", " + form.Format + (form.To_File ? " to a file" : "");
      std::vector<Cli_Run> runs;
      for (const int processors : {1, 2, 3}) {
        Temp_Dir days, out;
        for (int day = 1; day <= 4; ++day) test_files::Write_Day(days, 2024, 5, day, busy);
        const std::string report = out.File("report.txt");
        const std::string dir = days.Path().string();
        std::vector<std::string> args{"--from", "2024-05-01", "--to",     "2024-05-04",
                                      "--dir",  dir,          "--format", form.Format};
        if (form.To_File) args.insert(args.end(), {"--output", report});
        runs.push_back(test_files::Cli(args, On_Processors(processors), [&] { c.Change(days); }));
        Day_Lines::Fail_Next_Buffers(0);
        Byte_Reader::After_Reads(nullptr);
        EXPECT_FALSE(std::filesystem::exists(report)) << name << ", " << processors;
        // The folders differ from run to run: the messages are compared without them.
        std::string& err = runs.back().Err;
        for (size_t at = err.find(dir); at != std::string::npos; at = err.find(dir)) err.replace(at, dir.size(), "D");
      }
      EXPECT_EQ(runs[0].Status, Exit_Failed) << name;
      EXPECT_NE(runs[0].Err.find(c.Name[0] == 'n' ? "not enough memory" : "changed while the report was made"),
                std::string::npos)
          << name << ": " << runs[0].Err;
      // Short of memory on standard output, a lane may fail before the title went out:
      // the last line then says that no report was made, which is as true.
      const bool memory_to_stream = c.Name[0] == 'n' && !form.To_File;
      const auto but_last_line = [](const std::string& err) {
        return err.substr(0, err.rfind('\n', err.size() >= 2 ? err.size() - 2 : 0) + 1);
      };
      for (const Cli_Run& r : runs) {
        EXPECT_EQ(r.Status, runs[0].Status) << name;
        if (memory_to_stream) {
          EXPECT_EQ(but_last_line(r.Err), but_last_line(runs[0].Err)) << name;
          EXPECT_NE(r.Err.find(r.Out.empty() ? "no report was made" : "standard output is incomplete"),
                    std::string::npos)
              << name << ": " << r.Err;
        } else {
          EXPECT_EQ(r.Err, runs[0].Err) << name;
        }
        if (!form.To_File && c.Before_Rows) {
          EXPECT_TRUE(r.Out == runs[0].Out) << name;
        }
      }
    }
}

// The charges read their days on the threads of the counting: the text, the CSV, the
// encodings and a directory give the bytes and the messages of one thread.
TEST(Cli_Lanes, Give_The_Charges_Of_One_Thread) {
  Temp_Dir days, files;
  Write_Days(days);
  const std::string plan = files.File("plan.csv"), directory = files.File("subscribers.csv");
  test_files::Write_File(plan,
                         "Префикс;Направление;Цена;Шаг;Бесплатно;Соединение\n8;Межгород;3,00;60;3;0,25\n"
                         "8495;Москва;2,5;30;0;0,10\n");
  test_files::Write_File(directory, "Номер;Имя;Отдел\n1000003;Иванов И. И.;Склад\n1000009;Петров;Бухгалтерия\n");
  const std::vector<std::vector<std::string>> cases{
      {},
      {"--encoding", "cp1251"},
      {"--state", "+"},
      {"--format", "csv", "--csv-separator", ";"},
      {"--subscribers", directory},
      {"--compare-from", "2024-05-04", "--compare-to", "2024-05-06"},
  };
  for (const std::vector<std::string>& options : cases) {
    std::vector<std::string> args{"--from", "2024-05-01",         "--to",      "2024-05-07",
                                  "--dir",  days.Path().string(), "--charges", plan};
    if (options.empty() || options[0] != "--format") args.insert(args.end(), {"--at", "2024-05-08 10:00:00"});
    args.insert(args.end(), options.begin(), options.end());
    const Cli_Run one = test_files::Cli(args, On_Processors(1));
    ASSERT_EQ(one.Status, Exit_Ok) << one.Err;
    ASSERT_GT(one.Out.size(), size_t{100000});
    for (const int processors : {2, 3, 4}) {
      const Cli_Run more = test_files::Cli(args, On_Processors(processors));
      EXPECT_EQ(more.Status, one.Status) << processors;
      EXPECT_EQ(more.Err, one.Err) << processors;
      EXPECT_TRUE(more.Out == one.Out) << processors << (options.empty() ? "" : " " + options[0]);
    }
  }
}

// The day file that Cut_Mid_Reading cuts to half its size once a reader has read part
// of it and not the rest, on whichever thread that reader runs.
std::filesystem::path To_Cut;
std::atomic<bool> Cut{false};
void Cut_Mid_Reading() {
  if (Cut.load()) return;
  const uintmax_t size = std::filesystem::file_size(To_Cut);
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    std::error_code link_error;
    if (std::filesystem::read_symlink(fd.path(), link_error) != To_Cut) continue;
    std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
    std::string key;
    uintmax_t at = 0;
    info >> key >> at;  // "pos: N"
    if (key == "pos:" && at > 0 && at < size && !Cut.exchange(true)) std::filesystem::resize_file(To_Cut, size / 2);
  }
}

// A day that cannot be read or that changes while the charges read it: the status and
// the messages of one thread, whichever thread meets it; a reading short of memory:
// the status and the memory message.
TEST(Cli_Lanes, A_Failing_Day_Fails_The_Charges_As_On_One_Thread) {
  struct Case {
    const char* Name;
    int Status;
    std::function<void(const Temp_Dir&)> Change;
  };
  const std::vector<Case> cases{
      {"the third day a folder", Exit_Incomplete,
       [](const Temp_Dir& d) {
         const std::string path = d.File(test_files::Stamp(2024, 5, 3) + ".txt");
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
       }},
      {"the third day cut while read", Exit_Failed,
       [](const Temp_Dir& d) {
         To_Cut = std::filesystem::canonical(d.File(test_files::Stamp(2024, 5, 3) + ".txt"));
         Cut = false;
         Byte_Reader::After_Reads(Cut_Mid_Reading);
       }},
      // The day that meets it is whichever asks first: the messages of the days before
      // it differ, the end does not.
      {"no memory for a reading", Exit_Failed, [](const Temp_Dir&) { Day_Lines::Fail_Next_Buffers(1); }},
  };
  const std::string busy = Busy_Day(12000, "\r\n");
  ASSERT_GT(busy.size(), Day_Lines::Block_Size);
  for (const Case& c : cases) {
    std::vector<Cli_Run> runs;
    for (const int processors : {1, 2, 3}) {
      Temp_Dir days, out;
      for (int day = 1; day <= 4; ++day) test_files::Write_Day(days, 2024, 5, day, busy);
      const std::string plan = out.File("plan.csv"), report = out.File("report.txt");
      test_files::Write_File(plan, "Префикс;Направление;Цена;Шаг;Бесплатно;Соединение\n8;Межгород;3,00;60;3;0,25\n");
      const std::string dir = days.Path().string();
      runs.push_back(test_files::Cli(
          {"--from", "2024-05-01", "--to", "2024-05-04", "--dir", dir, "--output", report, "--charges", plan},
          On_Processors(processors), {}, [&](Tariff_Core&) { c.Change(days); }));
      Day_Lines::Fail_Next_Buffers(0);
      Byte_Reader::After_Reads(nullptr);
      EXPECT_EQ(std::filesystem::exists(report), c.Status != Exit_Failed) << c.Name << ", " << processors;
      std::string& err = runs.back().Err;
      for (size_t at = err.find(dir); at != std::string::npos; at = err.find(dir)) err.replace(at, dir.size(), "D");
    }
    EXPECT_EQ(runs[0].Status, c.Status) << c.Name << ": " << runs[0].Err;
    EXPECT_FALSE(runs[0].Err.empty()) << c.Name;
    for (const Cli_Run& r : runs) {
      EXPECT_EQ(r.Status, runs[0].Status) << c.Name;
      if (c.Name[0] == 'n')
        EXPECT_NE(r.Err.find("not enough memory to read the day files"), std::string::npos) << r.Err;
      else
        EXPECT_EQ(r.Err, runs[0].Err) << c.Name;
    }
  }
}

}  // namespace
}  // namespace cli_lanes_test
