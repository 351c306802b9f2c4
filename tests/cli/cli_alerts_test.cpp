// tariff-report --alerts: a small hand-made period as text (empty when nothing is
// found), CSV and workbook, the rules file's faults, and the periods by name.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/cli/cli_main.h"
#include "app/cli/cli_options.h"
#include "common/cli_run.h"
#include "common/day_files.h"
#include "common/xlsx_sheets.h"

using namespace test_files;

namespace cli_alerts_test {
namespace {

// The dialling and the talk start at the same moment. The duration reads
// days:hours:minutes:seconds, so "00:00:02:00" is two minutes.
std::string Call(const char* from, const char* to, const char* date, const char* time, const char* duration) {
  Record_Fields f;
  f.Type = "ис";
  f.List_Out = from;
  f.List_In = to;
  f.Dial_Date = f.Talk_Date = date;
  f.Dial_Time = f.Talk_Time = time;
  f.Talk_Dur = duration;
  return Make_Record(f) + "\r\n";
}

// Each test gets fresh folders with two days of calls, two rules, a plan and a directory. The
// first day has one call for each rule and the second has none.
class Cli_Alerts_Test : public testing::Test {
 protected:
  // Files must be declared before the paths below, since their initializers call it and members
  // are initialized in the order of declaration.
  Temp_Dir Days, Files;
  std::string Rules = Files.File("Правила.csv"), Plan = Files.File("plan.csv"),
              Directory = Files.File("subscribers.csv");

  void SetUp() override {
    // 2000001 calls long distance at night, 2000002 talks two hours in the afternoon.
    Write_Day(Days, 2024, 5, 1,
              Call("2000001", "84951234567", "01.05.2024", "23:10:00", "00:00:02:00") +
                  Call("2000002", "2345678", "01.05.2024", "14:00:00", "00:02:00:00"));
    // One minute at ten in the morning to a city number: outside the night hours and below 60
    // minutes, so a period of this day alone finds nothing.
    Write_Day(Days, 2024, 5, 2, Call("2000001", "2345678", "02.05.2024", "10:00:00", "00:00:01:00"));
    // The long rule counts in minutes: the talk of two hours is 120 against its limit of 60.
    Write_File(Rules, "Имя;Вид\nНочь;time;8;22:00-07:00;\nДолгий;long;;60\n");
    // The blank prefix takes the numbers that do not begin with 8. The night call costs 2 minutes
    // at 3,00 = 6,00 and the long one 120 minutes at 0,50 = 60,00.
    Write_File(Plan, "p;n;price;step;free;fee\n8;Межгород;3,00;60;0;0\n;Город;0,50;60;0;0\n");
    // 2000002 is left out on purpose of the expected lines: its finding shows the number without a
    // name or department.
    Write_File(Directory, "Номер;Имя;Отдел\n2000001;Иванов И. И.;Склад\n");
  }

