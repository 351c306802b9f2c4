// The record filter: masks, the six groups, unsigned byte comparison.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/day_files.h"
#include "processing/filter.h"

using namespace test_files;

namespace filter_test {
namespace {

// A mask is compared position by position from the start of the text. A "." accepts any character
// and also a position past the end of the text, while any other character needs an exact match
// there. So "1." accepts "1" but ".1" does not, and an empty mask accepts every text.
TEST(Filter, Mask_Match) {
  const struct {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"1.", "10", true},
      {"1.", "1A", true},
      {"1.", "1", true},
      {"1.", "21", false},
      {"..", "", true},
      {"..", "ZZ", true},
      {"", "", true},
      {"", "abc", true},
      {".1", "1", false},  // position 2 beyond the text
                           // matches only "."
      {"1", "", false},
      {"12", "123", true},  // text past the pattern is ignored
      {"a.", "A1", false},  // case matters
      {"АК", "АК1", true},
      {"АК", "ак1", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Mask_Match(W(c.pattern), W(c.text)), c.match) << '"' << c.pattern << "\" / \"" << c.text << '"';
}

// Only the sign of each nonzero result is checked, not its size. Byte order decides, not the
// alphabet or the numeric value: Ё comes before А, and "2" comes after "100" because their first
// bytes already differ. Times and durations therefore compare correctly when they are zero-padded
// to the same width.
TEST(Filter, Compare_Bytes_Is_Unsigned) {
  // The Cyrillic letter starts with a byte above 127. Compared as a signed char it would be
  // negative and fall below "Z".
  EXPECT_GT(Compare_Bytes(W("А"), "Z"), 0);
  EXPECT_LT(Compare_Bytes(W("Ё"), W("А")), 0);
  EXPECT_LT(Compare_Bytes(W("А"), W("а")), 0);
  // A text that is a prefix of another is the lower one, so "10" is below "100" and, further down,
  // an empty text is below a single byte 1.
  EXPECT_LT(Compare_Bytes("10", "100"), 0);
  EXPECT_GT(Compare_Bytes("2", "100"), 0);
  EXPECT_EQ(Compare_Bytes("10:00:00", "10:00:00"), 0);
  EXPECT_EQ(Compare_Bytes("", ""), 0);
  EXPECT_LT(Compare_Bytes("", "\x01"), 0);
}

// Both functions change freshly built defaults, so a row names only what differs from them.
struct Filter_Case {
  const char* name;
  std::function<void(Filter_Settings&)> set;
  std::function<void(Record_Fields&)> record;
  bool pass;
};

TEST(Filter, Call_Filter) {
  auto nothing = [](Record_Fields&) {};
  const Filter_Case cases[] = {
      {"no switch",
       [](Filter_Settings& f) {
         // These values are set without their switches, so they must not affect the result.
         f.ME_F_Module = "99";
         f.CB_F_Do = "+";
       },
       nothing, true},
      {"module 1. on 10",
       [](Filter_Settings& f) {
         f.CB_F_Module = true;
         f.ME_F_Module = "1.";
       },
       [](Record_Fields& r) { r.Module = "10"; }, true},
      {"module 1. on 20",
       [](Filter_Settings& f) {
         f.CB_F_Module = true;
         f.ME_F_Module = "1.";
       },
       [](Record_Fields& r) { r.Module = "20"; }, false},
      {"module ..", [](Filter_Settings& f) { f.CB_F_Module = true; }, [](Record_Fields& r) { r.Module = "Z9"; }, true},
      {"state + on +",
       [](Filter_Settings& f) {
         f.CB_F_State = true;
         f.CB_F_Do = "+";
       },
       [](Record_Fields& r) { r.State = "+"; }, true},
      {"state + on -",
       [](Filter_Settings& f) {
         f.CB_F_State = true;
         f.CB_F_Do = "+";
       },
       [](Record_Fields& r) { r.State = "-"; }, false},
      {"state .",
       [](Filter_Settings& f) {
         // A "." in the state group accepts any state, here "-".
         f.CB_F_State = true;
         f.CB_F_Do = ".";
       },
       [](Record_Fields& r) { r.State = "-"; }, true},
      {"calling, index 0, dots", [](Filter_Settings& f) { f.CB_F_Out = true; },
       [](Record_Fields& r) { r.Line_Out = "ВК999"; }, true},
      {"calling, index 0 ignores the type text",
       [](Filter_Settings& f) {
         // The type text counts only with a nonzero index. The line starts with ВК and the text
         // says АК, yet the record passes because the index keeps its default.
         f.CB_F_Out = true;
         f.CB_F_TypeOut = W("АК");
       },
       [](Record_Fields& r) { r.Line_Out = "ВК999"; }, true},
      {"calling АК on АК",
       [](Filter_Settings& f) {
         f.CB_F_Out = true;
         f.CB_F_TypeOut_Index = 1;
         f.CB_F_TypeOut = W("АК");
       },
       [](Record_Fields& r) { r.Line_Out = "АК123"; }, true},
      {"calling АК on ВК",
       [](Filter_Settings& f) {
         f.CB_F_Out = true;
         f.CB_F_TypeOut_Index = 1;
         f.CB_F_TypeOut = W("АК");
       },
       [](Record_Fields& r) { r.Line_Out = "ВК123"; }, false},
      {"calling line 12. on 123",
       [](Filter_Settings& f) {
         f.CB_F_Out = true;
         // The line mask applies to what follows the two type letters. In "ВК123" it sees "123",
         // and its dot accepts the 3; in the next row "132" already fails at the second digit.
         f.ME_F_LineOut = "12.";
       },
       [](Record_Fields& r) { r.Line_Out = "ВК123"; }, true},
      {"calling line 12. on 132",
       [](Filter_Settings& f) {
         f.CB_F_Out = true;
         f.ME_F_LineOut = "12.";
       },
       [](Record_Fields& r) { r.Line_Out = "ВК132"; }, false},
      {"calling list",
       [](Filter_Settings& f) {
         f.CB_F_Out = true;
         // The first two digits agree and the third is 4 against 3, so the record fails before the
         // dots matter.
         f.ME_F_ListOut = "123....";
       },
       [](Record_Fields& r) { r.List_Out = "1240000"; }, false},
      {"called ИК on ИК",
       [](Filter_Settings& f) {
         f.CB_F_In = true;
         f.CB_F_TypeIn_Index = 2;
         f.CB_F_TypeIn = W("ИК");
       },
       [](Record_Fields& r) { r.Line_In = "ИК456"; }, true},
      {"called ИК on АК",
       [](Filter_Settings& f) {
         f.CB_F_In = true;
         f.CB_F_TypeIn_Index = 2;
         f.CB_F_TypeIn = W("ИК");
       },
       [](Record_Fields& r) { r.Line_In = "АК456"; }, false},
      {"called list",
       [](Filter_Settings& f) {
         f.CB_F_In = true;
         // The mask has 26 positions and the list has one character. The dots would accept the
         // absent positions, so the 9 against 1 at the start is what rejects the record.
         f.ME_F_ListIn = "9" + std::string(25, '.');
       },
       [](Record_Fields& r) { r.List_In = "1"; }, false},
      {"time inside",
       [](Filter_Settings& f) {
         f.CB_F_Time = true;
         f.ME_F_BTime = "10:00:00";
         f.ME_F_ETime = "10:59:59";
       },
       [](Record_Fields& r) { r.Talk_Time = "10:30:00"; }, true},
      {"time after",
       [](Filter_Settings& f) {
         f.CB_F_Time = true;
         f.ME_F_BTime = "10:00:00";
         f.ME_F_ETime = "10:59:59";
       },
       [](Record_Fields& r) { r.Talk_Time = "11:00:00"; }, false},
      {"time before",
       [](Filter_Settings& f) {
         f.CB_F_Time = true;
         f.ME_F_BTime = "10:00:00";
         f.ME_F_ETime = "10:59:59";
       },
       [](Record_Fields& r) { r.Talk_Time = "09:59:59"; }, false},
      {"time lower bound",
       [](Filter_Settings& f) {
         // The range is closed at both ends: 10:00:00 passes here and 10:59:59 passes in the next
         // row, while 11:00:00 above is outside.
         f.CB_F_Time = true;
         f.ME_F_BTime = "10:00:00";
         f.ME_F_ETime = "10:59:59";
       },
       [](Record_Fields& r) { r.Talk_Time = "10:00:00"; }, true},
      {"time upper bound",
       [](Filter_Settings& f) {
         f.CB_F_Time = true;
         f.ME_F_BTime = "10:00:00";
         f.ME_F_ETime = "10:59:59";
       },
       [](Record_Fields& r) { r.Talk_Time = "10:59:59"; }, true},
      {"time Cyrillic above every digit", [](Filter_Settings& f) { f.CB_F_Time = true; },
       [](Record_Fields& r) { r.Talk_Time = "Я0:00:00"; }, false},
      {"duration under a minute",
       [](Filter_Settings& f) {
         f.CB_F_Talk = true;
         // Only the lower limit is set. "00:00:00:59" first differs from it in the minutes, 00
         // against 01, so 59 seconds rank below one minute although 59 is the larger number.
         f.ME_F_BTalk = "00:00:01:00";
       },
       [](Record_Fields& r) { r.Talk_Dur = "00:00:00:59"; }, false},
      {"duration of a minute",
       [](Filter_Settings& f) {
         f.CB_F_Talk = true;
         f.ME_F_BTalk = "00:00:01:00";
       },
       [](Record_Fields& r) { r.Talk_Dur = "00:00:01:00"; }, true},
      {"duration at the upper bound",
       [](Filter_Settings& f) {
         f.CB_F_Talk = true;
         f.ME_F_BTalk = "00:00:01:00";
       },
       [](Record_Fields& r) { r.Talk_Dur = "99:23:59:59"; }, true},
      {"all groups, all pass",
       [](Filter_Settings& f) {
         // A record must pass every group that is switched on. The module and state values here
         // are chosen to fit the unchanged default record.
         f.CB_F_Module = f.CB_F_State = f.CB_F_Out = f.CB_F_In = f.CB_F_Time = f.CB_F_Talk = true;
         f.ME_F_Module = "01";
         f.CB_F_Do = "-";
       },
       nothing, true},
      {"all groups, the last fails",
       [](Filter_Settings& f) {
         f.CB_F_Module = f.CB_F_State = f.CB_F_Out = f.CB_F_In = f.CB_F_Time = f.CB_F_Talk = true;
         // Only the upper duration limit is narrowed, to ten seconds. One failing group has to
         // reject the record, even when it is the last.
         f.ME_F_ETalk = "00:00:00:10";
       },
       nothing, false},
  };
  for (const auto& c : cases) {
    // Settings and fields are built anew for each row, so nothing set by one row reaches the next.
    Filter_Settings f;
    c.set(f);
    Record_Fields r;
    c.record(r);
    EXPECT_EQ(Call_Filter(f, Make_Record(r)), c.pass) << c.name;
  }
}

TEST(Filter, Short_Records) {
  Filter_Settings f;
  f.CB_F_Module = true;
  f.ME_F_Module = "1.";
  // The second mask position lies past the end of the record and is a dot, so one character is
  // enough. The empty record fails on the "1".
  EXPECT_TRUE(Call_Filter(f, "1"));
  EXPECT_FALSE(Call_Filter(f, ""));
  // A record cut before the talk time: its empty field 8 is below "00:00:00".
  Filter_Settings t;
  t.CB_F_Time = true;
  EXPECT_FALSE(Call_Filter(t, Make_Record({}).substr(0, 40)));
  Filter_Settings none;
  // With no group switched on even an empty record passes.
  EXPECT_TRUE(Call_Filter(none, ""));
}

}  // namespace
}  // namespace filter_test
