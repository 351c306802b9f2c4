// tariff-report --charges: the text, CSV and workbook of a small hand-made period, a
// faulty plan and directory, and the options that go with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli_main.h"
#include "app/cli/cli_options.h"
#include "common/cli_run.h"
#include "common/day_files.h"
#include "common/xlsx_sheets.h"
#include "data/cp1251.h"

using namespace test_files;

namespace cli_charges_test {
namespace {

// Takes the calling number and the calling line separately, so that a test can leave the number
// blank and have the call counted under its line. No date is set here.
std::string Call(const char* type, const char* list_out, const char* line_out, const char* called,
                 const char* duration) {
  Record_Fields f;
  f.Type = type;
  f.List_Out = list_out;
  f.Line_Out = line_out;
  f.List_In = called;
  f.Talk_Dur = duration;
  return Make_Record(f) + "\r\n";
}

// The words of the first line after `after` whose first word is `first`.
std::vector<std::string> Row(const std::vector<std::string>& lines, const std::string& after,
                             const std::string& first) {
  // The heading must match the whole line. When it is absent the loop below does not run and the
  // result is empty.
  auto at = std::find(lines.begin(), lines.end(), after);
  // The search does not stop at the end of the section, so a row missing from it could be found in
  // a later one; the expected words of the whole row guard against that.
  for (; at != lines.end(); ++at) {
    const auto w = Words(*at);
    if (!w.empty() && w[0] == first) return w;
  }
  // An empty result fails the caller's comparison with the expected words instead of breaking the
  // test off.
  return {};
}

// The fixture's calls cover the cases of charging: two rates where the longer prefix wins, a
// caller known only by its line, an incoming call that is not charged, a number without a rate and
// a duration that cannot be read.
class Cli_Charges_Test : public testing::Test {
 protected:
  // Declared before the paths, whose initializers use Files.
  Temp_Dir Days, Files;
  std::string Plan = Files.File("plan.csv"), Directory = Files.File("subscribers.csv");

  void SetUp() override {
    // 260 + 625 kopecks for 2000001, 135 for the calling line ВК012 (its list number
    // is blank); 2000002's two calls to 2345678 fit no rate, its third did not convert.
    Write_Day(Days, 2024, 5, 1,
              Call("ис", "2000001", "АК001", "84951234567", "00:00:00:31") +
                  Call("ис", "2000001", "АК001", "83432000000", "00:00:02:00") +
                  Call("ис", "", "ВК012", "84950000000", "00:00:00:10") +
                  Call("вх", "2000003", "АК003", "2000001", "00:00:05:00"));
    // The third call has a rate, but its duration is unreadable: it counts as a call and adds
    // neither seconds nor cost, so 2000002 has 3 calls and 120 seconds.
    Write_Day(Days, 2024, 5, 2,
              Call("ис", "2000002", "АК002", "2345678", "00:00:01:00") +
                  Call("ис", "2000002", "АК002", "2345678", "00:00:01:00") +
                  Call("ис", "2000002", "АК002", "84951234567", "00:00:xx:00"));
    // This plan starts with a byte order mark and ends its lines with CR LF, while the directory
    // below has neither. By the 8495 rate, 31 seconds are two steps of 30: 2,50 for the minute and
    // 0,10 for the connection, 2,60 in all. By the 8 rate, two minutes cost 6,00 + 0,25 = 6,25.
    Write_File(Plan,
               "\xEF\xBB\xBFПрефикс;Направление;Цена;Шаг;Бесплатно;Соединение\r\n"
               "8;Межгород;3,00;60;3;0,25\r\n8495;Москва;2,5;30;0;0,10\r\n");
    // The comma in the second name makes the comma-separated CSV put it in quotes.
    Write_File(Directory, "Номер;Имя;Отдел\n2000001;Иванов И. И.;Бухгалтерия\n2000002;Петров, П.;Склад\n");
  }

