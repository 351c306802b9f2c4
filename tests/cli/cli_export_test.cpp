// tariff-report --format xlsx and --bom: a workbook goes into a file named by --output
// (not a terminal or another device) and appears only when complete; the byte-order
// mark before the CSV, and nothing new without it; the arguments that end the run with
// status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli_main.h"
#include "common/cli_run.h"
#include "common/day_files.h"
#include "common/xlsx_sheets.h"
#include "data/cp1251.h"

using namespace test_files;

namespace cli_export_test {
namespace {

class Cli_Export : public testing::Test {
 protected:
  Temp_Dir Days, Out;
  void SetUp() override {
    Record_Fields a, b;
    b.Module = "07";
    b.Type = "ис";
    b.List_In = "@SUM(A1)";
    Write_File(Days.File("20240501.txt"), Make_Record(a) + "\r\n" + Make_Record(b) + "\r\n");
  }
  std::vector<std::string> Args(std::initializer_list<std::string> more) {
    std::vector<std::string> args{"--from", "2024-05-01", "--dir", Days.Path().string()};
    args.insert(args.end(), more);
    return args;
  }
};

TEST_F(Cli_Export, Arguments_That_End_With_Status_2) {
  const std::vector<std::vector<std::string>> cases{
      Args({"--format", "xlsx"}),  // no --output
      Args({"--format", "xlsx", "--output", "/dev/null"}),
      Args({"--bom"}),  // the report, not CSV
      Args({"--format", "xlsx", "--output", Out.File("a.xlsx"), "--bom"}),
      Args({"--format", "csv", "--bom", "--encoding", "cp1251"}),
      Args({"--format", "xls"}),
  };
  for (const auto& args : cases) {
    const Cli_Run r = Cli(args);
    EXPECT_EQ(r.Status, Exit_Bad_Arguments) << args.back() << ": " << r.Err;
    EXPECT_EQ(r.Out, "") << args.back();
  }
  EXPECT_NE(Cli(Args({"--format", "xlsx"})).Err.find("--format xlsx needs --output FILE"), std::string::npos);
  EXPECT_NE(Cli(Args({"--format", "xlsx", "--output", "/dev/null"})).Err.find("not to the device \"/dev/null\""),
            std::string::npos);
  EXPECT_TRUE(Out.Path().empty() || std::filesystem::is_empty(Out.Path()));
}

TEST_F(Cli_Export, The_Byte_Order_Mark_Only_When_Asked_For) {
  const Cli_Run plain = Cli(Args({"--format", "csv", "--encoding", "utf-8"}));
  const Cli_Run marked = Cli(Args({"--format", "csv", "--bom"}));  // UTF-8 without --encoding too
  ASSERT_EQ(plain.Status, Exit_Ok) << plain.Err;
  ASSERT_EQ(marked.Status, Exit_Ok) << marked.Err;
  EXPECT_EQ(plain.Out.substr(0, 3), "№");
  EXPECT_EQ(marked.Out, "\xEF\xBB\xBF" + plain.Out);
  EXPECT_NE(plain.Out.find(",\"'@SUM(A1)\"\r\n"), std::string::npos) << plain.Out;
}

TEST_F(Cli_Export, A_Workbook_Appears_When_Complete) {
  const std::string book = Out.File("calls.xlsx");
  const Cli_Run r = Cli(Args({"--format", "xlsx", "--output", book}));
  ASSERT_EQ(r.Status, Exit_Ok) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(Read_File(book).substr(0, 2), "PK");

  std::string why;
  bool skip = false;
  if (const auto sheets = Xlsx_Read(book, why, skip)) {
    ASSERT_EQ(sheets->size(), 2u);
    ASSERT_EQ((*sheets)[0].Rows.size(), 3u);
    EXPECT_EQ((*sheets)[0].Rows[2][1], (std::pair<std::string, std::string>{"text", "07"}));
    EXPECT_EQ((*sheets)[0].Rows[2][15], (std::pair<std::string, std::string>{"text", "@SUM(A1)"}));
  } else if (!skip) {
    ADD_FAILURE() << why;
  }

  // A day file that shrinks between the two readings ends the run: the old workbook
  // stays, and no other file is left.
  Write_File(book, "old");
  const std::string day = Days.File("20240501.txt");
  const Cli_Run changed = Cli(Args({"--format", "xlsx", "--output", book}), {},
                              [&] { std::filesystem::resize_file(day, std::filesystem::file_size(day) / 2); });
  EXPECT_EQ(changed.Status, Exit_Failed) << changed.Err;
  EXPECT_EQ(Read_File(book), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Out.Path()), {}), 1);

  // A folder that does not exist: status 1 before any reading, with the system's reason.
  const Cli_Run missing = Cli(Args({"--format", "xlsx", "--output", Out.File("no-such-folder/calls.xlsx")}));
  EXPECT_EQ(missing.Status, Exit_Failed);
  EXPECT_NE(missing.Err.find("cannot create file"), std::string::npos) << missing.Err;

  // Without Python and openpyxl the first workbook's cells were not read back: the
  // test shows as skipped, after everything else it checks.
  if (skip) GTEST_SKIP() << why;
}

}  // namespace
}  // namespace cli_export_test
