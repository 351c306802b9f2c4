// Call charges: hand-computed rating cases, the plan file's and the directory's faults
// with their lines, the totals by subscriber, direction and department, and the
// window's worker over the stored records.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/day_files.h"
#include "data/call_record.h"
#include "data/record_store.h"
#include "data/subscriber_directory.h"
#include "data/tariff_plan.h"
#include "processing/charges.h"
#include "processing/charges_job.h"
#include "sample_days.h"

using namespace test_files;

namespace charges_test {
namespace {

// Rates (UTF-8, as a spreadsheet saves them); the default rate comes last so that the
// plan without it is the same text without its last line.
const char* const Rates =
    "Префикс;Направление;Цена;Шаг;Бесплатно;Соединение\r\n"
    "8;Межгород;3,00;60;3;0,25\r\n"
    "8495;Москва;2.5;30;0;0,10\r\n"
    "89;Мобильные;1,3333;1;0;0\r\n"
    "70;Копейки;0,0150;1;0;0\r\n"
    "71;Полкопейки;0,005;60;0;0\r\n";
// As the sixth rate it takes direction index 5, and indices 0 to 4 mean the same rates with or
// without it, so the Rate numbers of the cases below hold for both plans.
const char* const Default_Rate = ";Город;0,50;60;5;0\r\n";

// Needs a text that parses, because the plan is taken straight out of the optional and EXPECT_TRUE
// alone does not end the function. The explicit std::move is needed since *read.Plan is a part of
// a local and would otherwise be copied on return.
Tariff_Plan Plan(bool with_default) {
  Plan_Read read = Parse_Tariff_Plan(std::string(Rates) + (with_default ? Default_Rate : ""));
  EXPECT_TRUE(read.Errors.empty());
  return std::move(*read.Plan);
}

// One call and what a tally holding that call alone must show. The strings are UTF-8, so expected
// texts that may hold Cyrillic go through W before they are compared with the tally's, which are
// in Windows-1251.
struct Rating_Case {
  const char* What;
  // Picks the plan with or without the empty prefix. Without it a number such as 5555555 fits no
  // rate and the call is counted as unrated.
  bool With_Default;
  const char* Type;
  // The subscriber's number, with outer blanks dropped. When it is empty the calling line stands
  // in, as \" ВК12\" becomes ВК12, and when both are empty the call is kept under a label.
  const char* List_Out;
  const char* Line_Out;
  const char* Called;
  const char* Duration;
  // Expected:
  const char* Subscriber;  // nullptr: not an outgoing call, nothing counted
  // The index follows the order of the lines in Rates, not the length of the prefixes: 8495 is 1
  // although it wins over 8, which is 0.
  int Rate;                // the direction's index, -1 no rate, -2 duration not converted
  // Seconds rounded up to whole steps, or 0 when the call stays within the free seconds. At step
  // 30 a call of 31 seconds is billed 60. The free seconds only decide whether a call is charged
  // and are not taken off: 6 seconds with 5 free and step 60 bill 60.
  int64_t Billed;
  // Rounded once, from the whole sum. At 2.5 rubles a minute and 0.10 a connection, 30 billed
  // seconds cost 250 * 30 / 60 + 10 = 135.
  int64_t Kopecks;
};

// Kopecks by hand: price * billed / 60 + connection, half up.
const Rating_Case Rating_Cases[] = {
    {"within the free seconds", true, "ис", "2000001", "АК001", "2345678", "00:00:00:05", "2000001", 5, 0, 0},
    {"one second past them: a whole step", true, "ис", "2000001", "АК001", "2345678", "00:00:00:06", "2000001", 5, 60,
     50},
    {"step 60, one second over a minute", true, "ис", "2000001", "", "2345678", "00:00:01:01", "2000001", 5, 120, 100},
    {"step 30, a whole step", true, "ис", "2000002", "", "84951234567", "00:00:00:30", "2000002", 1, 30, 135},
    {"step 30, one second more", true, "ис", "2000002", "", "84951234567", "00:00:00:31", "2000002", 1, 60, 260},
    {"connection fee, past the free seconds", true, "ис", "2000003", "", "83432000000", "00:00:00:04", "2000003", 0, 60,
     325},
    {"no connection fee within the free seconds", true, "ис", "2000003", "", "83432000000", "00:00:00:03", "2000003", 0,
     0, 0},
    {"step 1: 15.555 kopecks", true, "ис", "2000004", "", "89161234567", "00:00:00:07", "2000004", 2, 7, 16},
    {"step 1: 2.222 kopecks", true, "ис", "2000004", "", "89161234567", "00:00:00:01", "2000004", 2, 1, 2},
    {"half a kopeck through sixtieths rounds up", true, "ис", "2000005", "", "701", "00:00:00:20", "2000005", 3, 20, 1},
    {"just below half a kopeck", true, "ис", "2000005", "", "701", "00:00:00:19", "2000005", 3, 19, 0},
    {"exactly half a kopeck rounds up", true, "ис", "2000005", "", "712", "00:00:01:00", "2000005", 4, 60, 1},
    {"the longest prefix wins", true, "ис", "2000006", "", "84951111111", "00:00:01:00", "2000006", 1, 60, 260},
    {"a shorter prefix where the longer does not fit", true, "ис", "2000006", "", "84961111111", "00:00:01:00",
     "2000006", 0, 60, 325},
    {"the default rate", true, "ис", "2000007", "", "5555555", "00:00:02:00", "2000007", 5, 120, 100},
    {"no rate fits and no default", false, "ис", "2000008", "", "5555555", "00:00:02:00", "2000008", -1, 0, 0},
    {"an unconverted duration", true, "ис", "2000009", "", "84951234567", "00:00:xx:10", "2000009", -2, 0, 0},
    {"a negative duration is free", true, "ис", "2000009", "", "84951234567", "00:00:00:-5", "2000009", 1, 0, 0},
    {"an empty calling list: the calling line", true, "ис", "", " ВК12", "2345678", "00:00:01:00", "ВК12", 5, 60, 50},
    {"blanks around the numbers", true, "ис", " 123 ", "", " 8495", "00:00:00:30", "123", 1, 30, 135},
    {"no calling number at all: labelled", true, "ис", "", "", "2345678", "00:00:01:00", "(нет номера)", 5, 60, 50},
    {"a blank called number that no rate fits: labelled", false, "ис", "2000008", "", "", "00:00:02:00", "2000008", -1,
     0, 0},
    {"not outgoing", true, "вх", "2000010", "", "2345678", "00:00:01:00", nullptr, 0, 0, 0},
    {"an upper-case type", true, "ИС", "2000010", "", "2345678", "00:00:01:00", nullptr, 0, 0, 0},
};

// Each case gets a tally of its own, so every total of the result belongs to that one call and a
// wrong count cannot be hidden by another case.
TEST(Charges, Hand_Computed_Calls) {
  const Tariff_Plan with_default = Plan(true), without_default = Plan(false);
  for (const Rating_Case& c : Rating_Cases) {
    SCOPED_TRACE(c.What);
    Record_Fields f;
    f.Type = c.Type;
    f.List_Out = c.List_Out;
    f.Line_Out = c.Line_Out;
    f.List_In = c.Called;
    f.Talk_Dur = c.Duration;
    const Tariff_Plan& plan = c.With_Default ? with_default : without_default;
    Charges_Tally tally(plan);
    tally.Add(Make_Record(f));
    const Charges_Result r = tally.Finish(nullptr);
    // A call that is not outgoing leaves no subscriber behind, not even one with zero calls. The
    // type is matched exactly, so the upper-case form is left out as well.
    if (!c.Subscriber) {
      EXPECT_EQ(r.Calls, 0);
      EXPECT_TRUE(r.Subscribers.empty());
      continue;
    }
    ASSERT_EQ(r.Subscribers.size(), 1u);
    EXPECT_EQ(r.Subscribers[0].Number, W(c.Subscriber));
    EXPECT_EQ(r.Subscribers[0].Calls, 1);
    EXPECT_EQ(r.Subscribers[0].Kopecks, c.Kopecks);
    EXPECT_EQ(r.Kopecks, c.Kopecks);
    // An outgoing call falls into exactly one of three counts: unconverted, unrated or rated. The
    // duration 00:00:xx:10 counts as unconverted although 8495 has a rate, and its subscriber is
    // still listed with one call and no cost.
    EXPECT_EQ(r.Unconverted_Calls, c.Rate == -2 ? 1 : 0);
    EXPECT_EQ(r.Unrated_Calls, c.Rate == -1 ? 1 : 0);
    EXPECT_EQ(r.Rated_Calls, c.Rate >= 0 ? 1 : 0);
    if (c.Rate == -1) {
      ASSERT_EQ(r.Unrated.size(), 1u);
      // The called number is listed as it was dialled, and an empty one under the same label that
      // a missing calling number gets.
      EXPECT_EQ(r.Unrated[0].Number, *c.Called ? std::string(c.Called) : W("(нет номера)"));
      EXPECT_EQ(r.Unrated[0].Calls, 1);
    }
    // All directions are looked at, not just the expected one, so a call charged to a second
    // direction fails too. With Rate -1 or -2 no index matches and each direction must stay at
    // zero.
    for (size_t d = 0; d < r.Directions.size(); ++d) {
      const bool mine = static_cast<int>(d) == c.Rate;
      EXPECT_EQ(r.Directions[d].Calls, mine ? 1 : 0) << d;
      EXPECT_EQ(r.Directions[d].Billed_Seconds, mine ? c.Billed : 0) << d;
      EXPECT_EQ(r.Directions[d].Kopecks, mine ? c.Kopecks : 0) << d;
    }
    if (c.Rate >= 0) {
      // Free means that nothing was billed, not that the cost is zero. The 19-second call at 1.5
      // kopecks a minute costs 0.475, rounded to 0 kopecks, yet it bills 19 seconds and is not a
      // free call.
      EXPECT_EQ(r.Free_Calls, c.Billed == 0 ? 1 : 0);
    }
  }
}

// The largest call the plan allows stays exact in 64 bits.
TEST(Charges, Largest_Call_Is_Exact) {
  Tariff_Rate rate;
  // Amounts are held in ten-thousandths of a ruble, which is why the plan file allows four digits
  // after the point.
  rate.Price = Tariff_Max_Rubles * 10000;
  rate.Connection = Tariff_Max_Rubles * 10000;
  // A step that does not divide the duration, so rounding up goes past the largest 32-bit value:
  // 2,147,483,647 is 7 * 306,783,378 + 1 and becomes 2,147,483,653 billed seconds. The sum has to
  // be done in 64 bits from here on.
  rate.Step = 7;
  const int64_t seconds = INT32_MAX;
  const int64_t billed = (seconds + 6) / 7 * 7;
  // 1,000,000 rubles a minute: billed * 100,000,000 / 60 kopecks, half up, plus the fee.
  const int64_t expected = (billed * 100'000'000 + 30) / 60 + 100'000'000;
  // The outer parentheses keep the macro from taking the comma inside the braces as one between
  // its own arguments. The price in the plan's units, 10^10, times the billed seconds would be
  // about 2.1 * 10^19 and overflow int64_t, whereas in kopecks the product is about 2.1 * 10^17.
  EXPECT_EQ(Charge_Call(rate, seconds), (Call_Charge{billed, expected}));
}

struct Plan_Error_Case {
  const char* Text;  // after the header line
  // One entry for each error, so a line with two faults appears twice. In the last case the price
  // x and the step 0 give 2, 2, the repeated 9 gives 4 and the row of two cells gives 5.
  std::vector<long> Lines;
  // Looked for as a part of the reason, so the wording around it may change without touching the
  // case.
  const char* Reason;  // in the first error's reason (UTF-8)
};

TEST(Charges, Plan_File_Errors) {
  const Plan_Error_Case cases[] = {
      {"8;a;1;60;0;0\n8;b;2;60;0;0\n", {3}, "повторяется префикс \"8\": он уже есть в строке 2"},
      {";a;1;60;0;0\n\n;b;2;60;0;0\n", {4}, "повторяется пустой префикс"},
      {"8;a;1,5x;60;0;0\n", {2}, "цена за минуту \"1,5x\": не число"},
      {"8;a;1;0;0;0\n", {2}, "шаг \"0\": должно быть не меньше 1 секунды"},
      {"8;a;1;60;0\n", {2}, "не хватает ячеек: их 5"},
      {"8;a;1,23456;60;0;0\n", {2}, "цена за минуту \"1,23456\": больше 4 знаков после запятой"},
      {"8;a;1;60;0;0,00001\n", {2}, "плата за соединение \"0,00001\": больше 4 знаков"},
      {"8;a;-1;60;0;0\n", {2}, "отрицательная сумма"},
      {"8;a;1;60;-1;0\n", {2}, "бесплатные секунды \"-1\": не целое число секунд"},
      {"8;a;1;1.5;0;0\n", {2}, "шаг \"1.5\": не целое число секунд"},
      {"8-495;a;1;60;0;0\n", {2}, "префикс \"8-495\": только цифры"},
      {"8;a;;60;0;0\n", {2}, "цена за минуту: пусто"},
      {"8;a;1;60;0;0;;;;x\n", {2}, "лишняя ячейка 10"},
      {"8;\"a;1;60;0;0\n", {2}, "нет закрывающей кавычки"},
      {"# comment\n8;a;1;60;0;0\n9;\xC0\xE1;1;60;0;0\n", {4}, "не в кодировке UTF-8"},
      {"8;a;2000000;60;0;0\n", {2}, "больше 1 000 000 руб."},
      {"8;a;1;99999999999;0;0\n", {2}, "слишком большое число"},
      // Every faulty line is told, in the order of the lines.
      {"8;a;x;0;0;0\n9;b;1;60;0;0\n9;c;1;60;0;0\n1;d\n", {2, 2, 4, 5}, "цена за минуту \"x\""},
  };
  for (const Plan_Error_Case& c : cases) {
    SCOPED_TRACE(c.Text);
    const Plan_Read read = Parse_Tariff_Plan(std::string("prefix;name;price;step;free;fee\n") + c.Text);
    // One faulty line refuses the whole plan, so calls are not rated by the lines that happened to
    // be good.
    EXPECT_FALSE(read.Plan.has_value());
    std::vector<long> lines;
    for (const Sheet_Error& e : read.Errors) lines.push_back(e.Line);
    // Comparing the whole list catches a missing error, an extra one and a wrong order alike.
    EXPECT_EQ(lines, c.Lines);
    ASSERT_FALSE(read.Errors.empty());
    // Reasons come in Windows-1251, so the expected text is converted for the search and the
    // actual one is turned back to UTF-8 to be readable in the failure message.
    EXPECT_NE(read.Errors[0].Reason.find(W(c.Reason)), std::string::npos) << Cp1251_To_Utf8(read.Errors[0].Reason);
  }
}

// One text with the forms a plan may take: a byte-order mark, a header that looks like a rate, a
// comment, an empty line, a row of empty cells, blanks around cells, quotes, extra empty cells at
// the end and a last line without an end. The first line is dropped whatever it holds, or its
// prefix 8 would clash with the real one.
TEST(Charges, Plan_File_Forms) {
  const Plan_Read read = Parse_Tariff_Plan(
      "\xEF\xBB\xBF"
      "8;not a rate, the header\r\n"
      "# a comment;1;2\r\n"
      "\r\n"
      ";;;;;\r\n"
      " 8495 ; \"Москва; \"\"центр\"\"\" ;2,5;30;0;0,1\r\n"
      "\"8\";Межгород;3;60;3;0.25;;\r\n"
      ";Город;0.5;60;5;0");
  ASSERT_TRUE(read.Plan.has_value());
  const std::vector<Tariff_Rate>& r = read.Plan->Rates();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].Prefix, "8495");
  // The semicolon inside the quotes does not split the cell, and each doubled quote stands for
  // one.
  EXPECT_EQ(r[0].Name, W("Москва; \"центр\""));
  // 2,5 rubles in ten-thousandths. The comma here and the points in 0.25 and 0.5 below are read
  // alike.
  EXPECT_EQ(r[0].Price, 25000);
  EXPECT_EQ(r[0].Step, 30);
  EXPECT_EQ(r[0].Connection, 1000);
  EXPECT_EQ(r[0].Line, 5);
  EXPECT_EQ(r[1].Prefix, "8");
  EXPECT_EQ(r[1].Free, 3);
  EXPECT_EQ(r[1].Connection, 2500);
  EXPECT_EQ(r[2].Prefix, "");
  EXPECT_EQ(r[2].Price, 5000);
  // The longest prefix wins wherever it stands in the file: 8495 takes its own number, 8496 falls
  // back to 8, and *21#, which no digits fit, goes to the empty prefix. These rates name no days,
  // so a default moment is passed.
  EXPECT_EQ(read.Plan->Rate_Of("84951234567", Call_Moment{}), 0);
  EXPECT_EQ(read.Plan->Rate_Of("8496", Call_Moment{}), 1);
  EXPECT_EQ(read.Plan->Rate_Of("*21#", Call_Moment{}), 2);
}