  // Some tests change entries by position, such as the dates at 1 and 3, so the order of this list
  // matters. Additions go to the end.
  std::vector<std::string> Args(std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--from",  "2024-05-01", "--to", "2024-05-02", "--dir", Days.Path().string(),
                                  "--quiet", "--charges",  Plan,   "--encoding", "utf-8"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
};

TEST_F(Cli_Charges_Test, Csv_One_Record_Per_Subscriber) {
  const Cli_Run r = Cli(Args({"--subscribers", Directory, "--format", "csv"}));
  EXPECT_EQ(r.Status, Exit_Ok) << r.Err;
  // 2,60 + 6,25 make 8.85 for 2000001, over 31 + 120 = 151 seconds. The incoming call from 2000003
  // has no record.
  EXPECT_EQ(r.Out,
            "subscriber,name,department,calls,seconds,cost\r\n"
            "2000001,Иванов И. И.,Бухгалтерия,2,151,8.85\r\n"
            "2000002,\"Петров, П.\",Склад,3,120,0.00\r\n"
            "ВК012,,,1,10,1.35\r\n");
  // The calls without a rate stay in the subscriber's count at no cost, so the warning on standard
  // error is what tells of them here.
  EXPECT_NE(r.Err.find("2 calls to 1 number that no rate of the plan fits, not charged"), std::string::npos) << r.Err;

  // Grouping would change nothing: refused; a filter keeps its records only.
  EXPECT_EQ(Cli(Args({"--subscribers", Directory, "--format", "csv", "--group", "module,type"})).Status,
            Exit_Bad_Arguments);
  // The filter leaves only 2000001, whose calls both have a rate, so standard error must be empty
  // as well.
  const Cli_Run filtered = Cli(Args({"--format", "csv", "--csv-separator", ";", "--calling-list", "2000001"}));
  EXPECT_EQ(filtered.Status, Exit_Ok) << filtered.Err;
  EXPECT_EQ(filtered.Out, "subscriber;name;department;calls;seconds;cost\r\n2000001;;;2;151;8.85\r\n");
  EXPECT_TRUE(filtered.Err.empty()) << filtered.Err;
}

TEST_F(Cli_Charges_Test, Text_Report) {
  const Cli_Run r = Cli(Args({"--subscribers", Directory, "--at", "2024-06-01 09:00:00"}));
  EXPECT_EQ(r.Status, Exit_Ok) << r.Err;
  const std::vector<std::string> lines = Split(r.Out, "\n");
  // Guards the accesses by index below, which would otherwise read past the end of a short report.
  ASSERT_GT(lines.size(), 10u) << r.Out;
  EXPECT_EQ(lines[0], "Тарификация АТСКЭ \"Эльтор\"");
  EXPECT_EQ(lines[2], "Данные за период: 01.05.2024-02.05.2024");
  EXPECT_EQ(lines[4], "Стоимость звонков");
  EXPECT_EQ(lines[5], "Тарифный план: plan.csv");
  EXPECT_EQ(lines[6], "Справочник абонентов: subscribers.csv");
  // Row splits at spaces, so the name "Иванов И. И." takes three words.
  EXPECT_EQ(Row(lines, "Абоненты", "2000001"),
            (std::vector<std::string>{"2000001", "Иванов", "И.", "И.", "Бухгалтерия", "2", "0:00:02:31", "8,85"}));
  EXPECT_EQ(Row(lines, "Абоненты", "ВК012"), (std::vector<std::string>{"ВК012", "1", "0:00:00:10", "1,35"}));
  // 2 + 3 + 1 calls, 151 + 120 + 10 = 281 seconds, which is 4:41, and 8,85 + 1,35 = 10,20.
  EXPECT_EQ(Row(lines, "Абоненты", "Итого"), (std::vector<std::string>{"Итого", "6", "0:00:04:41", "10,20"}));
  // The minutes are the charged ones, after rounding up to steps: 31 seconds count as 60 and 10 as
  // 30, together 1,50 minutes. The cost is 2,60 + 1,35 = 3,95.
  EXPECT_EQ(Row(lines, "Направления", "8495"), (std::vector<std::string>{"8495", "Москва", "2", "1,50", "3,95"}));
  EXPECT_EQ(Row(lines, "Направления", "8"), (std::vector<std::string>{"8", "Межгород", "1", "2,00", "6,25"}));
  EXPECT_EQ(Row(lines, "Отделы", "Склад"), (std::vector<std::string>{"Склад", "1", "3", "0:00:02:00", "0,00"}));
  // The caller known only by its line is not in the directory, so its call goes to the row "нет в
  // справочнике", which splits into three words.
  EXPECT_EQ(Row(lines, "Отделы", "нет"),
            (std::vector<std::string>{"нет", "в", "справочнике", "1", "1", "0:00:00:10", "1,35"}));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  без тарифа: 2"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "стоимость, руб.: 10,20"), lines.end());
  EXPECT_EQ(Row(lines, "Без тарифа: звонков 2, номеров 1 - дополните тарифный план:", "2345678"),
            (std::vector<std::string>{"2345678", "2"}));
  // The unreadable duration is told apart from the calls without a rate: its number has one, but
  // there is nothing to multiply.
  EXPECT_EQ(lines.back(), "Продолжительность не распознана (не тарифицированы): 1");
  EXPECT_NE(r.Err.find("2 calls to 1 number that no rate of the plan fits"), std::string::npos) << r.Err;
}

// The workbook is written at --output (its cells are read back by
// tests/xlsx/xlsx_read_back.py); without --output it is refused.
TEST_F(Cli_Charges_Test, Workbook) {
  const std::string book = Files.File("charges.xlsx");
  const Cli_Run r = Cli(Args({"--subscribers", Directory, "--format", "xlsx", "--output", book}));
  EXPECT_EQ(r.Status, Exit_Ok) << r.Err;
  EXPECT_TRUE(r.Out.empty());
  // The wording differs from that of the other formats, as it points to the sheet that holds these
  // calls.
  EXPECT_NE(r.Err.find("2 calls to 1 number that no rate of the plan fits, not charged (the workbook lists them)"),
            std::string::npos)
      << r.Err;
  std::ifstream file(book, std::ios::binary);
  std::string start(2, '\0');
  // Asserted, because without two bytes read the comparison below would say nothing about the
  // file.
  ASSERT_TRUE(file.read(start.data(), 2)) << book;
  EXPECT_EQ(start, "PK");  // a zip archive

  EXPECT_EQ(Cli(Args({"--format", "xlsx"})).Status, Exit_Bad_Arguments);  // no --output
}

// Texts from the directory and the day files reach the text report as text: control
// bytes written as \xNN, a text column at most 40 characters wide, a call without any
// calling number labelled; the CSV keeps every text whole.
TEST_F(Cli_Charges_Test, Outside_Texts_In_The_Text_And_The_Csv) {
  // Long enough to show the cut in the text report, yet within a cell's limit, so the workbook is
  // expected to keep it whole.
  const std::string long_name(30'000, 'x');  // a workbook's cell holds at most 32,767
  // Four calls of 10 seconds, each charged 1,35: from two subscribers of the directory, from a
  // caller with neither number nor line, and from a number with an escape byte inside.
  Write_Day(Days, 2024, 5, 3,
            Call("ис", "2000001", "", "84950000000", "00:00:00:10") +
                Call("ис", "2000002", "", "84950000000", "00:00:00:10") +
                Call("ис", "", "", "84950000000", "00:00:00:10") +
                Call("ис", "1\x1b[2J1", "", "84950000000", "00:00:00:10"));
  // The first name needs its quotes because it contains a semicolon, the separator of the file.
  Write_File(Directory,
             "Номер;Имя;Отдел\n2000001;\"\x1b[2J\x1b]0;title\x07Иванов\b\b\";Склад\n2000002;" + long_name + ";\n");
  std::vector<std::string> args = Args({"--subscribers", Directory});
  // Both ends of the period move to 3 May, which keeps the calls of SetUp out of the sums.
  args[1] = args[3] = "2024-05-03";

  const Cli_Run text = Cli(args);
  EXPECT_EQ(text.Status, Exit_Ok) << text.Err;
  // The name alone has 30,000 bytes, so a report this short proves that it was cut.
  EXPECT_LT(text.Out.size(), 4000u);
  // The cast matters where char is signed: the bytes of Cyrillic letters would be negative there
  // and count as control characters.
  EXPECT_EQ(std::count_if(text.Out.begin(), text.Out.end(),
                          [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F; }),
            0);
  const std::vector<std::string> lines = Split(text.Out, "\n");
  EXPECT_EQ(Row(lines, "Абоненты", "2000001"),
            (std::vector<std::string>{"2000001", "\\x1b[2J\\x1b]0;title\\x07Иванов\\x08\\x08", "Склад", "1",
                                      "0:00:00:10", "1,35"}));
  // 39 characters and the ellipsis make the 40 that a column may have.
  EXPECT_EQ(Row(lines, "Абоненты", "2000002"),
            (std::vector<std::string>{"2000002", std::string(39, 'x') + "…", "1", "0:00:00:10", "1,35"}));
  // The label "(нет номера)" contains a space, so the row is looked up by its first word.
  EXPECT_EQ(Row(lines, "Абоненты", "(нет"), (std::vector<std::string>{"(нет", "номера)", "1", "0:00:00:10", "1,35"}));
  EXPECT_EQ(Row(lines, "Абоненты", "1\\x1b[2J1"), (std::vector<std::string>{"1\\x1b[2J1", "1", "0:00:00:10", "1,35"}));
  // The columns are as wide as their widest shown cell: the titles, the four rows and
  // the totals end in one column (the cost's, to the right).
  const auto at = std::find(lines.begin(), lines.end(), "Абоненты");
  // The lines up to at[6] are read below: the heading, the titles, four rows and the totals. The
  // check also fails when the heading was not found.
  ASSERT_GT(lines.end() - at, 7);
  // Counts characters, not bytes, by leaving out the UTF-8 continuation bytes, whose top bits are
  // 10. A Cyrillic letter of two bytes thus counts as one.
  const auto characters = [](const std::string& line) {
    return std::count_if(line.begin(), line.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  };
  for (int i = 2; i <= 6; ++i) EXPECT_EQ(characters(at[i]), characters(at[1])) << at[i];

  // The format has to stay the last entry, since the workbook run below replaces it through
  // back().
  args.insert(args.end(), {"--format", "csv"});
  const Cli_Run csv = Cli(args);
  EXPECT_EQ(csv.Status, Exit_Ok) << csv.Err;
  // The leading line break ties the match to the start of a record.
  EXPECT_NE(csv.Out.find("\r\n2000002," + long_name + ",,1,10,1.35\r\n"), std::string::npos);
  EXPECT_NE(csv.Out.find("\r\n(нет номера),,,1,10,1.35\r\n"), std::string::npos) << csv.Out;

  // The workbook: the label and the whole name.
  const std::string book = Files.File("outside.xlsx");
  args.back() = "xlsx";
  args.insert(args.end(), {"--output", book});
  const Cli_Run workbook = Cli(args);
  ASSERT_EQ(workbook.Status, Exit_Ok) << workbook.Err;
  std::string why;
  bool skip = false;
  const auto sheets = Xlsx_Read(book, why, skip);
  // Without a reader the workbook part ends here quietly; any other failure to read is reported by
  // the check on `skip`.
  if (!sheets) {
    EXPECT_TRUE(skip) << why;
    return;
  }
  const Xlsx_Sheet& subscribers = (*sheets)[0];
  ASSERT_GE(subscribers.Rows.size(), 4u);
  // Row 0 has the titles. The label comes first of the four callers and 2000002 last.
  EXPECT_EQ(subscribers.Texts(1, 2), (std::vector<std::string>{"(нет номера)", ""}));
  EXPECT_EQ(subscribers.Texts(4, 2), (std::vector<std::string>{"2000002", long_name}));
}

TEST_F(Cli_Charges_Test, Faulty_Files_End_With_Status_2) {
  Write_File(Plan, "header\n8;a;1,23456;60;0;0\n8;b;1;0;0;0\n\n9;c;1;60\n");
  Write_File(Directory, "header\n1;a;b\n1;c;d\n");
  const Cli_Run r = Cli(Args({"--subscribers", Directory}));
  EXPECT_EQ(r.Status, Exit_Bad_Arguments);
  EXPECT_TRUE(r.Out.empty());
  const std::vector<std::string> err = Split(r.Err, "\n");
  // Three faults of the plan, one of the directory and the closing message: a fault in the first
  // file does not stop the check of the second.
  ASSERT_EQ(err.size(), 5u) << r.Err;
  EXPECT_EQ(err[0], Plan + ":2: цена за минуту \"1,23456\": больше 4 знаков после запятой");
  EXPECT_EQ(err[1], Plan + ":3: шаг \"0\": должно быть не меньше 1 секунды");
  // Only the file and the line number are compared; the wording of this fault is left open.
  EXPECT_EQ(err[2].substr(0, Plan.size() + 3), Plan + ":5:");
  EXPECT_EQ(err[3], Directory + ":3: повторяется номер \"1\": он уже есть в строке 2");
  EXPECT_EQ(err[4], "tariff-report: no charges report was made");

  // A plan without a rate is a fault of the file; a directory without a subscriber is
  // warned of and the charges are made.
  for (const char* empty : {"", "prefix;name;price;step;free;fee\r\n", "h\r# later\r"}) {
    Write_File(Plan, empty);
    const Cli_Run no_rates = Cli(Args());
    EXPECT_EQ(no_rates.Status, Exit_Bad_Arguments);
    EXPECT_TRUE(no_rates.Out.empty());
    EXPECT_EQ(no_rates.Err, Plan + ": нет ни одного тарифа: после строки заголовка нет строк тарифов\n" +
                                "tariff-report: no charges report was made\n");
  }
  // The plan now has a single rate and bare CR line ends. Without the 8495 rate both calls of
  // 2000001 fall to prefix 8: 31 seconds round up to a minute for 3,25, and with 6,25 that gives
  // 9,50.
  Write_File(Plan, "h\r8;Межгород;3,00;60;3;0,25\r");
  Write_File(Directory, "Номер;Имя;Отдел\r\n");
  const Cli_Run no_names = Cli(Args({"--subscribers", Directory, "--format", "csv"}));
  EXPECT_EQ(no_names.Status, Exit_Ok) << no_names.Err;
  EXPECT_NE(no_names.Out.find("\r\n2000001,,,2,151,9.50\r\n"), std::string::npos) << no_names.Out;
  EXPECT_NE(no_names.Err.find("warning: the subscriber directory \"" + Directory +
                              "\" lists no subscriber (empty, or its header only); the charges are made without names"),
            std::string::npos)
      << no_names.Err;

  const Cli_Run missing = Cli(Args({"--charges", Files.File("none.csv")}));
  EXPECT_EQ(missing.Status, Exit_Bad_Arguments);
  EXPECT_NE(missing.Err.find("cannot read the tariff plan"), std::string::npos) << missing.Err;

  // A directory has no use without a plan, and --charges cannot go together with --traffic.
  EXPECT_EQ(Cli({"--from", "2024-05-01", "--subscribers", Directory}).Status, Exit_Bad_Arguments);
  EXPECT_EQ(Cli({"--from", "2024-05-01", "--charges", Plan, "--traffic"}).Status, Exit_Bad_Arguments);
  Cli_Options options;
  // Checks only the parsing, so the files named need not exist. Both ways to give a value are
  // used, with = and as the next argument.
  EXPECT_EQ(Parse_Cli({"--from", "2024-05-01", "--charges=p.csv", "--subscribers", "s.csv"}, options), std::nullopt);
  EXPECT_EQ(options.Charges, "p.csv");
  EXPECT_EQ(options.Subscribers, "s.csv");
}

// A call of one minute from 2000001 to 83432000000 starting at date and time.
std::string Timed_Call(const char* date, const char* time) {
  Record_Fields f;
  f.Type = "ис";
  f.List_Out = "2000001";
  f.List_In = "83432000000";
  f.Talk_Date = f.Dial_Date = date;
  f.Talk_Time = f.Dial_Time = time;
  // One minute is exactly one step of the plan below, which has no connection fee, so the cost of
  // a call equals the price of the rate chosen.
  f.Talk_Dur = "00:00:01:00";
  return Make_Record(f) + "\r\n";
}

// A plan by day and hour, a holiday of the calendar, and the period before compared.
TEST_F(Cli_Charges_Test, Banded_Plan_Calendar_And_Comparison) {
  // A separate folder, so that the calls of SetUp do not enter the sums.
  Temp_Dir days;
  Write_Day(days, 2024, 4, 30, Timed_Call("30.04.2024", "10:00:00"));
  Write_Day(days, 2024, 5, 1, Timed_Call("01.05.2024", "10:00:00"));
  Write_Day(days, 2024, 5, 2, Timed_Call("02.05.2024", "21:00:00"));
  // Three rates share the prefix 8 and differ only by day and hour. The night band runs past
  // midnight, from 20:00 to 08:00.
  Write_File(Plan,
             "Префикс;Направление;Цена;Шаг;Бесплатно;Соединение;Дни;Время;Действует с\n"
             "8;день;3,00;60;0;0;рабочие;08:00-20:00\n8;ночь;1,00;60;0;0;рабочие;20:00-08:00\n"
             "8;выходные;0,50;60;0;0;выходные\n");
  const std::string calendar = Files.File("calendar.csv");
  Write_File(calendar, "Дата;Вид\n01.05.2024;выходной\n");
  // Entries 9 and 10 are the format option and its value; the text and workbook runs below change
  // them by position, so additions must stay behind them.
  const auto args = [&](std::vector<std::string> more) {
    std::vector<std::string> a{"--from",  "2024-05-01", "--to", "2024-05-02", "--dir", days.Path().string(),
                               "--quiet", "--charges",  Plan,   "--format",   "csv"};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  // A working Wednesday's day rate and a Thursday night: 3,00 + 1,00; the holiday
  // makes the Wednesday a day off: 0,50 + 1,00.
  const Cli_Run plain = Cli(args({}));
  EXPECT_EQ(plain.Status, Exit_Ok) << plain.Err;
  EXPECT_EQ(plain.Out, "subscriber,name,department,calls,seconds,cost\r\n2000001,,,2,120,4.00\r\n");
  const Cli_Run holiday = Cli(args({"--calendar", calendar}));
  EXPECT_EQ(holiday.Out, "subscriber,name,department,calls,seconds,cost\r\n2000001,,,2,120,1.50\r\n");
  // The period before: one day rate on a working Tuesday.
  const Cli_Run compared = Cli(args({"--calendar", calendar, "--compare-from", "2024-04-30"}));
  EXPECT_EQ(compared.Status, Exit_Ok) << compared.Err;
  // The change is 1.50 - 3.00 = -1.50, which is -50.0 percent of the other period's cost.
  EXPECT_EQ(compared.Out,
            "subscriber,name,department,calls,cost,other_calls,other_cost,change,change_percent\r\n"
            "2000001,,,2,1.50,1,3.00,-1.50,-50.0\r\n");
  std::vector<std::string> text = args(
      {"--calendar", calendar, "--compare-from", "2024-04-30", "--compare-to", "2024-04-30", "--encoding", "utf-8"});
  text.erase(text.begin() + 9, text.begin() + 11);  // the text, not the CSV
  const Cli_Run report = Cli(text);
  EXPECT_EQ(report.Status, Exit_Ok) << report.Err;
  const std::vector<std::string> lines = Split(report.Out, "\n");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Сравнение с периодом 30.04.2024"), lines.end()) << report.Out;
  EXPECT_EQ(Row(lines, "Сравнение с периодом 30.04.2024", "2000001"),
            (std::vector<std::string>{"2000001", "2", "1,50", "1", "3,00", "-1,50", "-50,0"}));
  // The day rate is listed with no calls: the holiday moved the call of 1 May to the rate for days
  // off, and the call of 30 April belongs to the other period.
  EXPECT_EQ(Row(lines, "Направления", "8"),
            (std::vector<std::string>{"8", "день", "рабочие", "08:00-20:00", "0", "0,00", "0,00"}));

  // The workbook: the plan lines with their bands, the comparison's sheet.
  std::vector<std::string> workbook =
      args({"--calendar", calendar, "--compare-from", "2024-04-30", "--output", Files.File("banded.xlsx")});
  workbook[10] = "xlsx";
  ASSERT_EQ(Cli(workbook).Status, Exit_Ok);
  std::string why;
  bool skip = false;
  if (const auto sheets = Xlsx_Read(Files.File("banded.xlsx"), why, skip)) {
    std::vector<std::string> names;
    for (const Xlsx_Sheet& sheet : *sheets) names.push_back(sheet.Name);
    // Asserted, since the sheets are then read by index.
    ASSERT_EQ(names, (std::vector<std::string>{"Абоненты", "Направления", "Сравнение", "Итого", "Без тарифа"}));
    // The night rate, second in the plan, has the single call of 2 May: one minute for 1,00. The
    // numbers in the sheet carry no trailing zeros.
    EXPECT_EQ((*sheets)[1].Texts(2, 8),
              (std::vector<std::string>{"8", "ночь", "рабочие", "20:00-08:00", "", "1", "1", "1"}));
    EXPECT_EQ((*sheets)[2].Texts(1, 9),
              (std::vector<std::string>{"2000001", "", "", "2", "1.5", "1", "3", "-1.5", "-50"}));
  } else {
    // An unread workbook is accepted only when the reader asked for a skip.
    EXPECT_TRUE(skip) << why;
  }

  // A faulty calendar is told by its lines, and nothing is made.
  Write_File(calendar, "Дата;Вид\n31.02.2024;выходной\n01.05.2024;праздник\n");
  // Both faulty lines are reported in one run: a date that does not exist and an unknown kind of
  // day.
  const Cli_Run faulty = Cli(args({"--calendar", calendar}));
  EXPECT_EQ(faulty.Status, Exit_Bad_Arguments);
  EXPECT_TRUE(faulty.Out.empty());
  EXPECT_EQ(faulty.Err, calendar + ":2: дата \"31.02.2024\": нужна настоящая дата дд.мм.гггг\n" + calendar +
                            ":3: вид дня \"праздник\": нужно \"выходной\" или \"рабочий\"\n"
                            "tariff-report: no charges report was made\n");
  // --compare-to needs --compare-from, and --calendar needs --charges.
  EXPECT_EQ(Cli(args({"--compare-to", "2024-04-30"})).Status, Exit_Bad_Arguments);
  EXPECT_EQ(Cli({"--from", "2024-05-01", "--calendar", calendar}).Status, Exit_Bad_Arguments);
}

}  // namespace
}  // namespace cli_charges_test
