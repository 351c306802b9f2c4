// The suspicious calls: the days' vocabulary, the rules file's faults with their
// lines, and a hand-made fixture per rule kind with its findings written out (a band
// over midnight, a burst of exactly the allowed calls, a spike refused over 6 days).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/day_files.h"
#include "data/alert_rules.h"
#include "data/date_time.h"
#include "data/day_set.h"
#include "data/record_store.h"
#include "data/tariff_plan.h"
#include "processing/alerts.h"

using namespace test_files;

namespace alerts_test {
namespace {

// An outgoing call of `from` to `to` on day `date` ("dd.mm.yyyy") at `time`, lasting `seconds`.
std::string Out(const std::string& from, const std::string& to, const std::string& date, const std::string& time,
                int seconds, const std::string& type = "ис") {
  // The fields not set here keep the defaults of Record_Fields; among them Line_Out stays "АК123",
  // which the last test expects as the subscriber of a call whose list number is blank.
  Record_Fields f;
  f.Type = type;
  f.List_Out = from;
  f.List_In = to;
  // Dial and talk moments are made equal, here and on the next line, so a finding's day and time
  // do not depend on which of the two is read.
  f.Dial_Date = f.Talk_Date = date;
  f.Dial_Time = f.Talk_Time = time;
  char duration[64];
  // The duration is written as dd:hh:mm:ss, so every unit but the days wraps: 6001 seconds become
  // "00:01:40:01" and 9000 become "00:02:30:00".
  std::snprintf(duration, sizeof duration, "%02d:%02d:%02d:%02d", seconds / 86400, seconds / 3600 % 24,
                seconds / 60 % 60, seconds % 60);
  f.Talk_Dur = duration;
  return Make_Record(f);
}

std::vector<Alert_Rule> Rules(const std::string& rows) {
  Rules_Read read = Parse_Alert_Rules("Имя;Вид;Ячейки\n" + rows);
  EXPECT_TRUE(read.Errors.empty()) << (read.Errors.empty() ? "" : read.Errors[0].Reason);
  return read.Rules.value_or(std::vector<Alert_Rule>{});
}

// The findings of the records over the days first..last (days of February 2024).
Alerts_Result Look(const std::vector<Alert_Rule>& rules, const std::vector<std::string>& records, int first = 1,
                   int last = 1, const Tariff_Plan* plan = nullptr) {
  // The tally is given whole day numbers, both ends included: the default 1, 1 is the single day 1
  // February 2024, and 1, 7 is a week.
  Alerts_Tally tally(rules, plan, static_cast<int64_t>(Encode_Date(2024, 2, first)),
                     static_cast<int64_t>(Encode_Date(2024, 2, last)));
  // The order of feeding matters to the expectations: a record's index in this vector is the
  // number that Found prints for it.
  for (const std::string& r : records) tally.Add(r);
  return tally.Finish(nullptr);
}

// Each finding as "subscriber calls seconds: record record ...", in order.
std::vector<std::string> Found(const Alerts_Result& result) {
  std::vector<std::string> found;
  for (const Alert_Finding& f : result.Findings) {
    std::string s = f.Subscriber + ' ' + std::to_string(f.Calls) + ' ' + std::to_string(f.Seconds) + ':';
    // Volume and spike findings carry no calls behind them in these tests, so their text ends at
    // the colon, as in "2002 2 6001:".
    for (const Alert_Call& c : f.Behind) s += ' ' + std::to_string(c.Record);
    found.push_back(s);
  }
  return found;
}

using Strings = std::vector<std::string>;

TEST(Alert_Days, Vocabulary) {
  // Bit 0 of the weekdays is Monday and bit 6 Sunday. So 0x1F is Monday to Friday; "пт-пн" runs
  // over the week's end and gives 0x71, bits 4, 5, 6 and 0; "ПН, Сб вс" mixes cases and separators
  // and gives 0x61, bits 0, 5 and 6. The words for working days and days off set no bits but a
  // flag of their own, and can stand beside weekdays.
  const struct {
    const char* text;
    uint8_t weekdays;
    bool working, off;
  } cases[] = {
      {"пн-пт", 0x1F, false, false},     {"пт-пн", 0x71, false, false}, {"ПН, Сб вс", 0x61, false, false},
      {"рабочие", 0, true, false},       {"выходные", 0, false, true},  {"", 0x7F, false, false},
      {"ср,рабочие", 0x04, true, false},
  };
  for (const auto& c : cases) {
    const Day_Set::Parsed parsed = Day_Set::Parse(W(c.text));
    // ASSERT, because the lines below dereference the set.
    ASSERT_TRUE(parsed.Set) << c.text;
    EXPECT_EQ(parsed.Set->Weekdays, c.weekdays) << c.text;
    EXPECT_EQ(parsed.Set->Working_Days, c.working) << c.text;
    EXPECT_EQ(parsed.Set->Days_Off, c.off) << c.text;
  }
  // Refused whole, with no set returned: a range without its end, a full weekday name, a Latin
  // abbreviation, a range of three ends and a control byte.
  for (const char* bad : {"пн-", "понедельник", "mo", "пн-пт-ср", "\x01"})
    EXPECT_FALSE(Day_Set::Parse(W(bad)).Set) << bad;
  // This set has no weekday bits, so a day can get in only through the days-off flag: Saturday (5)
  // passed with true does, Wednesday (2) passed with false does not.
  const Day_Set off = *Day_Set::Parse(W("выходные")).Set;
  EXPECT_TRUE(off.Admits(5, true));
  EXPECT_FALSE(off.Admits(2, false));
  // 1 February 2024 was a Thursday, 3 February a Saturday.
  EXPECT_EQ(Weekday_Of(static_cast<int64_t>(Encode_Date(2024, 2, 1))), 3);
  EXPECT_EQ(Weekday_Of(static_cast<int64_t>(Encode_Date(2024, 2, 3))), 5);
}

TEST(Alert_Rules, Every_Kind_Read) {
  const std::vector<Alert_Rule> rules = Rules(
      "# a comment\r\nНочь;time;8, 810;22:00-07:00;пн-пт\r\nДолгий;long;;90\r\nСерия;burst;8;5;10\r\n"
      "Рубли;volume;500,50;руб\r\nМинуты;volume;120;мин\r\nВсплеск;spike;2,5;30\r\n");
  ASSERT_EQ(rules.size(), 6u);
  EXPECT_EQ(rules[0].Kind, Alert_Kind::Time);
  EXPECT_EQ(rules[0].Prefixes, (Strings{"8", "810"}));
  // Band ends are seconds from midnight. A start greater than the end, 79200 against 25200 here,
  // is how a band over midnight is kept.
  EXPECT_EQ(rules[0].Band_From, 22 * 3600);
  EXPECT_EQ(rules[0].Band_To, 7 * 3600);
  EXPECT_EQ(rules[0].Days.Weekdays, 0x1F);
  EXPECT_EQ(rules[0].Line, 3);
  EXPECT_TRUE(rules[1].Prefixes.empty());
  // Minutes of the file are kept as seconds: 90 become 5400, and the burst's window of 10 becomes
  // 600.
  EXPECT_EQ(rules[1].Seconds, 90 * 60);
  EXPECT_EQ(rules[2].Calls, 5);
  EXPECT_EQ(rules[2].Seconds, 600);
  EXPECT_TRUE(rules[3].In_Rubles);
  // The unit decides what Limit holds: kopecks for rubles (500,50 gives 50050) and seconds for
  // minutes (120 gives 7200). In_Rubles must be looked at before Limit is compared with anything.
  EXPECT_EQ(rules[3].Limit, 50050);
  EXPECT_EQ(rules[4].Limit, 120 * 60);
  // The factor is a whole number of ten-thousandths, so 2,5 is 25000.
  EXPECT_EQ(rules[5].Times, 25000);
  EXPECT_EQ(rules[5].Seconds, 30 * 60);
}

TEST(Alert_Rules, Faults_By_Line) {
  const struct {
    std::string text;  // after the header
    long line;
    const char* reason;  // a part of the first fault (UTF-8)
  } cases[] = {
      {"", 0, "нет ни одного правила"},
      {"# only a comment\n", 0, "нет ни одного правила"},
      {"А;night;8;1\n", 2, "вид правила \"night\""},
      {"А;time;8;22:00-07:00\n", 2, "не хватает ячеек: их 4, а нужно 5"},
      {"А;long;;60;x\n", 2, "лишняя ячейка 5"},
      {";long;;60\n", 2, "имя правила: пусто"},
      {"А;long;8a;60\n", 2, "префиксы \"8a\""},
      {"А;long;;0\n", 2, "должно быть не меньше 1"},
      {"А;long;;сто\n", 2, "не целое число минут"},
      {"А;long;;99999999\n", 2, "больше года"},
      {"А;time;;22-07;пн\n", 2, "время \"22-07\""},
      {"А;time;;24:00-07:00;пн\n", 2, "время"},
      {"А;time;;22:00-07:60;пн\n", 2, "время"},
      {"А;time;;22:00-07:00;пон\n", 2, "дни \"пон\""},
      {"А;burst;;0;10\n", 2, "звонков \"0\""},
      {"А;volume;100;час\n", 2, "единица \"час\""},
      {"А;volume;-5;руб\n", 2, "отрицательное"},
      {"А;spike;0,5;10\n", 2, "не меньше 1"},
      {"А;long;;60\r\nА;long;;90\r\n", 3, "повторяется имя правила \"А\": оно уже есть в строке 2"},
      {"А;long;;60\rБ;long;;x\r", 3, "не целое"},
      {"\x01\x7f;long;;x\n", 2, "не целое"},
      {"А;long;;60\n\xff\xfe\n", 3, ""},
  };
  for (const auto& c : cases) {
    const Rules_Read read = Parse_Alert_Rules("Имя;Вид\n" + c.text);
    // One faulty row leaves no rules at all, even when a good row stands before it, as in the
    // repeated name's case.
    EXPECT_FALSE(read.Rules) << c.text;
    ASSERT_FALSE(read.Errors.empty()) << c.text;
    EXPECT_EQ(read.Errors[0].Line, c.line) << c.text;
    // The rules text goes in as UTF-8 but the reasons come out in Windows-1251, so the expected
    // part is converted before the search.
    EXPECT_NE(read.Errors[0].Reason.find(W(c.reason)), std::string::npos) << c.text << ": " << read.Errors[0].Reason;
  }
  // Control bytes of a name are written as \xNN in the reasons.
  const Rules_Read read = Parse_Alert_Rules("h\nА\x01;long;;60\nА\x01;long;;60\n");
  ASSERT_EQ(read.Errors.size(), 1u);
  EXPECT_NE(read.Errors[0].Reason.find("\\x01"), std::string::npos);
}

TEST(Alert_Rules, Files_That_Cannot_Be_Read) {
  Temp_Dir dir;
  // Failure is for a file that could not be read, apart from Errors, which are faults in the text
  // of one that was.
  EXPECT_TRUE(Read_Alert_Rules(dir.File("missing.csv")).Failure);
  EXPECT_TRUE(Read_Alert_Rules(dir.Path().string()).Failure);  // a folder in its place
  const std::string name = dir.File("Правила.csv");
  Write_File(name, "Имя;Вид\nА;long;;60\n");
  const Rules_Read read = Read_Alert_Rules(name);
  ASSERT_TRUE(read.Rules);
  EXPECT_EQ(read.Rules->size(), 1u);
}

TEST(Alert_Engine, Time_Band_Over_Midnight) {
  // A band includes its start and excludes its end: 22:00:00 is in, 07:00:00 is out. Equal ends,
  // 00:00-00:00, cover the whole day.
  const std::vector<Alert_Rule> rules = Rules("Ночь;time;8;22:00-07:00;\nВыходные;time;;00:00-00:00;выходные\n");
  const Alerts_Result r = Look(rules,
                               {
                                   Out("2001", "8495", "01.02.2024", "21:59:59", 60),        // 0: before the band
                                   Out("2002", "8495", "01.02.2024", "22:00:00", 60),        // 1: at its start
                                   Out("2003", "8495", "02.02.2024", "06:59:59", 60),        // 2: the night after
                                   Out("2004", "8495", "02.02.2024", "07:00:00", 60),        // 3: at its end
                                   Out("2005", "7495", "01.02.2024", "23:00:00", 60),        // 4: another prefix
                                   Out("2006", "8495", "01.02.2024", "23:00:00", 60, "вх"),  // 5: incoming
                                   Out("2007", "7000", "03.02.2024", "12:00:00", 60),        // 6: a Saturday
                                   Out("2008", "8000", "03.02.2024", "23:30:00", 60),        // 7: both
                               },
                               1, 3);
  // Findings stand rule by rule in the file's order, so call 7, which both rules catch, appears
  // twice: last of the night rule's three and last of the days-off rule's two.
  EXPECT_EQ(Found(r), (Strings{"2002 1 60: 1", "2003 1 60: 2", "2008 1 60: 7", "2007 1 60: 6", "2008 1 60: 7"}));
  EXPECT_EQ(r.Counts, (std::vector<int64_t>{3, 2}));
  // Eight records were fed; the incoming one is not counted, while those that no rule caught are.
  EXPECT_EQ(r.Calls, 7);
}

TEST(Alert_Engine, Long_Calls) {
  const std::vector<Alert_Rule> rules = Rules("Час;long;;60\nМеждународный;long;810;30\n");
  const Alerts_Result r = Look(rules, {
                                          Out("2001", "8495", "01.02.2024", "10:00:00", 3600),  // exactly an hour
                                          Out("2002", "8495", "01.02.2024", "10:00:00", 3601),
                                          Out("2003", "8495", "01.02.2024", "10:00:00", 2000),  // not to 810
                                          Out("2004", "81049", "01.02.2024", "10:00:00", 1801),
                                          Out("2005", "81049", "xx.02.2024", "10:00:00", 1801),  // undated
                                      });
  // A call must last longer than the limit: 3600 seconds are not a finding, 3601 are. The length
  // rule needs no date, so the undated call is still found, ahead of the dated one, and is counted
  // in Undated as well.
  EXPECT_EQ(Found(r), (Strings{"2002 1 3601: 1", "2005 1 1801: 4", "2004 1 1801: 3"}));
  EXPECT_EQ(r.Undated, 1);
}

TEST(Alert_Engine, Burst_Of_Exactly_The_Allowed_Calls_Is_None) {
  // Up to 3 calls in 10 minutes are allowed, so a finding takes 4 of them less than 600 seconds
  // apart from first to last. 10:00:00 to 10:10:00 is exactly 600 and falls outside; 11:00:00 to
  // 11:09:59 is 599 and falls inside.
  const std::vector<Alert_Rule> rules = Rules("Серия;burst;8;3;10\n");
  // 2001: three calls within ten minutes (allowed) and a fourth at 10:00 after the
  // first (outside its window). 2002: four within 9:59, fed out of order, and one to
  // another prefix.
  const Alerts_Result r = Look(rules, {
                                          Out("2001", "8001", "01.02.2024", "10:00:00", 10),
                                          Out("2001", "8002", "01.02.2024", "10:05:00", 10),
                                          Out("2001", "8003", "01.02.2024", "10:09:59", 10),
                                          Out("2001", "8004", "01.02.2024", "10:10:00", 10),
                                          Out("2002", "8001", "01.02.2024", "11:09:59", 20),
                                          Out("2002", "8002", "01.02.2024", "11:00:00", 20),
                                          Out("2002", "7000", "01.02.2024", "11:01:00", 20),
                                          Out("2002", "8003", "01.02.2024", "11:05:00", 20),
                                          Out("2002", "8004", "01.02.2024", "11:06:00", 20),
                                      });
  // The calls behind the burst are in order of time, not of feeding: record 4 came first but is
  // the latest. Record 6 goes to another prefix and adds nothing to the 4 calls and 80 seconds.
  ASSERT_EQ(Found(r), (Strings{"2002 4 80: 5 7 8 4"}));
  const Alert_Finding& f = r.Findings[0];
  EXPECT_EQ(f.Behind[0].Number, "8002");
  EXPECT_EQ(f.Behind[0].Time, 11 * 3600);
  EXPECT_EQ(f.Day, static_cast<int64_t>(Encode_Date(2024, 2, 1)));
}

TEST(Alert_Engine, Volume_In_Minutes_And_Rubles) {
  // Numbers starting with 8 cost 2,00 a minute, billed in steps of 60 seconds; 7001 matches no
  // rate.
  Plan_Read plan = Parse_Tariff_Plan("p;n;price;step;free;fee\n8;Межгород;2,00;60;0;0\n");
  ASSERT_TRUE(plan.Plan);
  const std::vector<Alert_Rule> rules = Rules("Минуты;volume;100;мин\nРубли;volume;150;руб\n");
  const std::vector<std::string> records = {
      Out("2001", "8001", "01.02.2024", "10:00:00", 6000),  // 100 minutes: not above
      Out("2002", "8001", "01.02.2024", "10:00:00", 3000),  // 50 + 50 minutes and a second
      Out("2002", "8001", "01.02.2024", "12:00:00", 3001),  // 51 minutes billed: 102,00
      Out("2002", "7001", "02.02.2024", "12:00:00", 9000),  // another day, no rate
  };
  const Alerts_Result no_plan = Look(rules, records, 1, 2);
  // The minutes rule adds up talked seconds by subscriber and day, without the billing's rounding:
  // 3000 + 3001 = 6001 is above 6000, while 2001's 6000 is not.
  EXPECT_EQ(Found(no_plan), (Strings{"2002 2 6001:", "2002 1 9000:"}));
  EXPECT_EQ(no_plan.Counts, (std::vector<int64_t>{2, 0}));
  // A rubles rule without a plan is marked as not checked, which tells its count of 0 from a real
  // absence of findings.
  EXPECT_EQ(no_plan.Not_Checked, (std::vector<bool>{false, true}));
  // 2001's 6000 s cost 200,00 rubles: above 150.
  const Alerts_Result priced = Look(rules, records, 1, 2, &*plan.Plan);
  // The rubles rule now finds 2001 with 200,00 and 2002 with 100,00 + 102,00. Its findings follow
  // the two of the minutes rule, so index 2 is 2001's.
  EXPECT_EQ(priced.Counts, (std::vector<int64_t>{2, 2}));
  EXPECT_EQ(priced.Findings[2].Kopecks, 20000);
}

TEST(Alert_Engine, Spike_Over_Seven_Days_Not_Six) {
  const std::vector<Alert_Rule> rules = Rules("Всплеск;spike;5;30\n");
  std::vector<std::string> records;
  // 2001 talks 10 minutes a day and 100 on the 7th (above 5 x 10); 2002 a minute on
  // the 1st and 20 on the 7th (above 5 x 1/6, but under 30 minutes).
  for (int day = 1; day <= 6; ++day)
    records.push_back(Out("2001", "7000", "0" + std::to_string(day) + ".02.2024", "10:00:00", 600));
  records.push_back(Out("2001", "7000", "07.02.2024", "10:00:00", 6000));
  records.push_back(Out("2002", "7000", "01.02.2024", "10:00:00", 60));
  records.push_back(Out("2002", "7000", "07.02.2024", "10:00:00", 1200));
  const Alerts_Result week = Look(rules, records, 1, 7);
  // The mean is 6 x 600 / 6 = 600 seconds, and 6000 is above 5 x 600. For 2002 the mean is 60 / 6
  // = 10, days without calls included; 1200 is above 50 but below the rule's floor of 1800.
  ASSERT_EQ(Found(week), (Strings{"2001 1 6000:"}));
  EXPECT_EQ(week.Findings[0].Mean_Seconds, 600);
  EXPECT_EQ(week.Findings[0].Day, static_cast<int64_t>(Encode_Date(2024, 2, 7)));
  // Exactly 5 x the mean is not above it.
  records[6] = Out("2001", "7000", "07.02.2024", "10:00:00", 3000);
  EXPECT_TRUE(Look(rules, records, 1, 7).Findings.empty());
  // The 2nd to the 7th are six days, too few for a spike rule. Not_Checked is what shows this,
  // since an empty list of findings alone would look the same as a quiet week.
  const Alerts_Result six = Look(rules, records, 2, 7);
  EXPECT_TRUE(six.Findings.empty());
  EXPECT_EQ(six.Not_Checked, (std::vector<bool>{true}));
}

TEST(Alert_Engine, Stored_Records_Give_The_Same_Findings) {
  // The two calls are a minute apart, so the burst rule, which allows one in 5 minutes, would find
  // them if they were put down to one subscriber. The expected findings hold just the night rule's
  // two.
  const std::vector<Alert_Rule> rules = Rules("Ночь;time;;22:00-07:00;\nСерия;burst;;1;5\n");
  const std::vector<std::string> records = {Out("2001", "1", "01.02.2024", "23:00:00", 5),
                                            Out("", "2", "01.02.2024", "23:01:00", 5)};
  Call_List list;
  for (const std::string& r : records) Call_List_Add(list, r);
  std::vector<const Record_Slot*> slots;
  // The slots are pointers into the list, which therefore has to outlive the computation; their
  // order here gives the record numbers compared below.
  list.Walk_Own([&](const Record_Slot* s) { slots.push_back(s); });
  const int64_t day = static_cast<int64_t>(Encode_Date(2024, 2, 1));
  const Alerts_Result stored = Alerts_Compute(slots, rules, nullptr, day, day, nullptr);
  EXPECT_EQ(Found(stored), Found(Look(rules, records)));
  // A blank calling list number is its line's (АК123 in these records).
  EXPECT_EQ(Found(stored), (Strings{"2001 1 5: 0", W("АК123") + " 1 5: 1"}));
}

}  // namespace
}  // namespace alerts_test