// Whatever a spreadsheet ends its lines with, the same rates; a plan without a rate is
// a fault of the whole file (line 0), while a directory without an entry is read.
TEST(Charges, Line_Ends_And_Files_Without_Rows) {
  const struct {
    const char* What;
    std::string Text;
    size_t Rates;  // 0: the plan is refused for having none
  } cases[] = {
      {"LF", "h\n8;a;1;60;0;0\n;b;2;60;0;0\n", 2},
      {"CR LF", "h\r\n8;a;1;60;0;0\r\n;b;2;60;0;0\r\n", 2},
      {"CR alone", "h\r8;a;1;60;0;0\r;b;2;60;0;0\r", 2},
      {"CR alone, no end after the last", "h\r8;a;1;60;0;0\r;b;2;60;0;0", 2},
      {"empty", "", 0},
      {"a byte-order mark only", "\xEF\xBB\xBF", 0},
      {"the header only", "prefix;name;price;step;free;fee\r\n", 0},
      {"the header only, CR alone", "prefix;name;price;step;free;fee\r", 0},
      {"comments and empty rows", "h\n# none yet\n\n;;;;;\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const Plan_Read plan = Parse_Tariff_Plan(c.Text);
    // The same text is read both ways: as a plan it is refused with a single error, as a directory
    // it gives an empty list and no failure.
    if (c.Rates == 0) {
      EXPECT_FALSE(plan.Plan.has_value());
      ASSERT_EQ(plan.Errors.size(), 1u);
      EXPECT_EQ(plan.Errors[0], (Sheet_Error{0, W("нет ни одного тарифа: после строки заголовка нет строк тарифов")}));
      const Directory_Read directory = Parse_Subscriber_Directory(c.Text);
      ASSERT_TRUE(directory.Directory.has_value());
      EXPECT_TRUE(directory.Directory->Entries().empty());
      // There is no plan to look into here, and the checks below would dereference an empty
      // optional.
      continue;
    }
    ASSERT_TRUE(plan.Plan.has_value());
    ASSERT_EQ(plan.Plan->Rates().size(), c.Rates);
    EXPECT_EQ(plan.Plan->Rates()[1].Name, "b");
    EXPECT_EQ(plan.Plan->Rates()[1].Line, 3);
  }
  // A fault is told at its line whatever the line ends are.
  for (const char* text : {"h\r8;a;1;60;0;0\r9;\xC0;1;60;0;0\r", "h\r\n8;a;1;60;0;0\r\n9;\xC0;1;60;0;0\r\n",
                           "h\r8;a;1;60;0;0\r9;b;x;60;0;0\r"}) {
    // Each text has its one fault on the third line, so the number must come out as 3 with either
    // line end, for a bad byte as well as for a bad price.
    const Plan_Read plan = Parse_Tariff_Plan(text);
    ASSERT_EQ(plan.Errors.size(), 1u) << text;
    EXPECT_EQ(plan.Errors[0].Line, 3) << text;
  }
}

// Entries keep the order of the file, and Find gives that position or -1. The good text has a
// quoted number and an extra empty cell at the end, both accepted.
TEST(Charges, Directory_File) {
  const Directory_Read good = Parse_Subscriber_Directory(
      "Номер;Имя;Отдел\n2000001;Иванов И. И.;Бухгалтерия\n2000002;Петров П. П.;\n\"АК001\";Вахта;Охрана;\n");
  ASSERT_TRUE(good.Directory.has_value());
  ASSERT_EQ(good.Directory->Entries().size(), 3u);
  // The department may be empty, but its cell has to be there: the row 2000002;e of the bad text
  // below has two cells and is refused.
  EXPECT_EQ(good.Directory->Entries()[1].Department, "");
  EXPECT_EQ(good.Directory->Find(W("АК001")), 2);
  EXPECT_EQ(good.Directory->Find("2000003"), -1);

  const Directory_Read bad = Parse_Subscriber_Directory("h\n2000001;a;b\n2000001;c;d\n2000002;e\n;f;g\n");
  EXPECT_FALSE(bad.Directory.has_value());
  ASSERT_EQ(bad.Errors.size(), 3u);
  EXPECT_EQ(bad.Errors[0].Line, 3);
  EXPECT_NE(bad.Errors[0].Reason.find(W("повторяется номер \"2000001\": он уже есть в строке 2")), std::string::npos);
  EXPECT_EQ(bad.Errors[1].Line, 4);
  EXPECT_EQ(bad.Errors[2].Line, 5);
}

// Several calls summed: by subscriber (ordered by number), by direction, by department
// (the directory's, the subscribers it does not know last), and the orders by column.
TEST(Charges, Totals_And_Orders) {
  const Tariff_Plan plan = Plan(true);
  const Directory_Read read =
      Parse_Subscriber_Directory("h\n2000002;Яковлев;Склад\n2000001;Ёлкин;Бухгалтерия\n2000003;Егоров;Бухгалтерия\n");
  // Refers into read, which therefore has to stay alive for as long as the directory is used.
  const Subscriber_Directory& directory = *read.Directory;
  struct Call {
    const char* From;
    const char* To;
    const char* Duration;
  };
  const Call calls[] = {{"2000002", "84951234567", "00:00:00:31"},  // 260
                        {"2000001", "2345678", "00:00:01:01"},      // 100
                        {"2000002", "2345678", "00:00:00:06"},      // 50
                        {"2000004", "84951234567", "00:00:00:30"},  // 135
                        {"2000003", "89161234567", "00:00:00:07"},  // 16
                        {"2000003", "2345678", "00:00:00:02"}};     // free
  // Owns the records that the slots collected below point at, so it has to outlive them and stay
  // unchanged until the charges are computed.
  Call_List list;
  for (const Call& c : calls) {
    Record_Fields f;
    f.Type = "ис";
    f.List_Out = c.From;
    f.List_In = c.To;
    f.Talk_Dur = c.Duration;
    Call_List_Add(list, Make_Record(f));
  }
  std::vector<const Record_Slot*> slots;
  list.Walk([&](const Record_Slot* slot) { slots.push_back(slot); });
  const Charges_Result r = Charges_Compute(slots, plan, &directory);

  ASSERT_EQ(r.Subscribers.size(), 4u);
  // Entry is the row in the directory's own order, so 2000002, named first there, has 0, and
  // 2000004, not named at all, has -1. Seconds are those talked, not billed: 2000002 has 31 + 6 =
  // 37 seconds and 260 + 50 = 310 kopecks.
  const struct {
    const char* Number;
    int Entry;
    int64_t Calls, Seconds, Kopecks;
  } subscribers[] = {
      {"2000001", 1, 1, 61, 100}, {"2000002", 0, 2, 37, 310}, {"2000003", 2, 2, 9, 16}, {"2000004", -1, 1, 30, 135}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.Subscribers[i].Number, subscribers[i].Number);
    EXPECT_EQ(r.Subscribers[i].Entry, subscribers[i].Entry);
    EXPECT_EQ(r.Subscribers[i].Calls, subscribers[i].Calls);
    EXPECT_EQ(r.Subscribers[i].Seconds, subscribers[i].Seconds);
    EXPECT_EQ(r.Subscribers[i].Kopecks, subscribers[i].Kopecks);
  }
  EXPECT_EQ(r.Calls, 6);
  EXPECT_EQ(r.Seconds, 137);
  EXPECT_EQ(r.Kopecks, 561);
  EXPECT_EQ(r.Rated_Calls, 6);
  // The call of 2 seconds lies within the 5 free ones. It is still among the six rated calls and
  // in its direction's count.
  EXPECT_EQ(r.Free_Calls, 1);
  EXPECT_EQ(r.Directions[1].Calls, 2);  // 8495
  // Billed seconds, unlike the subscribers' seconds above: 31 rounds up to 60 and 30 stays 30, at
  // 260 + 135 kopecks.
  EXPECT_EQ(r.Directions[1].Billed_Seconds, 90);
  EXPECT_EQ(r.Directions[1].Kopecks, 395);
  EXPECT_EQ(r.Directions[5].Calls, 3);  // the default rate
  EXPECT_EQ(r.Directions[5].Kopecks, 150);

  ASSERT_EQ(r.Departments.size(), 3u);
  // Departments go by name, not by their order in the directory, where Склад comes first. This one
  // sums 100 kopecks of 2000001 and 16 of 2000003.
  EXPECT_EQ(r.Departments[0].Name, W("Бухгалтерия"));
  EXPECT_EQ(r.Departments[0].Subscribers, 2);
  EXPECT_EQ(r.Departments[0].Kopecks, 116);
  EXPECT_EQ(r.Departments[1].Name, W("Склад"));
  EXPECT_FALSE(r.Departments[2].Listed);
  EXPECT_EQ(r.Departments[2].Kopecks, 135);

  // An order is a list of positions in r.Subscribers, smallest value first. The subscribers
  // themselves stay sorted by number.
  const auto orders = Subscriber_Orders(r, &directory);
  // Names: "" (not listed) first, then Егоров, Ёлкин (ё after е), Яковлев.
  EXPECT_EQ(orders[Sc_Name], (Row_Order{3, 2, 0, 1}));
  // Costs by position are 100, 310, 16 and 135, hence 2, 0, 3, 1.
  EXPECT_EQ(orders[Sc_Cost], (Row_Order{2, 0, 3, 1}));
  EXPECT_EQ(orders[Sc_Calls], (Row_Order{0, 3, 1, 2}));  // equal counts by number
}

