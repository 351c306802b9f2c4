// Rates by day and hour: a hand-computed table of call moments against a plan with
// bands across midnight, weekday sets, working days and days off with and without a
// calendar, a price change at midnight of its date; the new cells' faults and those of
// the days-off calendar; two periods compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/day_files.h"
#include "data/date_time.h"
#include "data/days_off.h"
#include "data/subscriber_directory.h"
#include "data/tariff_plan.h"
#include "processing/charges.h"
#include "processing/charges_compare.h"

using namespace test_files;

namespace rate_bands_test {
namespace {

// One minute costs the price: step 60, nothing free, no fee. The index of a line is
// its line in the file less 2.
const char* const Banded_Plan =
    "Префикс;Направление;Цена;Шаг;Бесплатно;Соединение;Дни;Время;Действует с\n"
    "8;день;3,00;60;0;0;рабочие;08:00-20:00\n"
    "8;ночь;1,50;60;0;0;Рабочие;20:00-08:00\n"
    "8;выходные;1,00;60;0;0;выходные\n"
    "8;новая цена;2,00;60;0;0;;;01.04.2026\n"
    "8495;Москва будни;2,50;60;0;0;пн-пт\n"
    "8495;Москва суббота;1,20;60;0;0;сб;09:00-18:00\n"
    ";город;0,50;60;0;0;пн, ср,пт;00:00-00:00\n";

// A Saturday that is worked and a Monday that is not.
const char* const Calendar = "Дата;Вид\n07.03.2026;рабочий\n09.03.2026;выходной\n";

// One call and the rating expected of it. Texts stay in the form a record holds them, so a case
// can carry a date or time that does not convert, such as 32.03.2026 or 25:00:00.
struct Moment_Case {
  const char* What;
  const char* Called;
  const char* Talk_Date;
  const char* Talk_Time;
  // Whether the tally gets the days-off calendar. Without it a Saturday counts as a day off and a
  // Monday as a working day; with it 07.03.2026 and 09.03.2026 swap kinds.
  bool With_Calendar;
  int Rate;  // the line's index; -1 no line for the moment, -2 no moment
  // The price of the chosen line in kopecks, since each call here is charged exactly one minute; 0
  // when no line applies.
  int64_t Kopecks;
  // Matters only when the talk date or time does not convert. The default lets the other cases
  // leave it out.
  const char* Dial_Time = "10:00:00";
};

// Where several lines fit, the longer prefix goes first: 8495 on Saturday 07.03.2026 at 17:59:59
// costs 1,20, but at 18:00:00 its band is over and the call falls back to prefix 8, the day-off
// line at 1,00. Within one prefix a later start date replaces the undated lines: at 00:00:00 on
// 01.04.2026 the night line would fit too, yet the line from that date gives 2,00. Bands include
// their start and exclude their end, so 20:00:00 is already night.
const Moment_Case Moment_Cases[] = {
    {"a working day's day rate", "83430000000", "10.03.2026", "10:00:00", false, 0, 300},
    {"the night starts at its start", "83430000000", "10.03.2026", "20:00:00", false, 1, 150},
    {"the day's last second", "83430000000", "10.03.2026", "19:59:59", false, 0, 300},
    {"the night past midnight", "83430000000", "10.03.2026", "07:59:59", false, 1, 150},
    {"the day starts where the night ends", "83430000000", "10.03.2026", "08:00:00", false, 0, 300},
    {"a Saturday is a day off", "83430000000", "07.03.2026", "10:00:00", false, 2, 100},
    {"a worked Saturday", "83430000000", "07.03.2026", "10:00:00", true, 0, 300},
    {"a Monday", "83430000000", "09.03.2026", "10:00:00", false, 0, 300},
    {"a Monday off", "83430000000", "09.03.2026", "10:00:00", true, 2, 100},
    {"the old price a second before its date", "83430000000", "31.03.2026", "23:59:59", false, 1, 150},
    {"the new price at midnight of its date", "83430000000", "01.04.2026", "00:00:00", false, 3, 200},
    {"a weekday range", "84951234567", "09.03.2026", "10:00:00", false, 4, 250},
    {"a Monday off is still a Monday by name", "84951234567", "09.03.2026", "10:00:00", true, 4, 250},
    {"a Saturday's band", "84951234567", "07.03.2026", "09:00:00", false, 5, 120},
    {"a worked Saturday is a Saturday by name", "84951234567", "07.03.2026", "17:59:59", true, 5, 120},
    {"past the longer prefix's band: the shorter one", "84951234567", "07.03.2026", "18:00:00", false, 2, 100},
    {"a Sunday: the longer prefix has no line", "84951234567", "08.03.2026", "12:00:00", false, 2, 100},
    {"the default rate on its days", "5551234", "02.03.2026", "12:00:00", false, 6, 50},
    {"not on its days: no rate", "5551234", "10.03.2026", "12:00:00", false, -1, 0},
    {"an unconverted talk time: the dialling", "83430000000", "10.03.2026", "25:00:00", false, 0, 300},
    {"an unconverted talk date: the dialling", "83430000000", "32.03.2026", "10:00:00", false, 1, 150, "21:00:00"},
    {"neither converts: not rated", "83430000000", "xx.03.2026", "10:00:00", false, -2, 0, "xx:00:00"},
};

// Each case gets a tally of its own with a single record, so every total is either that call's or
// zero.
TEST(Rate_Bands, Hand_Computed_Moments) {
  const Plan_Read plan = Parse_Tariff_Plan(Banded_Plan);
  ASSERT_TRUE(plan.Plan.has_value()) << (plan.Errors.empty() ? "" : Cp1251_To_Utf8(plan.Errors[0].Reason));
  EXPECT_TRUE(plan.Plan->Banded());
  const Calendar_Read calendar = Parse_Days_Off(Calendar);
  ASSERT_TRUE(calendar.Calendar.has_value());
  for (const Moment_Case& c : Moment_Cases) {
    SCOPED_TRACE(c.What);
    Record_Fields f;
    f.Type = "ис";
    f.List_In = c.Called;
    f.Talk_Date = c.Talk_Date;
    f.Talk_Time = c.Talk_Time;
    // The dialling day is fixed at Tuesday 10.03.2026. When the talk date is 32.03.2026, date and
    // time both come from the dialling: 21:00 gives the night price of 150, while keeping the talk
    // time of 10:00 would give 300.
    f.Dial_Date = "10.03.2026";
    f.Dial_Time = c.Dial_Time;
    f.Talk_Dur = "00:00:01:00";
    // A null calendar leaves working days and days off to the weekday alone.
    Charges_Tally tally(*plan.Plan, c.With_Calendar ? &*calendar.Calendar : nullptr);
    tally.Add(Make_Record(f));
    const Charges_Result r = tally.Finish(nullptr);
    EXPECT_EQ(r.Kopecks, c.Kopecks);
    EXPECT_EQ(r.Rated_Calls, c.Rate >= 0 ? 1 : 0);
    EXPECT_EQ(r.Unrated_Calls, c.Rate < 0 ? 1 : 0);
    // A call without a moment is counted twice over, as unrated and as undated; a call with a
    // moment but no fitting line is only unrated.
    EXPECT_EQ(r.Undated_Calls, c.Rate == -2 ? 1 : 0);
    // Directions keep the order of the plan's lines, so the index is compared with Rate directly.
    // A negative Rate equals no index, and then every direction must have zero calls.
    for (size_t d = 0; d < r.Directions.size(); ++d)
      EXPECT_EQ(r.Directions[d].Calls, static_cast<int>(d) == c.Rate ? 1 : 0) << d;
  }
}

// A plan of today's six cells needs no moment: a call whose dates do not convert is
// rated as it always was.
TEST(Rate_Bands, Plans_Without_Bands_Need_No_Moment) {
  // All nine cells are present but the last three are empty, which must not make the plan banded.
  const Plan_Read plan = Parse_Tariff_Plan("h\n8;a;1;60;0;0;;;\n");
  ASSERT_TRUE(plan.Plan.has_value());
  EXPECT_FALSE(plan.Plan->Banded());
  Record_Fields f;
  f.Type = "ис";
  f.List_In = "8343";
  // Neither the talk nor the dialling gives a date. Under Banded_Plan such a call stays unrated.
  f.Talk_Date = f.Dial_Date = "xx";
  Charges_Tally tally(*plan.Plan);
  tally.Add(Make_Record(f));
  const Charges_Result r = tally.Finish(nullptr);
  EXPECT_EQ(r.Rated_Calls, 1);
  // The duration is left at the default of Record_Fields; at 1,00 a minute, 200 kopecks means two
  // steps of 60 seconds are charged.
  EXPECT_EQ(r.Kopecks, 200);
}

// Overlaps are looked for among lines with the same prefix and start date, and told on the later
// line. With пн-пт 08:00-20:00 and пт 19:00-21:00 the clash is Friday from 19:00 to 20:00; with
// 20:00-08:00 and 07:00-09:00 it is the hour after 07:00, on the far side of midnight. Empty days
// and hours mean the whole week, so пн-вс with 00:00-00:00 beside them is told as a repeated
// prefix.
TEST(Rate_Bands, Plan_Faults_Of_The_New_Cells) {
  const struct {
    const char* Text;
    std::vector<long> Lines;
    const char* Reason;
  } cases[] = {
      {"8;a;1;60;0;0;пн-чх\n", {2}, "дни \"пн-чх\": не понятно \"пн-чх\" (нужно пн..вс"},
      {"8;a;1;60;0;0;пт-\n", {2}, "дни \"пт-\""},
      {"8;a;1;60;0;0;пн,будни\n", {2}, "дни \"пн,будни\""},
      {"8;a;1;60;0;0;;25:00-08:00\n", {2}, "время \"25:00-08:00\": нужно ЧЧ:ММ-ЧЧ:ММ"},
      {"8;a;1;60;0;0;;08:00\n", {2}, "время \"08:00\""},
      {"8;a;1;60;0;0;;8:00-20:00\n", {2}, "время \"8:00-20:00\""},
      {"8;a;1;60;0;0;;;31.02.2026\n", {2}, "действует с \"31.02.2026\": нужна настоящая дата"},
      {"8;a;1;60;0;0;пн\x01\n", {2}, "дни \"пн\\x01\""},
      {"8;a;1;60;0;0;пн-пт;08:00-20:00\n8;b;1;60;0;0;пт;19:00-21:00\n",
       {3},
       "префикс \"8\" с той же датой начала: дни и время пересекаются со строкой 2"},
      // A calendar may make any Saturday a working day.
      {"8;a;1;60;0;0;рабочие\n8;b;1;60;0;0;сб\n", {3}, "пересекаются со строкой 2"},
      {"8;a;1;60;0;0;;20:00-08:00;01.01.2026\n8;b;1;60;0;0;;07:00-09:00;01.01.2026\n", {3}, "пересекаются"},
      {"8;a;1;60;0;0\n8;b;1;60;0;0;пн-вс;00:00-00:00\n", {3}, "повторяется префикс \"8\": он уже есть в строке 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const Plan_Read read = Parse_Tariff_Plan(std::string("h\n") + c.Text);
    EXPECT_FALSE(read.Plan.has_value());
    std::vector<long> lines;
    for (const Sheet_Error& e : read.Errors) lines.push_back(e.Line);
    // The whole list is compared, so a second error raised by the same fault fails the case too.
    EXPECT_EQ(lines, c.Lines);
    ASSERT_FALSE(read.Errors.empty());
    // Reasons are Windows-1251 text: the expected part is converted before the search, and the
    // reason is turned back into UTF-8 for the message. Only the first error's wording is checked.
    EXPECT_NE(read.Errors[0].Reason.find(W(c.Reason)), std::string::npos) << Cp1251_To_Utf8(read.Errors[0].Reason);
  }
  // Lines that meet but do not overlap, and one prefix valid from two dates, are good.
  const Plan_Read good = Parse_Tariff_Plan(
      "h\n8;a;1;60;0;0;рабочие;08:00-20:00\n8;b;1;60;0;0;рабочие;20:00-08:00\n8;c;1;60;0;0;выходные\n"
      "8;d;2;60;0;0;;;01.01.2026\n8;e;3;60;0;0;;;01.02.2026\n");
  // Day and night touch at 08:00 and 20:00 without sharing a second. The two dated lines cover the
  // same hours as the undated ones, but their start dates differ, so they do not clash.
  EXPECT_TRUE(good.Plan.has_value());
}

TEST(Rate_Bands, Calendar_File) {
  const struct {
    const char* What;
    std::string Text;
    std::vector<long> Lines;  // empty: read, with Days listed
    // Compared only for calendars that are read; the faulty cases carry 0 as a filler.
    size_t Days;
    const char* Reason;
  } cases[] = {
      {"LF", "h\n07.03.2026;рабочий\n09.03.2026;выходной\n", {}, 2, ""},
      {"CR LF", "h\r\n07.03.2026;рабочий\r\n09.03.2026;выходной\r\n", {}, 2, ""},
      {"CR alone", "h\r07.03.2026;рабочий\r09.03.2026;выходной", {}, 2, ""},
      {"empty", "", {}, 0, ""},
      {"the header only", "Дата;Вид\n", {}, 0, ""},
      {"not a real date", "h\n31.02.2026;выходной\n", {2}, 0, "дата \"31.02.2026\": нужна настоящая дата"},
      {"not a kind", "h\n01.05.2026;праздник\n", {2}, 0, "вид дня \"праздник\""},
      {"a control byte", "h\n01.05.2026;выходной\x07\n", {2}, 0, "вид дня \"выходной\\x07\""},
      {"a date twice",
       "h\n01.05.2026;выходной\n01.05.2026;рабочий\n",
       {3},
       0,
       "повторяется дата \"01.05.2026\": она уже есть в строке 2"},
      {"a cell missing", "h\n01.05.2026\n", {2}, 0, "не хватает ячеек"},
      {"a cell too many", "h\n01.05.2026;выходной;x\n", {2}, 0, "лишняя ячейка 3"},
      {"not UTF-8", "h\n01.05.2026;\xC2\xFB\xF5\n", {2}, 0, "UTF-8"},
      {"every fault told", "h\nx;выходной\n01.05.2026;y\n", {2, 3}, 0, "дата \"x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const Calendar_Read read = Parse_Days_Off(c.Text);
    std::vector<long> lines;
    for (const Sheet_Error& e : read.Errors) lines.push_back(e.Line);
    EXPECT_EQ(lines, c.Lines);
    if (c.Lines.empty()) {
      ASSERT_TRUE(read.Calendar.has_value());
      EXPECT_EQ(read.Calendar->Size(), c.Days);
      // A good case has no errors, so the look at the first one below must be skipped.
      continue;
    }
    EXPECT_FALSE(read.Calendar.has_value());
    ASSERT_FALSE(read.Errors.empty());
    EXPECT_NE(read.Errors[0].Reason.find(W(c.Reason)), std::string::npos) << Cp1251_To_Utf8(read.Errors[0].Reason);
  }
  // A folder in the file's place and a missing file are told as read failures.
  const std::string folder = testing::TempDir() + "rate_bands_folder";
  // Does not fail when the folder is left from an earlier run.
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(Read_Days_Off(folder).Failure.has_value());
  EXPECT_TRUE(Read_Days_Off(folder + "/none.csv").Failure.has_value());
}

// Each period rated by its own days: the same calls before and after a price change.
TEST(Rate_Bands, Comparison_Of_Two_Periods) {
  // The same minute costs 100 kopecks in March and 150 from 1 April.
  const Plan_Read plan = Parse_Tariff_Plan("h\n8;old;1,00;60;0;0\n8;new;1,50;60;0;0;;;01.04.2026\n");
  ASSERT_TRUE(plan.Plan.has_value());
  Subscriber_Directory directory;
  // 2000003 is not added to the directory, so its calls must end up in the unlisted department.
  directory.Add({"2000001", "a", W("Склад"), 2});
  directory.Add({"2000002", "b", W("Бухгалтерия"), 3});
  // Rates one-minute calls, one for each caller named, all on the same date; a caller named twice
  // has two calls.
  const auto tally = [&](const char* date, std::vector<const char*> callers) {
    Charges_Tally t(*plan.Plan);
    for (const char* caller : callers) {
      Record_Fields f;
      f.Type = "ис";
      f.List_Out = caller;
      f.List_In = "83430000000";
      f.Talk_Date = date;
      f.Talk_Dur = "00:00:01:00";
      t.Add(Make_Record(f));
    }
    return t.Finish(&directory);
  };
  // April: 2000001 twice, 2000003 once; March: 2000001 once, 2000002 once.
  const Charges_Result april = tally("10.04.2026", {"2000001", "2000001", "2000003"});
  const Charges_Result march = tally("10.03.2026", {"2000001", "2000002"});
  // The first argument is the period looked at, the second fills the Other_ fields and is the base
  // of the percentages.
  const Charges_Comparison c = Compare_Charges(april, march);
  // Neither period has all three subscribers: the result joins both sets, with zeros where one has
  // no calls.
  ASSERT_EQ(c.Subscribers.size(), 3u);
  const struct {
    const char* Name;
    int64_t Calls, Kopecks, Other_Calls, Other_Kopecks;
    // Tenths of a percent: from 100 to 300 kopecks is +200 %, so 2000. Empty when the other period
    // cost nothing, as there is no base to divide by.
    std::optional<int64_t> Tenths;
  } expected[] = {{"2000001", 2, 300, 1, 100, 2000}, {"2000002", 0, 0, 1, 100, -1000}, {"2000003", 1, 150, 0, 0, {}}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(c.Subscribers[i].Name, expected[i].Name);
    EXPECT_EQ(c.Subscribers[i].Calls, expected[i].Calls);
    EXPECT_EQ(c.Subscribers[i].Kopecks, expected[i].Kopecks);
    EXPECT_EQ(c.Subscribers[i].Other_Calls, expected[i].Other_Calls);
    EXPECT_EQ(c.Subscribers[i].Other_Kopecks, expected[i].Other_Kopecks);
    EXPECT_EQ(c.Subscribers[i].Change_Tenths_Percent(), expected[i].Tenths);
  }
  // Departments by name, the subscribers the directory does not know last.
  ASSERT_EQ(c.Departments.size(), 3u);
  EXPECT_EQ(c.Departments[0].Name, W("Бухгалтерия"));
  EXPECT_EQ(c.Departments[0].Other_Kopecks, 100);
  EXPECT_EQ(c.Departments[1].Name, W("Склад"));
  EXPECT_FALSE(c.Departments[2].Listed);
  EXPECT_EQ(c.Departments[2].Kopecks, 150);
  // April costs 3 × 150 = 450 and March 2 × 100 = 200, so the change is 250, or 125 % of March.
  EXPECT_EQ(c.Totals.Change_Kopecks(), 250);
  EXPECT_EQ(c.Totals.Change_Tenths_Percent(), 1250);
  // One third more rounds to 33.3 %, two thirds less to -66.7 %.
  EXPECT_EQ((Compared_Charges{"", -1, true, 1, 400, 1, 300}.Change_Tenths_Percent()), 333);
  // -200 × 1000 / 300 is -666.67; cutting the fraction would give -666, so this pins rounding to
  // the nearest for negative changes. The outer parentheses keep the commas in the braces from
  // splitting the macro's arguments.
  EXPECT_EQ((Compared_Charges{"", -1, true, 1, 100, 1, 300}.Change_Tenths_Percent()), -667);
  const int64_t first = *Parse_Dd_Mm_Yyyy("01.03.2026"), last = *Parse_Dd_Mm_Yyyy("31.03.2026");
  // The previous period has the same number of days and ends the day before the first: 31 days
  // back from 28.02.2026 begin on 29.01.2026, not at the start of February.
  EXPECT_EQ(Previous_Period(first, last).First, *Parse_Dd_Mm_Yyyy("29.01.2026"));
  EXPECT_EQ(Previous_Period(first, last).Last, *Parse_Dd_Mm_Yyyy("28.02.2026"));
}

}  // namespace
}  // namespace rate_bands_test
