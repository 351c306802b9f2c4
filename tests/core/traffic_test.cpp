// Traffic load: the hour split of calls, the busy hour, the daily rows, the peak of
// simultaneous calls, Erlang B and the records left out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/day_files.h"
#include "data/call_record.h"
#include "data/date_time.h"
#include "data/record_store.h"
#include "processing/traffic.h"
#include "sample_days.h"

using namespace test_files;

namespace traffic_test {
namespace {

struct Call {
  const char* Type;
  const char* Date;
  const char* Time;
  const char* Duration;
};

std::string Record(const Call& c) {
  Record_Fields f;
  f.Type = c.Type;
  f.Talk_Date = c.Date;
  f.Talk_Time = c.Time;
  f.Talk_Dur = c.Duration;
  return Make_Record(f);
}

// The store and the snapshot of its records, as the table holds them.
struct Table {
  Call_List List;
  std::vector<const Record_Slot*> Slots;
  explicit Table(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) Call_List_Add(List, line);
    List.Walk([&](const Record_Slot* slot) { Slots.push_back(slot); });
  }
};

Traffic_Result Compute(const std::vector<Call>& calls, int days = 1) {
  std::vector<std::string> lines;
  for (const Call& c : calls) lines.push_back(Record(c));
  Table table(lines);
  const double first = Encode_Date(2024, 2, 1);
  return Traffic_Compute(table.Slots, *Traffic_Period_Of(first, first + days - 1));
}

// Erlangs of one hour from occupied seconds over a number of days.
double E(double seconds, int days = 1) { return seconds / (3600.0 * days); }

// A moment in seconds since 30.12.1899 00:00.
int64_t At(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<int64_t>(Encode_Date(year, month, day)) * 86400 + hour * 3600 + minute * 60 + second;
}

// Over a period of two days, so that every call lies inside it.
TEST(Traffic, Hour_Split_Across_Boundaries_And_Midnight) {
  const struct {
    const char* name;
    Call call;
    std::vector<std::pair<int, double>> hours;  // hour, occupied seconds
    int start_hour;
  } cases[] = {
      {"inside one hour", {"вн", "01.02.2024", "10:05:00", "00:00:10:00"}, {{10, 600}}, 10},
      {"one boundary", {"вн", "01.02.2024", "10:50:00", "00:00:20:00"}, {{10, 600}, {11, 600}}, 10},
      {"two boundaries", {"вн", "01.02.2024", "10:30:00", "00:01:40:00"}, {{10, 1800}, {11, 3600}, {12, 600}}, 10},
      {"midnight", {"вн", "01.02.2024", "23:40:00", "00:00:40:00"}, {{23, 1200}, {0, 1200}}, 23},
      {"a day and a quarter", {"вн", "01.02.2024", "06:00:00", "01:00:15:00"}, {}, 6},
  };
  for (const auto& c : cases) {
    const Traffic_Result t = Compute({c.call}, 2);
    std::array<double, 24> expected{};
    if (std::string(c.name) == "a day and a quarter") {
      expected.fill(3600);
      expected[6] += 900;
    }
    for (auto [hour, seconds] : c.hours) expected[hour] = seconds;
    for (int h = 0; h < 24; ++h) {
      EXPECT_DOUBLE_EQ(t.Hour_Erlangs[h][Tt_Internal], E(expected[h], 2)) << c.name << " hour " << h;
      EXPECT_DOUBLE_EQ(t.Hour_Total_Erlangs[h], E(expected[h], 2)) << c.name << " hour " << h;
      EXPECT_EQ(t.Hour_Total_Calls[h], h == c.start_hour ? 1 : 0) << c.name << " hour " << h;
    }
    EXPECT_EQ(t.Left_Out, 0) << c.name;
  }
}

TEST(Traffic, Types_Days_Averaging_And_Daily_Rows) {
  // Two days; the other type counts in the totals; of a call past midnight of the
  // last day and of a call dated outside the period only the part in the period
  // counts in the hours.
  const Traffic_Result t = Compute({{"вн", "01.02.2024", "10:00:00", "00:01:00:00"},
                                    {"ис", "01.02.2024", "10:00:00", "00:00:30:00"},
                                    {"вх", "02.02.2024", "10:30:00", "00:00:30:00"},
                                    {"тр", "02.02.2024", "10:00:00", "00:00:06:00"},
                                    {"xx", "02.02.2024", "10:00:00", "00:00:12:00"},
                                    {"вн", "02.02.2024", "23:30:00", "00:01:00:00"},
                                    {"вн", "15.03.2024", "10:00:00", "00:00:36:00"}},
                                   2);
  EXPECT_EQ(t.Period.Days, 2);
  EXPECT_DOUBLE_EQ(t.Hour_Erlangs[10][Tt_Internal], E(3600, 2));
  EXPECT_DOUBLE_EQ(t.Hour_Erlangs[10][Tt_Outgoing], E(1800, 2));
  EXPECT_DOUBLE_EQ(t.Hour_Erlangs[10][Tt_Incoming], E(1800, 2));
  EXPECT_DOUBLE_EQ(t.Hour_Erlangs[10][Tt_Transit], E(360, 2));
  EXPECT_DOUBLE_EQ(t.Hour_Erlangs[10][Tt_Other], E(720, 2));
  EXPECT_DOUBLE_EQ(t.Hour_Total_Erlangs[10], E(3600 + 1800 + 1800 + 360 + 720, 2));
  EXPECT_EQ(t.Hour_Calls[10][Tt_Internal], 1);
  EXPECT_EQ(t.Hour_Calls[10][Tt_Other], 1);
  EXPECT_EQ(t.Hour_Total_Calls[10], 5);
  EXPECT_DOUBLE_EQ(t.Hour_Erlangs[23][Tt_Internal], E(1800, 2));
  EXPECT_DOUBLE_EQ(t.Hour_Erlangs[0][Tt_Internal], 0);

  ASSERT_EQ(t.Days.size(), 2u);
  EXPECT_EQ(t.Days[0].Day, static_cast<int64_t>(Encode_Date(2024, 2, 1)));
  EXPECT_EQ(t.Days[0].Calls, 2);
  EXPECT_DOUBLE_EQ(t.Days[0].Erlang_Hours, 1.5);
  EXPECT_EQ(t.Days[1].Calls, 4);
  EXPECT_DOUBLE_EQ(t.Days[1].Erlang_Hours, (1800 + 360 + 720 + 1800) / 3600.0);
  EXPECT_EQ(t.Outside_Calls, 1);
  EXPECT_DOUBLE_EQ(t.Outside_Erlang_Hours, (1800 + 2160) / 3600.0);
}

TEST(Traffic, Busy_Hour_On_A_Quarter_Hour) {
  const struct {
    const char* name;
    std::vector<Call> calls;
    int start;
    double seconds;
    int days = 1;
  } cases[] = {
      {"quarter past", {{"вн", "01.02.2024", "10:15:00", "00:01:00:00"}}, 10 * 60 + 15, 3600},
      {"between quarters", {{"вн", "01.02.2024", "10:20:00", "00:01:00:00"}}, 10 * 60 + 15, 3300},
      {"past midnight into the next day", {{"вн", "01.02.2024", "23:30:00", "00:01:00:00"}}, 23 * 60 + 30, 3600, 2},
      {"past midnight out of the period", {{"вн", "01.02.2024", "23:30:00", "00:01:00:00"}}, 23 * 60, 1800},
      {"tie: the earliest",
       {{"вн", "01.02.2024", "05:00:00", "00:01:00:00"}, {"вн", "01.02.2024", "02:00:00", "00:01:00:00"}},
       2 * 60,
       3600},
      {"two calls at once beat one longer",
       {{"вн", "01.02.2024", "08:00:00", "00:02:00:00"},
        {"ис", "01.02.2024", "14:00:00", "00:00:45:00"},
        {"вх", "01.02.2024", "14:15:00", "00:00:45:00"}},
       14 * 60,
       5400},
  };
  for (const auto& c : cases) {
    const Traffic_Result t = Compute(c.calls, c.days);
    EXPECT_EQ(t.Busy_Start, c.start) << c.name;
    EXPECT_DOUBLE_EQ(t.Busy_Erlangs, E(c.seconds, c.days)) << c.name;
  }
  // Averaged over the days of the period.
  const Traffic_Result t = Compute({{"вн", "01.02.2024", "10:15:00", "00:01:00:00"}}, 4);
  EXPECT_DOUBLE_EQ(t.Busy_Erlangs, 0.25);
}

TEST(Traffic, Peak_Of_Half_Open_Intervals) {
  // One ends at 10:01:00 when the next starts: not simultaneous. The third overlaps
  // both; a call of no duration occupies nothing.
  Traffic_Result t = Compute({{"вн", "01.02.2024", "10:00:00", "00:00:01:00"},
                              {"вн", "01.02.2024", "10:01:00", "00:00:01:00"},
                              {"вн", "01.02.2024", "09:00:00", "00:00:00:00"}});
  EXPECT_EQ(t.Peak_Calls, 1);
  ASSERT_TRUE(t.Peak_At);
  EXPECT_EQ(*t.Peak_At, At(2024, 2, 1, 10, 0, 0));

  t = Compute({{"вн", "01.02.2024", "10:01:00", "00:00:01:00"},
               {"вн", "01.02.2024", "10:00:00", "00:00:01:00"},
               {"вн", "01.02.2024", "10:00:30", "00:00:01:00"},
               {"вн", "02.02.2024", "10:00:30", "00:00:01:00"},
               {"вн", "02.02.2024", "10:00:00", "00:00:01:00"}});
  EXPECT_EQ(t.Peak_Calls, 2);
  ASSERT_TRUE(t.Peak_At);
  EXPECT_EQ(*t.Peak_At, At(2024, 2, 1, 10, 0, 30));

  // Over midnight, across days.
  t = Compute({{"вн", "01.02.2024", "23:59:00", "00:00:02:00"}, {"вн", "02.02.2024", "00:00:30", "00:00:00:10"}}, 2);
  EXPECT_EQ(t.Peak_Calls, 2);
  EXPECT_EQ(*t.Peak_At, At(2024, 2, 2, 0, 0, 30));

  // Calls dated outside the period count only with their part in it: the three at once
  // on 10.01 not at all, the one from 31.01 from the period's start. A period of one
  // day and one so long beside the few records that every moment is sorted.
  const std::vector<Call> outside{
      {"вн", "10.01.2024", "10:00:00", "00:01:00:00"}, {"вн", "10.01.2024", "10:20:00", "00:01:00:00"},
      {"вн", "01.02.2024", "00:00:30", "00:00:00:10"}, {"вн", "31.01.2024", "23:59:00", "00:00:02:00"},
      {"вн", "10.01.2024", "10:10:00", "00:01:00:00"}, {"вн", "01.02.2024", "12:00:00", "00:00:10:00"},
      {"вн", "01.02.2024", "12:05:00", "00:00:10:00"}};
  for (int days : {1, 400}) {
    t = Compute(outside, days);
    EXPECT_EQ(t.Peak_Calls, 2) << days;
    ASSERT_TRUE(t.Peak_At);
    EXPECT_EQ(*t.Peak_At, At(2024, 2, 1, 0, 0, 30)) << days;
    t = Compute({outside[0], outside[3]}, days);
    EXPECT_EQ(t.Peak_Calls, 1) << days;
    ASSERT_TRUE(t.Peak_At);
    EXPECT_EQ(*t.Peak_At, At(2024, 2, 1, 0, 0, 0)) << days;
  }
}

// The part of a call on a day outside the period belongs to no clock hour of it: not
// to the hourly profile, the busy hour or the peak; it stays in the daily table's row
// outside the period.
TEST(Traffic, Only_The_Part_Inside_The_Period_Counts_In_Its_Hours) {
  const struct {
    const char* name;
    Call call;
    std::vector<std::pair<int, double>> hours;  // hour, occupied seconds
    int start_hour;                             // the hour its start counts in, or -1
    double busy_seconds, day_hours, outside_hours;
    std::optional<int64_t> peak_at;
  } cases[] = {
      {"runs past the period's end",
       {"вн", "01.02.2024", "23:00:00", "00:02:00:00"},
       {{23, 3600}},
       23,
       3600,
       1,
       1,
       At(2024, 2, 1, 23, 0, 0)},
      {"starts before the period",
       {"вн", "31.01.2024", "23:30:00", "00:01:00:00"},
       {{0, 1800}},
       -1,
       1800,
       0.5,
       0.5,
       At(2024, 2, 1, 0, 0, 0)},
      {"covers the whole period",
       {"вн", "31.01.2024", "12:00:00", "02:00:00:00"},
       {{0, 3600},  {1, 3600},  {2, 3600},  {3, 3600},  {4, 3600},  {5, 3600},  {6, 3600},  {7, 3600},
        {8, 3600},  {9, 3600},  {10, 3600}, {11, 3600}, {12, 3600}, {13, 3600}, {14, 3600}, {15, 3600},
        {16, 3600}, {17, 3600}, {18, 3600}, {19, 3600}, {20, 3600}, {21, 3600}, {22, 3600}, {23, 3600}},
       -1,
       3600,
       24,
       24,
       At(2024, 2, 1, 0, 0, 0)},
      {"dated outside", {"вн", "15.03.2024", "10:00:00", "00:01:00:00"}, {}, -1, 0, 0, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    const Traffic_Result t = Compute({c.call});
    std::array<double, 24> expected{};
    for (auto [hour, seconds] : c.hours) expected[hour] = seconds;
    for (int h = 0; h < 24; ++h) {
      EXPECT_DOUBLE_EQ(t.Hour_Total_Erlangs[h], E(expected[h])) << c.name << " hour " << h;
      EXPECT_EQ(t.Hour_Total_Calls[h], h == c.start_hour ? 1 : 0) << c.name << " hour " << h;
    }
    EXPECT_DOUBLE_EQ(t.Busy_Erlangs, E(c.busy_seconds)) << c.name;
    EXPECT_EQ(t.Peak_Calls, c.peak_at ? 1 : 0) << c.name;
    EXPECT_EQ(t.Peak_At, c.peak_at) << c.name;
    ASSERT_EQ(t.Days.size(), 1u);
    EXPECT_EQ(t.Days[0].Calls, c.start_hour >= 0 ? 1 : 0) << c.name;
    EXPECT_DOUBLE_EQ(t.Days[0].Erlang_Hours, c.day_hours) << c.name;
    EXPECT_EQ(t.Outside_Calls, c.start_hour >= 0 ? 0 : 1) << c.name;
    EXPECT_DOUBLE_EQ(t.Outside_Erlang_Hours, c.outside_hours) << c.name;
  }
}

// Over generated days (calls of every length, a few over a day): the busy hour never
// carries more Erlangs than the peak has calls, and the hours hold what the days of the
// period hold, for periods that cut the calls off on either side.
TEST(Traffic, Busy_Hour_Never_Exceeds_The_Peak_Over_Generated_Days) {
  Sample_Options options;
  options.Calls_Per_Day = 4000;
  options.Seed = 11;
  std::vector<std::string> lines;
  for (int day = 1; day <= 4; ++day) {
    const std::string text = Sample_Day(2024, 3, day, options);
    size_t from = 0;
    for (size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
      lines.push_back(text.substr(from, end - from));
  }
  const Table table(lines);
  const double first = Encode_Date(2024, 3, 1);
  for (const auto& [start, days] : std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {3, 1}, {1, 2}, {0, 4}, {-1, 6}}) {
    const Traffic_Result t = Traffic_Compute(table.Slots, *Traffic_Period_Of(first + start, first + start + days - 1));
    EXPECT_GT(t.Busy_Erlangs, 0) << start << " " << days;
    EXPECT_LE(t.Busy_Erlangs, static_cast<double>(t.Peak_Calls) + 1e-9) << start << " " << days;
    double hours = 0, day_hours = 0;
    for (double erlangs : t.Hour_Total_Erlangs) hours += erlangs * days;
    for (const Traffic_Day& d : t.Days) day_hours += d.Erlang_Hours;
    EXPECT_NEAR(hours, day_hours, 1e-6 * day_hours) << start << " " << days;
    // Each day's own busiest hour is at least its share of the common one, and no
    // busy hour carries more than the peak has calls.
    if (t.Busy_Start + 60 <= 1440) {
      EXPECT_GE(t.Daily_Peak.Erlangs, t.Busy_Erlangs - 1e-9) << start << " " << days;
    }
    EXPECT_LE(t.Daily_Peak.Erlangs, static_cast<double>(t.Peak_Calls) + 1e-9) << start << " " << days;
    EXPECT_LE(t.Working_Busy.Erlangs, static_cast<double>(t.Peak_Calls) + 1e-9) << start << " " << days;
  }
}

// A week from Monday: Monday to Wednesday two calls 10:00-11:00, Thursday and Friday
// four calls 14:00-15:00, one call from Saturday 23:30 into Sunday. The busy hour of
// all seven days, that of the five working days and the mean of each day's own busiest
// hour differ, and the lines follow each; the highest is the daily peak. Over 2000 days
// (the changes kept as a list, not per quarter) the same calls give the same sums.
TEST(Traffic, Working_Days_And_The_Average_Daily_Peak_Hour) {
  std::vector<std::string> lines;
  for (const char* date : {"04.03.2024", "05.03.2024", "06.03.2024"})
    for (int i = 0; i < 2; ++i) lines.push_back(Record({"вн", date, "10:00:00", "00:01:00:00"}));
  for (const char* date : {"07.03.2024", "08.03.2024"})
    for (int i = 0; i < 4; ++i) lines.push_back(Record({"ис", date, "14:00:00", "00:01:00:00"}));
  lines.push_back(Record({"вх", "09.03.2024", "23:30:00", "00:01:00:00"}));
  const Table table(lines);
  const double monday = Encode_Date(2024, 3, 4);
  const struct {
    int Days;
    int32_t Working_Days;
  } cases[] = {{7, 5}, {5, 5}, {2000, 285 * 5 + 5}};
  for (const auto& c : cases) {
    const Traffic_Result t = Traffic_Compute(table.Slots, *Traffic_Period_Of(monday, monday + c.Days - 1));
    // Saturday's own hour runs into Sunday (1 E); Sunday's busiest holds half of it.
    const double daily = c.Days >= 7 ? (2 * 3 + 4 * 2 + 1 + 0.5) : (2 * 3 + 4 * 2);
    EXPECT_EQ(t.Working_Days, c.Working_Days) << c.Days;
    EXPECT_EQ(t.Busy_Start, 14 * 60) << c.Days;
    EXPECT_DOUBLE_EQ(t.Busy_Erlangs, E(8 * 3600, c.Days)) << c.Days;
    EXPECT_EQ(t.Working_Busy_Start, 14 * 60) << c.Days;
    EXPECT_DOUBLE_EQ(t.Working_Busy.Erlangs, E(8 * 3600, c.Working_Days)) << c.Days;
    EXPECT_DOUBLE_EQ(t.Daily_Peak.Erlangs, daily / c.Days) << c.Days;
    for (const Traffic_Sizing& s : {t.Working_Busy, t.Daily_Peak}) {
      EXPECT_EQ(s.Lines_1, Lines_Needed(s.Erlangs, 0.01)) << c.Days;
      EXPECT_EQ(s.Lines_5, Lines_Needed(s.Erlangs, 0.05)) << c.Days;
    }
    EXPECT_EQ(Traffic_Highest(t), Traffic_Basis::Daily_Peak) << c.Days;
  }
  // The week: 1.143 E and 5 lines at 1 % over all days, 1.6 E and 6 lines on working days.
  const Traffic_Result week = Traffic_Compute(table.Slots, *Traffic_Period_Of(monday, monday + 6));
  EXPECT_LT(week.Lines_1, week.Working_Busy.Lines_1);
  // A weekend alone has no working days; a tie keeps the busy hour of all days.
  const Traffic_Result weekend = Traffic_Compute(table.Slots, *Traffic_Period_Of(monday + 5, monday + 6));
  EXPECT_EQ(weekend.Working_Days, 0);
  EXPECT_EQ(weekend.Working_Busy.Erlangs, 0);
  const Traffic_Result one_day = Traffic_Compute(table.Slots, *Traffic_Period_Of(monday, monday));
  EXPECT_EQ(Traffic_Highest(one_day), Traffic_Basis::Busy_Hour);
  EXPECT_DOUBLE_EQ(one_day.Daily_Peak.Erlangs, one_day.Busy_Erlangs);
}

TEST(Traffic, Erlang_B_Against_Table_Values) {
  // Published Erlang B tables: the fewest lines for a blocking of at most 1 % and 5 %.
  const struct {
    double erlangs, blocking;
    int64_t lines;
  } table[] = {{10, 0.01, 18}, {2, 0.05, 5},   {1, 0.01, 5},     {5, 0.01, 11}, {20, 0.01, 30},
               {10, 0.05, 15}, {0.1, 0.01, 2}, {100, 0.01, 117}, {0, 0.01, 0},  {0, 0.05, 0}};
  for (const auto& row : table)
    EXPECT_EQ(Lines_Needed(row.erlangs, row.blocking), row.lines) << row.erlangs << " E, " << row.blocking;
  EXPECT_NEAR(Erlang_B(5, 2), 0.0367, 0.0001);
  EXPECT_NEAR(Erlang_B(1, 3), 0.75, 1e-12);
  EXPECT_NEAR(Erlang_B(18, 10), 0.0071, 0.0001);
  EXPECT_DOUBLE_EQ(Erlang_B(0, 4), 1.0);
  EXPECT_DOUBLE_EQ(Erlang_B(3, 0), 0.0);
  // Large traffic: the recurrence stays finite where factorials would not.
  EXPECT_GT(Lines_Needed(5000, 0.01), 5000);
  EXPECT_LT(Lines_Needed(5000, 0.01), 5200);

  // A busy hour of 2 Erlangs with a peak of 3 calls.
  const Traffic_Result t = Compute({{"вн", "01.02.2024", "10:00:00", "00:01:00:00"},
                                    {"вн", "01.02.2024", "10:00:00", "00:00:30:00"},
                                    {"вн", "01.02.2024", "10:30:00", "00:00:30:00"},
                                    {"вн", "01.02.2024", "10:20:00", "00:00:05:00"}});
  EXPECT_NEAR(t.Busy_Erlangs, 2 + 300 / 3600.0, 1e-12);
  EXPECT_EQ(t.Peak_Calls, 3);
  EXPECT_EQ(t.Lines_5, 5);
  EXPECT_DOUBLE_EQ(t.Peak_Blocking, Erlang_B(3, t.Busy_Erlangs));
}

TEST(Traffic, Records_Left_Out) {
  const Traffic_Result t = Compute({{"вн", "01.02.2024", "10:00:00", "00:00:10:00"},
                                    {"вн", "31.02.2024", "10:00:00", "00:00:10:00"},
                                    {"вн", "29.02.2023", "10:00:00", "00:00:10:00"},
                                    {"вн", "01.02.2024", "24:00:00", "00:00:10:00"},
                                    {"вн", "01.02.2024", "10:60:00", "00:00:10:00"},
                                    {"вн", "1.02.2024", "10:00:00", "00:00:10:00"},
                                    {"вн", "01.02.2024", "10:00:00", "0a:00:10:00"},
                                    {"вн", "01.02.2024", "10:00:00", "-1:00:00:00"},
                                    {"вн", "01.02.2024", "10:00:00", "00:00: 5:00"},
                                    {"вн", "29.02.2024", "10:00:00", "00:00:10:00"}},
                                   29);
  EXPECT_EQ(t.Records, 10);
  EXPECT_EQ(t.Left_Out, 7);
  EXPECT_EQ(t.Hour_Total_Calls[10], 3);
  EXPECT_DOUBLE_EQ(t.Hour_Total_Erlangs[10], E(600 + 300 + 600, 29));

  // A record cut short before its talk fields.
  Table short_table({std::string(50, 'x'), ""});
  const Traffic_Result s = Traffic_Compute(short_table.Slots, Traffic_Period{});
  EXPECT_EQ(s.Left_Out, 2);
}

TEST(Traffic, Empty_Table) {
  const double first = Encode_Date(2024, 2, 1);
  const Traffic_Result t = Traffic_Compute({}, *Traffic_Period_Of(first, first + 2));
  EXPECT_EQ(t.Records, 0);
  EXPECT_EQ(t.Left_Out, 0);
  for (int h = 0; h < 24; ++h) {
    EXPECT_EQ(t.Hour_Total_Calls[h], 0);
    EXPECT_EQ(t.Hour_Total_Erlangs[h], 0);
  }
  ASSERT_EQ(t.Days.size(), 3u);
  EXPECT_EQ(t.Days[2].Day, static_cast<int64_t>(first) + 2);
  EXPECT_EQ(t.Days[2].Calls, 0);
  EXPECT_EQ(t.Busy_Start, 0);
  EXPECT_EQ(t.Busy_Erlangs, 0);
  EXPECT_EQ(t.Peak_Calls, 0);
  EXPECT_FALSE(t.Peak_At);
  EXPECT_EQ(t.Lines_1, 0);
  EXPECT_EQ(t.Lines_5, 0);
  EXPECT_EQ(t.Peak_Blocking, 0);
}

// A period of more days than the traffic is computed for is refused, not cut.
TEST(Traffic, Period_Days_As_The_Job_Walks_Them) {
  const double d1 = Encode_Date(2024, 2, 1);
  const struct {
    double start, end;
    int days;  // 0: refused
  } cases[] = {{d1, d1, 1},
               {d1, d1 + 29, 30},
               {d1 + 0.5, d1 + 2 + 0.25, 2},
               {d1 + 0.5, d1 + 2 + 0.75, 3},
               {d1 + 3, d1, 1},
               {d1, d1 + Traffic_Max_Days - 1 + 0.9, Traffic_Max_Days},
               {d1, d1 + Traffic_Max_Days, 0},
               {Encode_Date(100, 1, 1), Encode_Date(9999, 12, 31), 0}};
  for (const auto& c : cases) {
    const std::optional<Traffic_Period> p = Traffic_Period_Of(c.start, c.end);
    ASSERT_EQ(p.has_value(), c.days != 0) << c.start << " " << c.end;
    if (!p) continue;
    EXPECT_EQ(p->First_Day, static_cast<int64_t>(d1) + (c.start >= d1 + 3 ? 3 : 0));
    EXPECT_EQ(p->Days, c.days) << c.start << " " << c.end;
  }
}

// The demo's working week (4-10 March 2024, Monday to Sunday): the busy hour falls in
// office hours, talks average two to three minutes, most calls are internal or
// outgoing, the weekend is quieter and nights are quiet.
TEST(Traffic, A_Generated_Working_Week_Looks_Like_One) {
  Sample_Options options;
  options.Calls_Per_Day = 3000;
  options.Working_Day = true;
  options.Irregular_Permille = 0;
  std::vector<std::string> lines;
  for (int day = 4; day <= 10; ++day) {
    const std::string text = Sample_Day(2024, 3, day, options);
    size_t from = 0;
    for (size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
      lines.push_back(text.substr(from, end - from));
  }
  const Table table(lines);
  const double first = Encode_Date(2024, 3, 4);
  const Traffic_Result t = Traffic_Compute(table.Slots, *Traffic_Period_Of(first, first + 6));
  EXPECT_GE(t.Busy_Start, 9 * 60);
  EXPECT_LT(t.Busy_Start, 16 * 60);
  ASSERT_EQ(t.Days.size(), 7u);
  EXPECT_EQ(t.Days[0].Calls, 3000);
  EXPECT_LT(t.Days[5].Calls * 4, t.Days[0].Calls);  // Saturday
  EXPECT_LT(t.Days[6].Calls * 4, t.Days[0].Calls);  // Sunday
  int64_t night = 0, day = 0;
  for (int hour = 0; hour < 24; ++hour) (hour < 6 ? night : day) += t.Hour_Total_Calls[static_cast<size_t>(hour)];
  EXPECT_LT(night * 30, day);

  int64_t internal_or_outgoing = 0, answered = 0, seconds = 0;
  for (const std::string& line : lines) {
    const int type = Call_Type_Index(Field_Text(line, F_Type));
    if (type == 0 || type == 2) ++internal_or_outgoing;
    const int32_t talk = Dur_To_Sec(Field_Text(line, F_Talk_Dur)).value_or(0);
    if (talk > 0) {
      ++answered;
      seconds += talk;
    }
  }
  EXPECT_GT(internal_or_outgoing * 10, static_cast<int64_t>(lines.size()) * 7);
  const double mean_minutes = static_cast<double>(seconds) / static_cast<double>(answered) / 60.0;
  EXPECT_GE(mean_minutes, 2.0);
  EXPECT_LE(mean_minutes, 3.0);
}

}  // namespace
}  // namespace traffic_test