// Subscribers and unrated numbers of every kind (digits of any length up to the
// field's, other bytes, blanks inside, none at all), many of them and often repeated:
// each counted once by its bytes, in the order of its bytes, as a plain map gives them.
TEST(Charges, Numbers_Counted_By_Their_Bytes_In_Their_Order) {
  const Tariff_Plan plan = Plan(false);  // "2...", "5..." and letters fit no rate
  const char* const fixed[] = {"",
                               "0",
                               "00",
                               "2",
                               "20",
                               "200",
                               "2000000",
                               "1234567890123456",
                               "12345678901234567",
                               "12345678901234567890123456",
                               "9999999999999999",
                               "12a",
                               "АБ",
                               "1 2",
                               "+7",
                               "5",
                               "50",
                               "05"};
  // A fixed seed makes every run draw the same numbers, so a failure can be repeated.
  std::mt19937 rng(11);
  std::vector<std::pair<std::string, std::string>> calls;  // calling, called
  for (int i = 0; i < 60000; ++i) {
    std::string from, to;
    // The first 36 calls go through the 18 fixed numbers, each used twice as the calling and twice
    // as the called one, so the odd forms are sure to occur and to repeat.
    if (i < 2 * static_cast<int>(std::size(fixed))) {
      from = fixed[i % std::size(fixed)];
      to = fixed[(i / 2) % std::size(fixed)];
    } else {
      const size_t from_digits = 1 + rng() % 7, to_digits = rng() % 27;
      // Every third call draws only zeros and ones, which makes repeated numbers and leading zeros
      // common. Numbers such as 0 and 00 must stay apart.
      for (size_t d = 0; d < from_digits; ++d) from += static_cast<char>('0' + rng() % (i % 3 == 0 ? 2 : 10));
      for (size_t d = 0; d < to_digits; ++d) to += static_cast<char>('0' + rng() % (i % 3 == 0 ? 2 : 10));
      // The characters : and ; come right after 9 in ASCII, so a number holding one tests the
      // order close to the digits.
      if (rng() % 50 == 0 && !to.empty()) to[rng() % to.size()] = "a;:"[rng() % 3];
      // The plan's prefixes begin with 7 or 8. With those replaced no rate fits, and every call
      // has to appear among the unrated ones.
      if (!to.empty() && (to[0] == '7' || to[0] == '8')) to[0] = '5';  // no rate
    }
    // Cut before the call is stored, so the tally and the maps see the same number. The three
    // fixed numbers that begin with 1234567 become one subscriber.
    from = from.substr(0, 7);
    calls.emplace_back(from, to);
  }
  std::map<std::string, int64_t> subscribers, unrated;
  Charges_Tally tally(plan);
  for (const auto& [from, to] : calls) {
    Record_Fields f;
    f.Type = "ис";
    // Without a calling line an empty calling number has nothing to fall back on and stays empty.
    f.Line_Out = "";
    f.List_Out = from;
    f.List_In = to;
    f.Talk_Dur = "00:00:00:10";
    tally.Add(Make_Record(f));
    // Drops outer blanks and keeps inner ones, as in \"1 2\". For an empty or blank text both
    // searches give npos: the first erase clears it, and npos + 1 wraps to 0, so the second erase
    // stays in range.
    const auto trimmed = [](std::string text) {
      text.erase(0, text.find_first_not_of(' '));
      text.erase(text.find_last_not_of(' ') + 1);
      return text;
    };
    // Converted first, because the order has to be that of the Windows-1251 bytes. std::string
    // compares them as unsigned, so Cyrillic letters follow the digits in the map as well.
    ++subscribers[trimmed(W(from))];
    ++unrated[trimmed(W(to))];
  }
  const Charges_Result r = tally.Finish(nullptr);
  // The loop below steps the map's iterator along with the result, so unequal sizes must end the
  // test before it could run past the end.
  ASSERT_EQ(r.Subscribers.size(), subscribers.size());
  auto s = subscribers.begin();
  // A blank number keeps its place, under its label.
  const auto shown = [](const std::string& number) { return number.empty() ? No_Number_Label() : number; };
  for (const Subscriber_Charges& c : r.Subscribers) {
    EXPECT_EQ(c.Number, shown(s->first));
    EXPECT_EQ(c.Calls, s->second) << s->first;
    ++s;
  }
  ASSERT_EQ(r.Unrated.size(), unrated.size());
  auto u = unrated.begin();
  for (const Unrated_Number& n : r.Unrated) {
    EXPECT_EQ(n.Number, shown(u->first));
    EXPECT_EQ(n.Calls, u->second) << u->first;
    ++u;
  }
  EXPECT_EQ(r.Unrated_Calls, static_cast<int64_t>(calls.size()));
}