  // The additions go to the end, where a repeated option replaces the earlier one; the tests use
  // this to change --from and --alerts.
  std::vector<std::string> Args(std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--from",  "2024-05-01", "--to", "2024-05-02", "--dir", Days.Path().string(),
                                  "--quiet", "--alerts",   Rules,  "--encoding", "utf-8"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
};

TEST_F(Cli_Alerts_Test, Text_With_Costs_And_Names) {
  const Cli_Run r = Cli(Args({"--charges", Plan, "--subscribers", Directory, "--at", "2024-05-03 07:00:00"}));
  EXPECT_EQ(r.Status, Exit_Ok) << r.Err;
  const std::vector<std::string> lines = Split(r.Out, "\n");
  // The whole text is compared, line by line and with its spacing. The record number follows the
  // order in the day file, not the time: the call at 23:10 is record 1 and the one at 14:00 is
  // record 2.
  const std::vector<std::string> expected = {
      "Тарификация АТСКЭ \"Эльтор\"",
      "03.05.2024 7:00:00",
      "Данные за период: 01.05.2024-02.05.2024",
      "",
      "Подозрительные звонки",
      "Правила: Правила.csv",
      "Тарифный план: plan.csv",
      "Справочник абонентов: subscribers.csv",
      "",
      "Ночь    time    найдено: 1",
      "Долгий  long    найдено: 1",
      "",
      "Ночь (time): 1",
      "  01.05.2024 23:10:00  абонент 2000001 Иванов И. И. (Склад)  84951234567       00:02:00  6,00 руб.  запись 1",
      "",
      "Долгий (long): 1",
      "  01.05.2024 14:00:00  абонент 2000002  2345678           02:00:00  60,00 руб.  запись 2",
  };
  EXPECT_EQ(lines, expected) << r.Out;
}

TEST_F(Cli_Alerts_Test, Nothing_Found_Is_An_Empty_Text) {
  // The repeated --from narrows the period to 2 May, whose single call fits neither rule. The run
  // still ends with Exit_Ok.
  const Cli_Run r = Cli(Args({"--to", "2024-05-02", "--from", "2024-05-02"}));
  EXPECT_EQ(r.Status, Exit_Ok) << r.Err;
  EXPECT_EQ(r.Out, "");
  // The CSV keeps its title record.
  const Cli_Run csv = Cli(Args({"--from", "2024-05-02", "--format", "csv"}));
  EXPECT_EQ(csv.Out, "rule,kind,subscriber,name,department,date,time,number,calls,seconds,cost,record\r\n");
}

TEST_F(Cli_Alerts_Test, Csv_And_Workbook) {
  const Cli_Run r = Cli(Args({"--format", "csv", "--csv-separator", ";", "--charges", Plan}));
  EXPECT_EQ(r.Status, Exit_Ok) << r.Err;
  // Costs keep the decimal point even when the separator is a semicolon, and durations are plain
  // seconds: 7200 for two hours. No directory is given, so name and department are blank.
  EXPECT_EQ(r.Out,
            "rule;kind;subscriber;name;department;date;time;number;calls;seconds;cost;record\r\n"
            "Ночь;time;2000001;;;01.05.2024;23:10:00;84951234567;1;120;6.00;1\r\n"
            "Долгий;long;2000002;;;01.05.2024;14:00:00;2345678;1;7200;60.00;2\r\n");
  const std::string book = Files.File("alerts.xlsx");
  // Run without --charges, so the cost cells checked below are empty.
  const Cli_Run x = Cli(Args({"--format", "xlsx", "--output", book}));
  EXPECT_EQ(x.Status, Exit_Ok) << x.Err;
  std::string why;
  bool skip = false;
  // The reader can fail in two ways: `skip` says that the check cannot be made here and the test
  // is skipped, while an empty result without it is a failure.
  const auto sheets = Xlsx_Read(book, why, skip);
  if (skip) GTEST_SKIP() << why;
  ASSERT_TRUE(sheets) << why;
  ASSERT_EQ(sheets->size(), 2u);
  EXPECT_EQ((*sheets)[0].Name, "Правила");
  EXPECT_EQ((*sheets)[0].Texts(1, 3), (std::vector<std::string>{"Ночь", "time", "1"}));
  const Xlsx_Sheet& found = (*sheets)[1];
  EXPECT_EQ(found.Name, "Находки");
  // The title row and one row for each finding; the assertion also guards the access to Rows[2]
  // below.
  ASSERT_EQ(found.Rows.size(), 3u);
  EXPECT_EQ(found.Texts(0, 12),
            (std::vector<std::string>{"Правило", "Вид", "Абонент", "Имя", "Отдел", "Дата", "Время", "Номер", "Звонков",
                                      "Длительность", "Стоимость, руб.", "Запись"}));
  // Texts alone would not tell a real date or number from a text that looks the same, so the type
  // of each cell is compared as well.
  std::vector<std::string> kinds;
  for (const auto& cell : found.Rows[2]) kinds.push_back(cell.first);
  EXPECT_EQ(found.Texts(2, 12), (std::vector<std::string>{"Долгий", "long", "2000002", "", "", "01.05.2024", "14:00:00",
                                                          "2345678", "1", "00:02:00:00", "", "2"}));
  EXPECT_EQ(kinds, (std::vector<std::string>{"text", "text", "text", "empty", "empty", "date", "time", "text", "number",
                                             "duration", "empty", "number"}));
}

TEST_F(Cli_Alerts_Test, Faulty_Rules_End_With_Status_2) {
  const struct {
    std::string text;
    std::vector<std::string> args;
    std::string err;  // the first line of standard error
  } cases[] = {
      {"h\nА;long;;0\nБ;burst;;1\n", {}, Rules + ":2: минут \"0\": должно быть не меньше 1"},
      {"h\n", {}, Rules + ": нет ни одного правила: после строки заголовка нет строк правил"},
      {"h\nДорого;volume;100;руб\n",
       {},
       Rules + ":2: правило \"Дорого\" считает рубли: нужен тарифный план (--charges PLAN)"},
  };
  for (const auto& c : cases) {
    Write_File(Rules, c.text);
    const Cli_Run r = Cli(Args(c.args));
    EXPECT_EQ(r.Status, Exit_Bad_Arguments) << c.text;
    EXPECT_TRUE(r.Out.empty());
    EXPECT_EQ(Split(r.Err, "\n").at(0), c.err) << r.Err;
    // Besides the fault itself, the closing message must say that no report was made.
    EXPECT_NE(r.Err.find("tariff-report: no report of the suspicious calls was made"), std::string::npos);
  }
  EXPECT_EQ(Cli(Args({"--alerts", Files.Path().string()})).Status, Exit_Bad_Arguments);  // a folder
  EXPECT_EQ(Cli(Args({"--alerts", Files.File("none.csv")})).Status, Exit_Bad_Arguments);
  // The rules are an input: --output over them is refused and leaves them.
  Write_File(Rules, "h\nА;long;;60\n");
  // The status alone would not show that the file survived, so its content is read back on the
  // next line.
  EXPECT_EQ(Cli(Args({"--output", Rules})).Status, Exit_Bad_Arguments);
  EXPECT_EQ(Read_File(Rules), "h\nА;long;;60\n");
}

// Checks the parsing alone, with no day files. A week runs from Monday to Sunday, and last-week is
// the one before the week of --at: Sunday 10 March still belongs to the week from 4 March, so it
// gives 26 February to 3 March. The month names cross a leap February and a new year, and
// this-month ends at the date of --at, not at the month's end.
TEST(Cli_Period, Names_Against_At) {
  const struct {
    const char* at;
    const char* name;
    const char* from;
    const char* to;
  } cases[] = {
      {"2024-03-01 06:00:00", "yesterday", "2024-02-29", "2024-02-29"},
      {"2024-01-01 00:00:00", "yesterday", "2023-12-31", "2023-12-31"},
      {"2024-03-01 06:00:00", "today", "2024-03-01", "2024-03-01"},
      {"2024-03-06 06:00:00", "last-week", "2024-02-26", "2024-03-03"},  // a Wednesday
      {"2024-03-04 06:00:00", "last-week", "2024-02-26", "2024-03-03"},  // a Monday
      {"2024-03-10 06:00:00", "last-week", "2024-02-26", "2024-03-03"},  // a Sunday
      {"2024-03-15 06:00:00", "this-month", "2024-03-01", "2024-03-15"},
      {"2024-03-15 06:00:00", "last-month", "2024-02-01", "2024-02-29"},
      {"2024-01-15 06:00:00", "last-month", "2023-12-01", "2023-12-31"},
      {"2024-03-15 06:00:00", "2023-02", "2023-02-01", "2023-02-28"},
  };
  for (const auto& c : cases) {
    // New options for each case, so that no dates are left over from the one before.
    Cli_Options o;
    ASSERT_FALSE(Parse_Cli({"--period", c.name, "--at", c.at}, o)) << c.name;
    EXPECT_EQ(o.From.toString(Qt::ISODate).toStdString(), c.from) << c.name << ' ' << c.at;
    EXPECT_EQ(o.To.toString(Qt::ISODate).toStdString(), c.to) << c.name << ' ' << c.at;
  }
  // Without --at, from the local date.
  Cli_Options o;
  ASSERT_FALSE(Parse_Cli({"--period", "today"}, o));
  EXPECT_EQ(o.From, QDate::currentDate());
  // An unknown word, a month that does not exist, a month without its leading zero, and --period
  // together with --from or --to, whichever comes first. Parse_Cli returns a value when it refuses
  // the arguments.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--period", "tomorrow"},
                                              {"--period", "2024-13"},
                                              {"--period", "2024-3"},
                                              {"--period", "yesterday", "--from", "2024-01-01"},
                                              {"--to", "2024-01-01", "--period", "today"}})
    EXPECT_TRUE(Parse_Cli(bad, o).has_value()) << bad[1];
}

}  // namespace
}  // namespace cli_alerts_test
