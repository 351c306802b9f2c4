// Call statistics: counting by type, duration texts, captions, 64-bit totals.
#include <gtest/gtest.h>

#include <string>

#include "common/day_files.h"
#include "common/fake_view.h"
#include "processing/statistics.h"
#include "processing/tariff_core.h"

using namespace test_files;

namespace statistics_test {
namespace {

// Sets only the type and the duration; the other fields keep the defaults of Record_Fields. The
// record carries no line end, so a caller that joins several into a day file adds "\r\n" itself.
std::string Call(const char* type, const char* duration) {
  Record_Fields f;
  f.Type = type;
  f.Talk_Dur = duration;
  return Make_Record(f);
}

TEST(Statistics, Sec_To_Dur_And_Two_Digits) {
  // 8639999 is 99 * 86400 + 23 * 3600 + 59 * 60 + 59, the longest duration with two-digit days;
  // the 12345-day row checks that the day part grows beyond that instead of being cut.
  const struct {
    int64_t seconds;
    const char* text;
  } durations[] = {{0, "0:00:00:00"},
                   {65, "0:00:01:05"},
                   {3600, "0:01:00:00"},
                   {86400, "1:00:00:00"},
                   {8639999, "99:23:59:59"},
                   {86400LL * 12345 + 59, "12345:00:00:59"},
                   // A sign in a duration's part makes a negative total: one minus, proper parts.
                   {-1, "-0:00:00:01"},
                   {-90061, "-1:01:01:01"},
                   {-936061, "-10:20:01:01"}};
  for (const auto& d : durations) EXPECT_EQ(Sec_To_Dur(d.seconds), d.text) << d.seconds;

  // Values above 99 are held at 99, so the text stays two characters wide.
  const struct {
    int value;
    const char* text;
  } digits[] = {{0, "00"}, {7, "07"}, {42, "42"}, {98, "98"}, {99, "99"}, {150, "99"}, {255, "99"}};
  for (const auto& d : digits) EXPECT_EQ(Two_Digits(d.value), d.text) << d.value;
}

// A record whose duration is "-0:00:00:01" in its parts ("00:00:00:-1") counts -1 s;
// the captions show the minus once, not "0:00:00:99".
TEST(Statistics, Negative_Durations_Show_One_Minus) {
  Stat_Counters s;
  ASSERT_EQ(Call_Tally(s, Call("вн", "00:00:00:-1")), Tally_Result::Counted);
  // The totals add up with their signs: -1 - 86400 = -86401 s, shown as one day and one second
  // behind a single minus.
  ASSERT_EQ(Call_Tally(s, Call("вн", "-1:00:00:00")), Tally_Result::Counted);
  const Stat_Captions c = Stat_Texts(s);
  EXPECT_EQ(c[L_Inner_T], "-1:00:00:01");
  EXPECT_EQ(c[L_Str_Find_T], "-1:00:00:01");
}

TEST(Statistics, Call_Tally_Results) {
  Stat_Counters s;
  EXPECT_EQ(Call_Tally(s, Call("вх", "00:00:01:05")), Tally_Result::Counted);
  EXPECT_EQ(Call_Tally(s, Call("ис", "00:01:00:00")), Tally_Result::Counted);
  EXPECT_EQ(Call_Tally(s, Call("xx", "00:00:01:00")), Tally_Result::Not_Counted);
  // The type is matched by case: "вн" is a known type, "ВН" is not.
  EXPECT_EQ(Call_Tally(s, Call("ВН", "00:00:01:00")), Tally_Result::Not_Counted);
  // An unreadable duration still counts the call but adds no seconds, hence Outer_Count 1 beside
  // Outer_Time 0 below.
  EXPECT_EQ(Call_Tally(s, Call("тр", "0a:00:00:00")), Tally_Result::Counted_Without_Duration);
  EXPECT_EQ(Call_Tally(s, ""), Tally_Result::Not_Counted);
  EXPECT_EQ(s.In_Count, 1);
  EXPECT_EQ(s.In_Time, 65);
  EXPECT_EQ(s.Out_Count, 1);
  EXPECT_EQ(s.Out_Time, 3600);
  EXPECT_EQ(s.Outer_Count, 1);
  EXPECT_EQ(s.Outer_Time, 0);
  EXPECT_EQ(s.Inner_Count, 0);
  EXPECT_EQ(s.Files_Read + s.Lines_Read, 0);
}

TEST(Statistics, Captions_Of_Four_Calls) {
  Temp_Dir dir;
  Fake_View view;
  Tariff_Core core(view);
  core.Set_Tariff_Dir(dir.Prefix());
  core.Stat_Reset();
  const Stat_Captions zero = view.Last_Stats();
  // Both loops rely on the caption indexes being contiguous: first the counts, then the times.
  for (int i = L_File_Count; i <= L_Outer; ++i) EXPECT_EQ(zero[i], "0") << i;
  for (int i = L_Str_Find_T; i <= L_Outer_T; ++i) EXPECT_EQ(zero[i], "0:00:00:00") << i;

  std::string day;
  // 30 + 40 + 50 = 120 s, so the internal total has to carry into minutes: "0:00:02:00".
  for (const char* d : {"00:00:00:30", "00:00:00:40", "00:00:00:50"}) day += Call("вн", d) + "\r\n";
  // The last record has no line end and must still be counted.
  day += Call("тр", "00:01:00:00");
  Write_Day(dir, 2024, 2, 1, day);
  core.Day_Load("20240201");
  core.Stat_Show();
  const Stat_Captions c = view.Last_Stats();
  EXPECT_EQ(c[L_Inner], "3");
  EXPECT_EQ(c[L_Inner_T], "0:00:02:00");
  EXPECT_EQ(c[L_Outer], "1");
  EXPECT_EQ(c[L_Outer_T], "0:01:00:00");
  EXPECT_EQ(c[L_Str_Find], "4");
  EXPECT_EQ(c[L_Str_Find_T], "0:01:02:00");
  EXPECT_EQ(c[L_In], "0");
  EXPECT_EQ(c[L_In_T], "0:00:00:00");
  EXPECT_EQ(c[L_File_Count], "1");
  EXPECT_EQ(core.Stats().Found_Count, 4);
  // 120 s internal plus 3600 s transit.
  EXPECT_EQ(core.Stats().Found_Time, 3720);

  core.Stat_Reset();
  EXPECT_EQ(core.Stats().Inner_Count, 0);
  // The reset also shows the cleared captions; without that the view would still hold those of the
  // four calls.
  EXPECT_EQ(view.Last_Stats(), zero);
}

// Time totals are 64-bit: sums of seconds pass 2^31 in a busy year.
TEST(Statistics, Time_Totals_Do_Not_Overflow) {
  Stat_Counters s;
  const std::string longest = Call("тр", "99:23:59:59");
  for (int i = 0; i < 300; ++i) Call_Tally(s, longest);
  // 300 * 8639999 = 2591999700 s, above 2^31 = 2147483648. That is 30000 days less 300 s, hence
  // "29999:23:55:00".
  EXPECT_EQ(s.Outer_Time, 300LL * 8639999);
  EXPECT_GT(s.Outer_Time, 1LL << 31);
  const Stat_Captions c = Stat_Texts(s);
  EXPECT_EQ(c[L_Outer_T], "29999:23:55:00");
  EXPECT_EQ(c[L_Str_Find_T], "29999:23:55:00");

  s.Inner_Time = s.In_Time = s.Out_Time = 3LL << 31;
  s.Outer_Time = 0;
  // Beyond a signed 32-bit integer, so the counts need 64 bits as well.
  s.Inner_Count = 3'000'000'000LL;
  const Stat_Captions d = Stat_Texts(s);
  // Stat_Texts stores the sum of the four type totals in Found_Time, so this holds only after the
  // call above: 3 * (3 * 2^31) + 0.
  EXPECT_EQ(s.Found_Time, 9LL << 31);
  EXPECT_EQ(d[L_Str_Find_T], Sec_To_Dur(9LL << 31));
  // 9 * 2^31 = 19327352832 s, which is 223696 days and 18432 s, or 5:07:12.
  EXPECT_EQ(Sec_To_Dur(9LL << 31), "223696:05:07:12");
  EXPECT_EQ(d[L_Inner], "3000000000");
}

}  // namespace
}  // namespace statistics_test