// The subscribers' sums and the unrated numbers' counts are the same whether the calls'
// parts are summed once at the end or again and again on the way, with numbers all of
// digits (ordered by their codes: lengths 0 to 7, zeros that a shorter number lacks) or
// some of other bytes: each subscriber by its bytes, in their order, with its calls,
// seconds and cost.
TEST(Charges, Sums_Alike_However_Often_Summed) {
  const Tariff_Plan plan = Plan(false);  // "2..." fits no rate
  for (const bool digits_only : {true, false}) {
    std::mt19937 rng(digits_only ? 5 : 6);
    struct Call {
      std::string From, To, Duration;
    };
    std::vector<Call> calls;
    for (int i = 0; i < 5000; ++i) {
      // About half of the calls have a rate and the others begin with 2 and have none, so costs
      // and unrated counts are both put to the test.
      std::string from, to = rng() % 2 ? "84951234567" : "2";
      // The length is drawn once, from 0 to 7, and half of the digits are zeros. This gives many
      // numbers that differ only by leading or trailing zeros.
      for (size_t d = rng() % 8; d > 0; --d) from += "0019"[rng() % 4];
      for (size_t d = rng() % 4; d > 0; --d) to += "05"[rng() % 2];
      if (!digits_only && rng() % 20 == 0) from += "+a "[rng() % 3];
      calls.push_back(
          {from.substr(0, 7), to, "00:00:0" + std::to_string(rng() % 10) + ":" + std::to_string(10 + rng() % 50)});
    }
    std::map<std::string, std::pair<int64_t, int64_t>> expected;  // calls, seconds
    std::vector<Charges_Result> results;
    // With 0 the tally is left as it is made and gives the reference. The other values set how
    // often the parts are summed on the way.
    for (const size_t every : {size_t{0}, size_t{1}, size_t{7}, size_t{300}}) {
      Charges_Tally tally(plan);
      if (every > 0) tally.Sum_Parts_At(every);
      for (const auto& [from, to, duration] : calls) {
        Record_Fields f;
        f.Type = "ис";
        f.Line_Out = "";
        f.List_Out = from;
        f.List_In = to;
        f.Talk_Dur = duration;
        tally.Add(Make_Record(f));
        // The expected sums are gathered in the first pass alone. The same calls are tallied four
        // times, and counting them each time would give four times the sums.
        if (every > 0) continue;
        std::string number = from;
        // Only the end is trimmed, since a blank can get into these numbers only as the added last
        // character.
        number.erase(number.find_last_not_of(' ') + 1);
        auto& [count, seconds] = expected[number];
        ++count;
        seconds += *Dur_To_Sec(duration);
      }
      results.push_back(tally.Finish(nullptr));
    }
    // The result of the first tally is checked against the map, and then every result against it,
    // so all of them agree with the plain count.
    const Charges_Result& r = results.front();
    ASSERT_EQ(r.Subscribers.size(), expected.size()) << digits_only;
    auto e = expected.begin();
    for (const Subscriber_Charges& c : r.Subscribers) {
      EXPECT_EQ(c.Number, e->first.empty() ? No_Number_Label() : e->first);
      EXPECT_EQ(c.Calls, e->second.first) << e->first;
      EXPECT_EQ(c.Seconds, e->second.second) << e->first;
      ++e;
    }
    for (const Charges_Result& other : results) {
      ASSERT_EQ(other.Subscribers.size(), r.Subscribers.size());
      for (size_t i = 0; i < r.Subscribers.size(); ++i) {
        EXPECT_EQ(other.Subscribers[i].Number, r.Subscribers[i].Number);
        EXPECT_EQ(other.Subscribers[i].Calls, r.Subscribers[i].Calls);
        EXPECT_EQ(other.Subscribers[i].Seconds, r.Subscribers[i].Seconds);
        EXPECT_EQ(other.Subscribers[i].Kopecks, r.Subscribers[i].Kopecks);
      }
      EXPECT_EQ(other.Kopecks, r.Kopecks);
      ASSERT_EQ(other.Unrated.size(), r.Unrated.size());
      for (size_t i = 0; i < r.Unrated.size(); ++i) {
        EXPECT_EQ(other.Unrated[i].Number, r.Unrated[i].Number);
        EXPECT_EQ(other.Unrated[i].Calls, r.Unrated[i].Calls);
      }
    }
    // Makes sure there was an order to check. The unrated numbers are 2 and up to three digits of
    // 0 or 5, so at most 1 + 2 + 4 + 8 = 15 different ones.
    EXPECT_GT(r.Unrated.size(), 10u);
  }
}

