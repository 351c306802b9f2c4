// Traffic load: the hour split of calls, the busy hour, the daily rows, the peak of
// simultaneous calls, Erlang B and the records left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/day_files.h"
#include "data/date_time.h"
#include "data/record_store.h"
#include "processing/traffic.h"

using namespace test_files;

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
  return Traffic_Compute(table.Slots, Traffic_Period_Of(first, first + days - 1));
}

// Erlangs of one hour from occupied seconds over a number of days.
double E(double seconds, int days = 1) { return seconds / (3600.0 * days); }

// A moment in seconds since 30.12.1899 00:00.
int64_t At(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<int64_t>(Encode_Date(year, month, day)) * 86400 + hour * 3600 + minute * 60 + second;
}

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
    const Traffic_Result t = Compute({c.call});
    std::array<double, 24> expected{};
    if (std::string(c.name) == "a day and a quarter") {
      expected.fill(3600);
      expected[6] += 900;
    }
    for (auto [hour, seconds] : c.hours) expected[hour] = seconds;
    for (int h = 0; h < 24; ++h) {
      EXPECT_DOUBLE_EQ(t.Hour_Erlangs[h][Tt_Internal], E(expected[h])) << c.name << " hour " << h;
      EXPECT_DOUBLE_EQ(t.Hour_Total_Erlangs[h], E(expected[h])) << c.name << " hour " << h;
      EXPECT_EQ(t.Hour_Total_Calls[h], h == c.start_hour ? 1 : 0) << c.name << " hour " << h;
    }
    EXPECT_EQ(t.Left_Out, 0) << c.name;
  }
}

