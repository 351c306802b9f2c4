// tariff-report --traffic: the traffic report of a small hand-made period, its rows
// and figures, with a filter, in both encodings and from the program itself.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli_main.h"
#include "app/cli/cli_options.h"
#include "common/cli_run.h"
#include "common/day_files.h"
#include "data/cp1251.h"

using namespace test_files;

namespace cli_traffic_test {
namespace {

// One record line (Windows-1251, CR LF) of a completed call.
std::string Call(const char* module, const char* type, const char* date, const char* time, const char* duration) {
  Record_Fields f;
  f.Module = module;
  f.Type = type;
  f.Dial_Date = date;
  f.Talk_Date = date;
  f.Talk_Time = time;
  f.Talk_Dur = duration;
  return Make_Record(f) + "\r\n";
}

// The row of an hour: the line whose first word is the hour.
std::vector<std::string> Hour_Row(const std::vector<std::string>& lines, int hour) {
  for (const std::string& line : lines) {
    const auto w = Words(line);
    if (w.size() == 13 && w[0] == std::to_string(hour)) return w;
  }
  return {};
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class Cli_Traffic : public testing::Test {
 protected:
  Temp_Dir Days;
  void SetUp() override {
    Write_Day(Days, 2024, 5, 1,
              Call("01", "вн", "01.05.2024", "10:15:00", "00:01:00:00") +
                  Call("02", "ис", "01.05.2024", "10:30:00", "00:00:30:00") +
                  Call("01", "тр", "01.05.2024", "23:50:00", "00:00:20:00"));
    Write_Day(Days, 2024, 5, 2,
              Call("02", "вх", "02.05.2024", "10:00:00", "00:00:45:00") +
                  Call("01", "xx", "02.05.2024", "10:00:00", "00:00:15:00") +
                  Call("02", "вн", "02.05.2024", "25:00:00", "00:00:15:00"));
  }
  std::vector<std::string> Args(std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--from", "2024-05-01",         "--to",     "2024-05-02",
                                  "--dir",  Days.Path().string(), "--traffic"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
};

TEST_F(Cli_Traffic, Rows_And_Figures_Of_A_Small_Period) {
  const Cli_Run r = Cli(Args({"--encoding", "utf-8"}));
  ASSERT_EQ(r.Status, Exit_Ok) << r.Err;
  const auto lines = Split(r.Out, "\n");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Нагрузка за период: 01.05.2024-02.05.2024, суток: 2");
  EXPECT_EQ(lines[1], "Записей: 6, не учтено (дата, время или продолжительность разговора не распознаны): 1");

  // Hour rows: hour, then calls and Erlangs of вн, ис, вх, тр, other, total; Erlangs
  // averaged over the two days of the period.
  int hour_rows = 0;
  for (int h = 0; h < 24; ++h) hour_rows += Hour_Row(lines, h).empty() ? 0 : 1;
  EXPECT_EQ(hour_rows, 24);
  EXPECT_EQ(Hour_Row(lines, 10), (std::vector<std::string>{"10", "1", "0,375", "1", "0,250", "1", "0,375", "0", "0,000",
                                                           "1", "0,125", "4", "1,125"}));
  EXPECT_EQ(Hour_Row(lines, 11)[12], "0,125");
  EXPECT_EQ(Hour_Row(lines, 23), (std::vector<std::string>{"23", "0", "0,000", "0", "0,000", "0", "0,000", "1", "0,083",
                                                           "0", "0,000", "1", "0,083"}));
  EXPECT_EQ(Hour_Row(lines, 0)[8], "0,083");  // the transit call past midnight

  // Daily rows: calls started that day and Erlang-hours that fall on it.
  EXPECT_TRUE(Has(lines, "01.05.2024            3        1,667")) << r.Out;
  EXPECT_TRUE(Has(lines, "02.05.2024            2        1,167")) << r.Out;

  EXPECT_TRUE(Has(lines, "Час наибольшей нагрузки: 10:00-11:00, 1,125 Эрл"));
  EXPECT_TRUE(Has(lines, "Наибольшее число одновременных разговоров: 2, впервые 01.05.2024 10:30:00"));
  EXPECT_TRUE(Has(lines, "Линий при потерях 1 %: 5"));
  EXPECT_TRUE(Has(lines, "Линий при потерях 5 %: 4"));
  EXPECT_NE(r.Out.find("Потери при 2 линиях: "), std::string::npos);
  // No call report.
  EXPECT_EQ(r.Out.find("Тарификация"), std::string::npos);
}

TEST_F(Cli_Traffic, Filter_Encoding_Output_And_The_Program) {
  // A filter job: only module 01 is in the table, so only its calls are counted.
  const Cli_Run filtered = Cli(Args({"--module", "01", "--encoding", "utf-8"}));
  ASSERT_EQ(filtered.Status, Exit_Ok) << filtered.Err;
  const auto lines = Split(filtered.Out, "\n");
  EXPECT_EQ(lines[1], "Записей: 3, не учтено (дата, время или продолжительность разговора не распознаны): 0");
  EXPECT_EQ(Hour_Row(lines, 10)[11], "2");

  // Windows-1251 with CR LF, the same lines.
  const Cli_Run cp1251 = Cli(Args({"--encoding", "cp1251"}));
  ASSERT_EQ(cp1251.Status, Exit_Ok);
  std::string as_utf8;
  for (const std::string& line : Split(cp1251.Out, "\r\n")) as_utf8 += Cp1251_To_Utf8(line) + "\n";
  EXPECT_TRUE(as_utf8 == Cli(Args({"--encoding", "utf-8"})).Out);

  // --output, through the program itself.
  Temp_Dir out;
  const std::string file = out.File("traffic.txt");
  QStringList args;
  for (const std::string& a : Args({"--encoding", "cp1251", "--output", file})) args << QString::fromStdString(a);
  QProcess p;
  p.start(QStringLiteral(TARIFF_REPORT_EXE), args);
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), Exit_Ok) << p.readAllStandardError().toStdString();
  EXPECT_TRUE(Read_File(file) == cp1251.Out);

  // --traffic takes no value.
  const Cli_Run bad = Cli({"--from", "2024-05-01", "--traffic=yes"});
  EXPECT_EQ(bad.Status, Exit_Bad_Arguments);
  Cli_Options options;
  EXPECT_EQ(Parse_Cli({"--from", "2024-05-01", "--traffic"}, options), std::nullopt);
  EXPECT_TRUE(options.Traffic);
  EXPECT_EQ(Parse_Cli({"--from", "2024-05-01"}, options), std::nullopt);
  EXPECT_FALSE(options.Traffic);
}

TEST_F(Cli_Traffic, A_Period_Too_Long_Is_Refused_Before_Reading) {
  const Cli_Run r = Cli({"--from", "0001-01-01", "--to", "9999-12-31", "--dir", Days.Path().string(), "--traffic"});
  EXPECT_EQ(r.Status, Exit_Bad_Arguments);
  EXPECT_TRUE(r.Out.empty());
  EXPECT_NE(r.Err.find("--traffic: the period has more than 1000000 days"), std::string::npos) << r.Err;
}

}  // namespace
}  // namespace cli_traffic_test