// A period read by days on several threads: each day rated by a tally of its own that
// grows as needed, taken in after the days before it (Add_Later), summed on the way or
// not, finished on one thread or two, gives the result of one tally of all the calls.
TEST(Charges, A_Period_Tallied_By_Days_Sums_As_One_Tally) {
  const Tariff_Plan plan = Plan(false);  // "2..." fits no rate
  std::mt19937 rng(11);
  std::vector<std::string> records;
  for (int i = 0; i < 12000; ++i) {
    Record_Fields f;
    // Every fifth record is not outgoing, so the tallies have to agree on what they leave out too.
    f.Type = i % 5 == 0 ? "вх" : "ис";
    f.Line_Out = "";
    for (size_t d = 1 + rng() % 6; d > 0; --d) f.List_Out += "0129"[rng() % 4];
    if (rng() % 30 == 0) f.List_Out += "+a"[rng() % 2];
    // Two thirds of the numbers begin with 2 and are unrated. The wide range after the prefix is
    // needed for the check below: with few different endings there would not be more than 4096
    // unrated numbers.
    f.List_In = std::string(rng() % 3 ? "2" : rng() % 2 ? "8495" : "89") + std::to_string(rng() % 9000);
    if (rng() % 40 == 0) f.List_In += "#";
    // About one duration in fifty cannot be converted, so that count is not zero and has to add up
    // over the days.
    f.Talk_Dur = rng() % 50 ? "00:00:0" + std::to_string(rng() % 10) + ":" + std::to_string(10 + rng() % 50) : "x";
    records.push_back(Make_Record(f));
  }
  Charges_Tally whole(plan);
  for (const std::string& record : records) whole.Add(record);
  const Charges_Result one = whole.Finish(nullptr);
  ASSERT_GT(one.Unrated.size(), size_t{4096});  // enough for a second thread
  for (const size_t every : {size_t{0}, size_t{2500}}) {
    for (const bool two : {false, true}) {
      Charges_Tally tally(plan);
      if (every > 0) tally.Sum_Parts_At(every);
      tally.Use_Second_Thread(two);
      // 12000 records in steps of 1700 make seven full days and an eighth of 100 records.
      for (size_t from = 0; from < records.size(); from += 1700) {
        Charges_Tally day(plan);
        day.Grow_As_Needed();
        for (size_t i = from; i < std::min(records.size(), from + 1700); ++i) day.Add(records[i]);
        // Called in the order of the days. Each day's tally lives for one turn of the loop only,
        // so Finish runs when all of them are gone.
        tally.Add_Later(day);
      }
      const Charges_Result r = tally.Finish(nullptr);
      const std::string name = std::to_string(every) + (two ? " on two threads" : " on one");
      EXPECT_EQ(r.Records, one.Records) << name;
      EXPECT_EQ(r.Calls, one.Calls) << name;
      EXPECT_EQ(r.Seconds, one.Seconds) << name;
      EXPECT_EQ(r.Kopecks, one.Kopecks) << name;
      EXPECT_EQ(r.Rated_Calls, one.Rated_Calls) << name;
      EXPECT_EQ(r.Free_Calls, one.Free_Calls) << name;
      EXPECT_EQ(r.Unrated_Calls, one.Unrated_Calls) << name;
      EXPECT_EQ(r.Unconverted_Calls, one.Unconverted_Calls) << name;
      EXPECT_EQ(r.Too_Large, one.Too_Large) << name;
      ASSERT_EQ(r.Directions.size(), one.Directions.size());
      for (size_t k = 0; k < r.Directions.size(); ++k) {
        EXPECT_EQ(r.Directions[k].Calls, one.Directions[k].Calls) << name;
        EXPECT_EQ(r.Directions[k].Kopecks, one.Directions[k].Kopecks) << name;
      }
      ASSERT_EQ(r.Subscribers.size(), one.Subscribers.size()) << name;
      for (size_t i = 0; i < r.Subscribers.size(); ++i) {
        EXPECT_EQ(r.Subscribers[i].Number, one.Subscribers[i].Number) << name;
        EXPECT_EQ(r.Subscribers[i].Calls, one.Subscribers[i].Calls) << name;
        EXPECT_EQ(r.Subscribers[i].Seconds, one.Subscribers[i].Seconds) << name;
        EXPECT_EQ(r.Subscribers[i].Kopecks, one.Subscribers[i].Kopecks) << name;
      }
      ASSERT_EQ(r.Unrated.size(), one.Unrated.size()) << name;
      for (size_t i = 0; i < r.Unrated.size(); ++i) {
        EXPECT_EQ(r.Unrated[i].Number, one.Unrated[i].Number) << name;
        EXPECT_EQ(r.Unrated[i].Calls, one.Unrated[i].Calls) << name;
      }
    }
  }
}