TEST(Traffic, Types_Days_Averaging_And_Daily_Rows) {
  // Two days; the other type counts in the totals; a call past midnight of the last
  // day and a call dated outside the period still count in the hours.
  const Traffic_Result t = Compute({{"вн", "01.02.2024", "10:00:00", "00:01:00:00"},
                                    {"ис", "01.02.2024", "10:00:00", "00:00:30:00"},
                                    {"вх", "02.02.2024", "10:30:00", "00:00:30:00"},
                                    {"тр", "02.02.2024", "10:00:00", "00:00:06:00"},
                                    {"xx", "02.02.2024", "10:00:00", "00:00:12:00"},
                                    {"вн", "02.02.2024", "23:30:00", "00:01:00:00"},
                                    {"вн", "15.03.2024", "10:00:00", "00:00:36:00"}},
                                   2);
  EXPECT_EQ(t.Period.Days, 2);
  EXPECT_DOUBLE_EQ(t.Hour_Erlangs[10][Tt_Internal], E(3600 + 2160, 2));
  EXPECT_DOUBLE_EQ(t.Hour_Erlangs[10][Tt_Outgoing], E(1800, 2));
  EXPECT_DOUBLE_EQ(t.Hour_Erlangs[10][Tt_Incoming], E(1800, 2));
  EXPECT_DOUBLE_EQ(t.Hour_Erlangs[10][Tt_Transit], E(360, 2));
  EXPECT_DOUBLE_EQ(t.Hour_Erlangs[10][Tt_Other], E(720, 2));
  EXPECT_DOUBLE_EQ(t.Hour_Total_Erlangs[10], E(3600 + 2160 + 1800 + 1800 + 360 + 720, 2));
  EXPECT_EQ(t.Hour_Calls[10][Tt_Internal], 2);
  EXPECT_EQ(t.Hour_Calls[10][Tt_Other], 1);
  EXPECT_EQ(t.Hour_Total_Calls[10], 6);
  EXPECT_DOUBLE_EQ(t.Hour_Erlangs[23][Tt_Internal], E(1800, 2));
  EXPECT_DOUBLE_EQ(t.Hour_Erlangs[0][Tt_Internal], E(1800, 2));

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
  } cases[] = {
      {"quarter past", {{"вн", "01.02.2024", "10:15:00", "00:01:00:00"}}, 10 * 60 + 15, 3600},
      {"between quarters", {{"вн", "01.02.2024", "10:20:00", "00:01:00:00"}}, 10 * 60 + 15, 3300},
      {"past midnight", {{"вн", "01.02.2024", "23:30:00", "00:01:00:00"}}, 23 * 60 + 30, 3600},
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
    const Traffic_Result t = Compute(c.calls);
    EXPECT_EQ(t.Busy_Start, c.start) << c.name;
    EXPECT_DOUBLE_EQ(t.Busy_Erlangs, E(c.seconds)) << c.name;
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
  t = Compute({{"вн", "01.02.2024", "23:59:00", "00:00:02:00"}, {"вн", "02.02.2024", "00:00:30", "00:00:00:10"}});
  EXPECT_EQ(t.Peak_Calls, 2);
  EXPECT_EQ(*t.Peak_At, At(2024, 2, 2, 0, 0, 30));

  // Calls dated outside the period, one of them running into it; a period of one day
  // and one so long beside the few records that every moment is sorted.
  const std::vector<Call> outside{
      {"вн", "10.01.2024", "10:00:00", "00:01:00:00"}, {"вн", "10.01.2024", "10:20:00", "00:01:00:00"},
      {"вн", "01.02.2024", "00:00:30", "00:00:00:10"}, {"вн", "31.01.2024", "23:59:00", "00:00:02:00"},
      {"вн", "10.01.2024", "10:10:00", "00:01:00:00"}, {"вн", "01.02.2024", "12:00:00", "00:00:10:00"},
      {"вн", "01.02.2024", "12:05:00", "00:00:10:00"}};
  for (int days : {1, 400}) {
    t = Compute(outside, days);
    EXPECT_EQ(t.Peak_Calls, 3) << days;
    ASSERT_TRUE(t.Peak_At);
    EXPECT_EQ(*t.Peak_At, At(2024, 1, 10, 10, 20, 0)) << days;
    std::vector<Call> later = outside;
    later.erase(later.begin(), later.begin() + 2);
    t = Compute(later, days);
    EXPECT_EQ(t.Peak_Calls, 2) << days;
    EXPECT_EQ(*t.Peak_At, At(2024, 2, 1, 0, 0, 30)) << days;
  }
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
                                    {"вн", "29.02.2024", "10:00:00", "00:00:10:00"}});
  EXPECT_EQ(t.Records, 10);
  EXPECT_EQ(t.Left_Out, 7);
  EXPECT_EQ(t.Hour_Total_Calls[10], 3);
  EXPECT_DOUBLE_EQ(t.Hour_Total_Erlangs[10], E(600 + 300 + 600));

  // A record cut short before its talk fields.
  Table short_table({std::string(50, 'x'), ""});
  const Traffic_Result s = Traffic_Compute(short_table.Slots, Traffic_Period{});
  EXPECT_EQ(s.Left_Out, 2);
}

TEST(Traffic, Empty_Table) {
  const double first = Encode_Date(2024, 2, 1);
  const Traffic_Result t = Traffic_Compute({}, Traffic_Period_Of(first, first + 2));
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

TEST(Traffic, Period_Days_As_The_Job_Walks_Them) {
  const double d1 = Encode_Date(2024, 2, 1);
  const struct {
    double start, end;
    int days;
  } cases[] = {
      {d1, d1, 1}, {d1, d1 + 29, 30}, {d1 + 0.5, d1 + 2 + 0.25, 2}, {d1 + 0.5, d1 + 2 + 0.75, 3}, {d1 + 3, d1, 1}};
  for (const auto& c : cases) {
    const Traffic_Period p = Traffic_Period_Of(c.start, c.end);
    EXPECT_EQ(p.First_Day, static_cast<int64_t>(d1) + (c.start >= d1 + 3 ? 3 : 0));
    EXPECT_EQ(p.Days, c.days) << c.start << " " << c.end;
  }
}

}  // namespace
