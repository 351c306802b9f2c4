// The traffic report text: its rows in the statistics panel's order of types, the daily
// rows, the figures, clock times and moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/day_files.h"
#include "data/cp1251.h"
#include "data/date_time.h"
#include "data/record_store.h"
#include "output/text/traffic_text.h"

namespace traffic_text_test {
namespace {

using namespace test_files;

// The traffic of records of the given type, talk time and duration on 01.02.2024, over
// that one day.
Traffic_Result Traffic_Of(const std::vector<std::array<const char*, 3>>& calls) {
  // Owns the records. `shown` holds pointers into it, so the list has to live until
  // Traffic_Compute has returned.
  Call_List list;
  for (const auto& [type, time, duration] : calls) {
    Record_Fields f;
    f.Type = type;
    f.Talk_Date = "01.02.2024";
    f.Talk_Time = time;
    // The duration reads days, hours, minutes, seconds: "00:01:00:00" is one hour.
    f.Talk_Dur = duration;
    Call_List_Add(list, Make_Record(f));
  }
  std::vector<const Record_Slot*> shown;
  list.Walk([&](const Record_Slot* slot) { shown.push_back(slot); });
  const double day = Encode_Date(2024, 2, 1);
  // Both ends of the period are inclusive, so the same date twice makes one day.
  return Traffic_Compute(shown, *Traffic_Period_Of(day, day));
}

std::vector<std::string> Lines(const Traffic_Result& t, char decimal_point = '.') {
  std::vector<std::string> lines;
  // The text comes in Windows-1251 and the literals here are UTF-8, so each line is converted,
  // which also copies it out of the callback's view.
  Traffic_Text_Lines(t, decimal_point, [&](std::string_view l) { lines.emplace_back(Cp1251_To_Utf8(l)); });
  return lines;
}

// The same conversion for the functions that return their lines as a list.
std::vector<std::string> Utf8(const std::vector<std::string>& lines) {
  std::vector<std::string> utf8;
  for (const std::string& line : lines) utf8.push_back(Cp1251_To_Utf8(line));
  return utf8;
}

TEST(Traffic_Text, Report_Rows_In_The_Panel_Order) {
  const Traffic_Result t = Traffic_Of(
      {{"вн", "10:15:00", "00:01:00:00"}, {"ис", "10:30:00", "00:00:30:00"}, {"вх", "10:45:00", "00:00:06:00"}});
  const std::vector<std::string> lines = Lines(t);
  EXPECT_EQ(lines[0], "Нагрузка за период: 01.02.2024-01.02.2024, суток: 1");
  EXPECT_EQ(lines[4],
            "час       вн:выз       вн:Эрл       ис:выз       ис:Эрл       вх:выз       вх:Эрл       тр:выз"
            "       тр:Эрл       пр:выз       пр:Эрл    всего:выз    всего:Эрл");
  // Hour 10: вн 1 call 0.750 E, ис 1 call 0.500 E, вх 1 call 0.100 E; total 3 calls 1.350 E.
  EXPECT_EQ(
      lines[5 + 10],
      " 10            1        0.750            1        0.500            1        0.100            0        0.000"
      "            0        0.000            3        1.350");
  // Matches a whole line wherever it stands, so the checks below do not fix the order of the lines
  // after the hours.
  const auto has = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
  // The day has all the talk, 1 + 0.5 + 0.1 hours, and so exceeds hour 10 by the 0.250 that falls
  // after 11:00.
  EXPECT_TRUE(has("01.02.2024            3        1.600"));
  // The busy hour need not start on the full hour: 10:15-11:15 holds all three calls entirely,
  // while hour 10 reaches only 1.350.
  EXPECT_TRUE(has("Час наибольшей нагрузки: 10:15-11:15, 1.600 Эрл"));
  // The third call begins at 10:45, while the first lasts until 11:15 and the second until 11:00.
  EXPECT_TRUE(has("Наибольшее число одновременных разговоров: 3, впервые 01.02.2024 10:45:00"));
  // The figures agree with the Erlang B formula: 1.6 erlangs lose about 5.6 % on four lines, 1.8 %
  // on five and 0.5 % on six. So five lines are the fewest within 5 %, and six within 1 %.
  EXPECT_TRUE(has("Линий при потерях 1 %: 6"));
  EXPECT_TRUE(has("Линий при потерях 5 %: 5"));
}

// The window writes fractions with the interface's decimal point.
TEST(Traffic_Text, Decimal_Comma) {
  const Traffic_Result t = Traffic_Of({{"вн", "10:15:00", "00:01:00:00"}, {"ис", "10:30:00", "00:00:30:00"}});
  const std::vector<std::string> lines = Lines(t, ',');
  EXPECT_EQ(
      lines[5 + 10],
      " 10            1        0,750            1        0,500            0        0,000            0        0,000"
      "            0        0,000            2        1,250");
  const std::vector<std::string> figures = Utf8(Traffic_Figure_Lines(t, ','));
  EXPECT_EQ(figures[0], "Час наибольшей нагрузки: 10:15-11:15, 1,500 Эрл");
  // Stops the test here if lines are lacking, since indexes up to 6 are read below.
  ASSERT_EQ(figures.size(), 7u);
  // Only the wording and the comma are checked, not the percentage itself.
  EXPECT_TRUE(figures[4].starts_with("Потери при 2 линиях: ") && figures[4].ends_with(" %") &&
              figures[4].find(',') != std::string::npos)
      << figures[4];
  // A Thursday: its working days' busy hour and its own busiest hour are the busy hour.
  EXPECT_EQ(figures[5],
            "Час наибольшей нагрузки рабочих дней (пн–пт, суток: 1): 10:15-11:15, 1,500 Эрл, линий при потерях 1 %: 6, "
            "5 %: 4");
  EXPECT_EQ(figures[6], "Средний суточный час наибольшей нагрузки: 1,500 Эрл, линий при потерях 1 %: 6, 5 %: 4");
  EXPECT_EQ(Utf8(Traffic_Title_Lines(t, ',')),
            (std::vector<std::string>{"Нагрузка за период: 01.02.2024-01.02.2024, суток: 1",
                                      "Час наибольшей нагрузки: 10:15-11:15, 1,500 Эрл",
                                      "Линий при потерях 1 %: 6, при потерях 5 %: 4 (по наибольшей нагрузке: час "
                                      "наибольшей нагрузки, 1,500 Эрл)"}));
}

// The title's lines follow the highest of the three figures and name it; a period
// without working days says so.
TEST(Traffic_Text, The_Title_Sizes_By_The_Highest_Figure) {
  Traffic_Result t = Traffic_Of({{"вн", "10:15:00", "00:01:00:00"}});
  // The figures are set by hand and the line counts 30, 31 and 32 differ, so the number in the
  // title shows which figure was chosen. In the last case all three are equal and the plain busy
  // hour wins.
  const struct {
    double Busy, Working, Daily;
    const char* Named;
    int64_t Lines_1;
  } cases[] = {
      {2.0, 3.0, 2.5, "час наибольшей нагрузки рабочих дней, 3,000 Эрл", 31},
      {2.0, 1.0, 2.5, "средний суточный час наибольшей нагрузки, 2,500 Эрл", 32},
      {2.0, 2.0, 2.0, "час наибольшей нагрузки, 2,000 Эрл", 30},
  };
  for (const auto& c : cases) {
    // Every pass sets all three figures, so nothing is left over from the case before.
    t.Busy_Erlangs = c.Busy;
    t.Lines_1 = 30;
    t.Working_Busy = {c.Working, 31, 0};
    t.Daily_Peak = {c.Daily, 32, 0};
    const std::string third = Utf8(Traffic_Title_Lines(t, ',')).back();
    // The comma after the number keeps 31 from matching a longer number such as 310.
    EXPECT_TRUE(third.starts_with("Линий при потерях 1 %: " + std::to_string(c.Lines_1) + ",")) << third;
    EXPECT_TRUE(third.ends_with(std::string("(по наибольшей нагрузке: ") + c.Named + ")")) << third;
  }
  // Working_Busy still holds the values of the last pass, so the wording must depend on the count
  // of working days and not on the load.
  t.Working_Days = 0;
  EXPECT_EQ(Utf8(Traffic_Figure_Lines(t, ','))[5], "Час наибольшей нагрузки рабочих дней (пн–пт): в периоде их нет");
}

// Without traffic in the period there is no busy hour, peak or lines to tell.
TEST(Traffic_Text, No_Calls_Says_So) {
  const Traffic_Result none = Traffic_Of({});
  // Five lines come before the 24 hours and six after them, 35 in all. The hours are listed even
  // when there is nothing to count, and the message comes last.
  EXPECT_EQ(Lines(none).size(), 2u + 1 + 2 + 24 + 1 + 2 + 1 + 1 + 1);
  EXPECT_EQ(Lines(none).back(), "Нет звонков за период");
  EXPECT_EQ(Utf8(Traffic_Title_Lines(none, ',')).back(), "Нет звонков за период");
  EXPECT_EQ(Utf8(Traffic_Panel_Lines(none, ',')),
            (std::vector<std::string>{"Нагрузка за период: 01.02.2024-01.02.2024, суток: 1", "Записей в таблице: 0",
                                      "из них звонков, начатых в периоде: 0", "", "Нет звонков за период"}));
  // Two identical calls count as two; equal records are not merged.
  const std::vector<std::string> two = Utf8(
      Traffic_Panel_Lines(Traffic_Of({{"вн", "10:15:00", "00:00:01:00"}, {"вн", "10:15:00", "00:00:01:00"}}), ','));
  EXPECT_EQ(two[1], "Записей в таблице: 2");
  EXPECT_EQ(two[2], "из них звонков, начатых в периоде: 2");
  // A call of zero length is still a call, so the message speaks of no conversations instead of no
  // calls, and it replaces all the figures.
  EXPECT_EQ(Utf8(Traffic_Figure_Lines(Traffic_Of({{"вн", "10:15:00", "00:00:00:00"}}), ',')),
            std::vector<std::string>{"Нет разговоров за период"});
}

TEST(Traffic_Text, Clock_And_Moment) {
  EXPECT_EQ(Traffic_Clock_Text(23 * 60 + 30), "23:30");
  // Minutes wrap at midnight: 1470 less 1440 leaves 30. A busy hour from 23:30 needs this for its
  // end.
  EXPECT_EQ(Traffic_Clock_Text(23 * 60 + 30 + 60), "00:30");
  const int64_t day = static_cast<int64_t>(Encode_Date(2024, 2, 1));
  // Moments are seconds counted from the start of day 0, 30.12.1899; 10 * 3600 + 30 seconds into
  // the day is 10:00:30.
  EXPECT_EQ(Traffic_Moment_Text(day * 86400 + 10 * 3600 + 30), "01.02.2024 10:00:30");
  // A moment before day 0 must round down to the day before: second -1 is day -1 at second 86399.
  // Plain integer division would give day 0 with a remainder of -1.
  EXPECT_EQ(Traffic_Moment_Text(-1), "29.12.1899 23:59:59");
}

}  // namespace
}  // namespace traffic_text_test