// The window's worker over the stored records gives what Charges_Compute gives, and a
// stop while it runs leaves nothing half done.
TEST(Charges, Worker_Over_Stored_Records) {
  Sample_Options options;
  options.Calls_Per_Day = 25000;
  Call_List list;
  for (int d = 1; d <= 3; ++d) {
    const std::string day = Sample_Day(2024, 3, d, options);
    // Takes the text line by line without its CR LF. The end is found before the length is used,
    // and from moves past both characters.
    for (size_t from = 0, end; (end = day.find("\r\n", from)) != std::string::npos; from = end + 2)
      Call_List_Add(list, std::string_view(day).substr(from, end - from));
  }
  // More than one chunk of the store: a second processor rates the later ones.
  ASSERT_GT(list.Stored_Bytes().size(), 1u);
  std::vector<const Record_Slot*> slots;
  list.Walk([&](const Record_Slot* slot) { slots.push_back(slot); });
  // Shared with the worker, which rates on its own while the test goes on. Without the default
  // rate some calls stay unrated, so that list is compared too.
  auto plan = std::make_shared<const Tariff_Plan>(Plan(false));
  const Charges_Result expected = Charges_Compute(slots, *plan, nullptr);
  ASSERT_GT(expected.Unrated_Calls, 0);

  Charges_Worker worker;
  worker.Start(list.Stored_Bytes(), plan, nullptr);
  worker.Stop();
  // The worker may have finished before the stop reached it, so either end is accepted. What is
  // certain is that it no longer runs once Stop has returned.
  EXPECT_NE(worker.Result(), Charges_Worker::Outcome::Running);

  // The same worker is started again after a stop, so nothing of the broken-off run may show in
  // the counts below.
  worker.Start(list.Stored_Bytes(), plan, nullptr);
  while (worker.Result() == Charges_Worker::Outcome::Running) std::this_thread::yield();
  ASSERT_EQ(worker.Result(), Charges_Worker::Outcome::Done);
  EXPECT_EQ(worker.Bytes_Done(), worker.Bytes_Total());
  // Taken only after Done has been seen, when the result is complete.
  const Charges_Outcome out = worker.Take();
  EXPECT_EQ(out.Result.Records, static_cast<int64_t>(slots.size()));
  EXPECT_EQ(out.Result.Calls, expected.Calls);
  EXPECT_EQ(out.Result.Kopecks, expected.Kopecks);
  EXPECT_EQ(out.Result.Seconds, expected.Seconds);
  EXPECT_EQ(out.Result.Rated_Calls, expected.Rated_Calls);
  EXPECT_EQ(out.Result.Free_Calls, expected.Free_Calls);
  EXPECT_EQ(out.Result.Unrated_Calls, expected.Unrated_Calls);
  EXPECT_EQ(out.Result.Unconverted_Calls, expected.Unconverted_Calls);
  for (size_t k = 0; k < expected.Directions.size(); ++k) {
    EXPECT_EQ(out.Result.Directions[k].Calls, expected.Directions[k].Calls) << k;
    EXPECT_EQ(out.Result.Directions[k].Billed_Seconds, expected.Directions[k].Billed_Seconds) << k;
    EXPECT_EQ(out.Result.Directions[k].Kopecks, expected.Directions[k].Kopecks) << k;
  }
  ASSERT_EQ(out.Result.Unrated.size(), expected.Unrated.size());
  for (size_t i = 0; i < expected.Unrated.size(); ++i) {
    EXPECT_EQ(out.Result.Unrated[i].Number, expected.Unrated[i].Number);
    EXPECT_EQ(out.Result.Unrated[i].Calls, expected.Unrated[i].Calls);
  }
  ASSERT_EQ(out.Result.Subscribers.size(), expected.Subscribers.size());
  for (size_t i = 0; i < expected.Subscribers.size(); ++i) {
    EXPECT_EQ(out.Result.Subscribers[i].Number, expected.Subscribers[i].Number);
    EXPECT_EQ(out.Result.Subscribers[i].Calls, expected.Subscribers[i].Calls);
    EXPECT_EQ(out.Result.Subscribers[i].Seconds, expected.Subscribers[i].Seconds);
    EXPECT_EQ(out.Result.Subscribers[i].Kopecks, expected.Subscribers[i].Kopecks);
  }
  // The orders of many subscribers, amounts of several bytes: as a stable sort gives them.
  for (const int column : {Sc_Calls, Sc_Seconds, Sc_Cost}) {
    // Starts from the rows in the order of their numbers. The stable sort keeps that order among
    // equal amounts, which is the rule the worker's orders have to follow.
    std::vector<uint32_t> order(expected.Subscribers.size());
    std::iota(order.begin(), order.end(), 0u);
    const auto value = [&](uint32_t i) {
      const Subscriber_Charges& c = expected.Subscribers[i];
      return column == Sc_Calls ? c.Calls : column == Sc_Seconds ? c.Seconds : c.Kopecks;
    };
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return value(a) < value(b); });
    const Row_Order& computed = out.Subscriber_Order[static_cast<size_t>(column)];
    // Compared as plain vectors, so a difference in any place fails, ties included.
    EXPECT_EQ(std::vector<uint32_t>(computed.begin(), computed.end()), order) << column;
  }
  // The directions come ordered too: by cost, equal costs in the plan's order; and the
  // departments, one order a column.
  const std::vector<uint32_t>& by_cost = out.Direction_Order[4];
  ASSERT_EQ(by_cost.size(), plan->Rates().size());
  // Each row must be greater than the one before by cost, or by index at equal cost. No row can
  // then repeat, and with the size checked above every direction appears once.
  for (size_t k = 1; k < by_cost.size(); ++k) {
    const int64_t x = out.Result.Directions[by_cost[k - 1]].Kopecks, y = out.Result.Directions[by_cost[k]].Kopecks;
    EXPECT_TRUE(x < y || (x == y && by_cost[k - 1] < by_cost[k])) << k;
  }
  // Guards the check above: if the costs happened to rise in the order of the prefixes, a list
  // that was never sorted by cost could pass it.
  EXPECT_NE(by_cost, out.Direction_Order[0]) << "the sample's costs are not in the prefixes' order";
  for (const std::vector<uint32_t>& order : out.Department_Order)
    EXPECT_EQ(order.size(), out.Result.Departments.size());
}

}  // namespace
}  // namespace charges_test
