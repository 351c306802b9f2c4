// Call record layout: fields, call types, talk durations, day-file names, dates.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "common/day_files.h"
#include "data/call_record.h"
#include "data/cp1251.h"
#include "data/date_time.h"

using test_files::W;

namespace call_record_test {
namespace {

// A 122-character line whose field i is Field_Len[i] copies of the letter 'A' + i.
std::string Lettered_Line() {
  std::string line;
  for (int i = 0; i < Field_Count; ++i) {
    if (i > 0) line += ' ';
    // The letter names the field, so a slice that starts or ends one position off shows a blank or
    // comes out short. The blanks between fields count towards the 122 characters.
    line += std::string(static_cast<size_t>(Field_Len[i]), static_cast<char>('A' + i));
  }
  return line;
}

TEST(Call_Record, Cp1251_Round_Trip) {
  // 0xA8 is Ё, 0xE0 is а and 0xDF is Я. A hex escape runs on through every hex digit, so the
  // letter after \xDF must not be one; z ends it.
  EXPECT_EQ(W("Ёа Яz"), "\xA8\xE0 \xDFz");
  EXPECT_EQ(Cp1251_To_Utf8("\xA8\xE0 \xDFz"), "Ёа Яz");
}

// Every byte but the unassigned 0x98, alone and in runs between ASCII, comes back.
TEST(Call_Record, Cp1251_Every_Byte_Round_Trips) {
  std::string all;
  // With 0x98 left out, the bytes below it sit at index b - 1 and those above it at b - 2, which
  // the slices below depend on.
  for (int b = 1; b <= 0xFF; ++b)
    if (b != 0x98) all += static_cast<char>(b);
  // The first slice is bytes 0x79 to 0x8C, so it crosses from ASCII to the upper half; the second
  // runs from 0xCA to 0xFF.
  const std::string mixed = "ab" + all.substr(120, 20) + "cd" + all.substr(200) + "e";
  for (const std::string& bytes : {all, mixed}) {
    // The leading x shows that the conversion adds to the string and does not replace what it
    // held.
    std::string appended = "x";
    Cp1251_Append_Utf8(appended, bytes);
    EXPECT_EQ(appended, "x" + Cp1251_To_Utf8(bytes));
    EXPECT_EQ(Utf8_To_1251(Cp1251_To_Utf8(bytes)), bytes);
  }
  // Long and short runs of each kind, against the bytes converted one at a time.
  std::mt19937 rng(1251);
  // The fixed seed gives the same strings on every run, so the round number in a failure is enough
  // to find its input again. Zero runs, or runs of length zero, also test empty input.
  for (int round = 0; round < 200; ++round) {
    std::string bytes, expected;
    const int runs = static_cast<int>(rng() % 8);
    for (int r = 0; r < runs; ++r) {
      const bool ascii = rng() % 2 == 0;
      for (size_t k = rng() % 40; k > 0; --k) {
        // The upper range includes 0x98: both sides of the comparison convert it alike, so it
        // needs no exception here.
        const char c = static_cast<char>(ascii ? 1 + rng() % 127 : 0x80 + rng() % 128);
        bytes += c;
        expected += Cp1251_To_Utf8(std::string(1, c));
      }
    }
    ASSERT_EQ(Cp1251_To_Utf8(bytes), expected) << "round " << round;
  }
  // The unassigned byte becomes U+FFFD, three bytes in UTF-8, and so cannot come back as itself.
  EXPECT_EQ(Cp1251_To_Utf8("\x98"), "\xEF\xBF\xBD");
  // These two take three bytes each in UTF-8, where Cyrillic letters take two.
  EXPECT_EQ(Cp1251_To_Utf8("\xB9\x88"), "№€");
}

TEST(Call_Record, Field_Text_Of_A_Full_Line) {
  const std::string line = Lettered_Line();
  ASSERT_EQ(line.size(), 122u);
  for (int i = 0; i < Field_Count; ++i)
    EXPECT_EQ(Field_Text(line, i), std::string(static_cast<size_t>(Field_Len[i]), static_cast<char>('A' + i)))
        << "field " << i;
}

TEST(Call_Record, Field_Text_Of_Lines_Cut_Short) {
  const std::string full = Lettered_Line();
  // Cut after position 73: fields 0 to 9 whole, 10 to 14 empty.
  const std::string cut73 = full.substr(0, 73);
  // Ten fields of 64 characters in all and nine blanks make 73, so field 9 ends exactly at the
  // cut.
  for (int i = 0; i <= 9; ++i) EXPECT_EQ(Field_Text(cut73, i), Field_Text(full, i)) << "field " << i;
  for (int i = 10; i < Field_Count; ++i) EXPECT_EQ(Field_Text(cut73, i), "") << "field " << i;
  // Cut after position 77: field 10 keeps its first three characters.
  EXPECT_EQ(Field_Text(full.substr(0, 77), 10), "KKK");
  // Position 73 is a blank and field 10 starts at 74, so a line of 77 characters leaves it
  // positions 74 to 76 and ends before field 11.
  EXPECT_EQ(Field_Text(full.substr(0, 77), 11), "");
  // Module of a one-character record; an empty record.
  EXPECT_EQ(Field_Text("1", 0), "1");
  for (int i = 0; i < Field_Count; ++i) EXPECT_EQ(Field_Text("", i), "");
}

TEST(Call_Record, Call_Type_Index) {
  // The index order is вн, вх, ис, тр, while the traffic report's columns run вн, ис, вх, тр; one
  // cannot stand in for the other.
  EXPECT_EQ(Call_Type_Code[0], W("вн"));
  EXPECT_EQ(Call_Type_Code[3], W("тр"));
  const struct {
    const char* code;
    int index;
  } cases[] = {{"вн", 0},  {"вх", 1}, {"ис", 2}, {"тр", 3},  {"ВН", -1},
               {"Вн", -1}, {"в", -1}, {"", -1},  {"xx", -1}, {"нв", -1}};
  // The match is exact: capitals, a single letter and swapped letters all give -1.
  for (const auto& c : cases) EXPECT_EQ(Call_Type_Index(W(c.code)), c.index) << c.code;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Call_Type_Index(Call_Type_Code[i]), i);
}

TEST(Call_Record, Dur_To_Sec) {
  const struct {
    std::string text;
    // Days, hours, minutes and seconds are two-character parts at positions 0, 3, 6 and 9, each
    // read with its own sign or hexadecimal prefix and then summed: 99 * 86400 + 86399 = 8639999.
    // An unreadable part makes the whole duration nullopt, which is distinct from a valid 0.
    std::optional<int32_t> seconds;
  } cases[] = {
      {"00:00:01:05", 65},
      {"01:00:00:00", 86400},
      {"00:00:00:00", 0},
      {"99:23:59:59", 8639999},
      {"00:00: 5:07", 307},           // leading blank
      {"00:00:5 :07", std::nullopt},  // blank after a digit
      {"00x00y01z05", 65},            // the colons are not looked at
      {"00:00:01:05 tail", 65},       // nothing past character 11 is read
      {"00:00:01:5", 65},             // seconds part cut to "5"
      {"00:00:00:$A", 10},            // hexadecimal prefixes
      {"00:00:00:$f", 15},
      {"00:00:00:xA", 10},
      {"00:00:00:XB", 11},
      {"00:00:$1:00", 60},
      {"00:00:00:0x", std::nullopt},  // "0x" with no digits (a part holds two characters only)
      {"00:00:00:0X", std::nullopt},
      {"00:00:00:$ ", std::nullopt},
      {"00:00:00: $", std::nullopt},
      {"00:00:00:$G", std::nullopt},
      {"00:00:00:+5", 5},  // signs
      {"00:00:00:-5", -5},
      {"00:00:-1:00", -60},
      {"00:00:00:+-", std::nullopt},
      {"00:00:00: -", std::nullopt},
      {"00:00:00:  ", std::nullopt},  // only blanks
      {"0a:00:00:00", std::nullopt},  // a letter after a digit
      {"A1:00:00:00", std::nullopt},
      {"00:00:01", std::nullopt},  // seconds part empty
      {"", std::nullopt},
      {"5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Dur_To_Sec(c.text), c.seconds) << '"' << c.text << '"';
}

TEST(Call_Record, Day_File_Name_Writes_The_Date_After_The_Directory) {
  const double new_year = Encode_Date(2025, 1, 1) + 0.75;  // time of day plays no part
  EXPECT_EQ(Day_Stamp(new_year), "20250101");
  EXPECT_EQ(Day_File_Name("c:\\tariff\\", new_year), "c:\\tariff\\20250101.txt");
  // The directory is a plain prefix: no separator is added, so the caller must supply it.
  EXPECT_EQ(Day_File_Name("d:\\calls", new_year), "d:\\calls20250101.txt");
  // A fraction this close to midnight would give 20070101 if the date were rounded instead of cut
  // down to its day.
  EXPECT_EQ(Day_File_Name("/tmp/x/", Encode_Date(2006, 12, 31) + 0.999), "/tmp/x/20061231.txt");
  EXPECT_EQ(Day_File_Name("d:\\calls", std::string_view("20250101")), "d:\\calls20250101.txt");
}

TEST(Call_Record, Date_Time_Counts_Days_From_30_December_1899) {
  EXPECT_EQ(Encode_Date(1899, 12, 30), 0.0);
  // 31 December is day 1, so 1 January 1900 is day 2.
  EXPECT_EQ(Encode_Date(1900, 1, 1), 2.0);
  EXPECT_EQ(Encode_Date(2000, 1, 1), 36526.0);
  EXPECT_EQ(Encode_Date(2024, 3, 1) - Encode_Date(2024, 2, 28), 2.0);  // leap year
  const Civil_Date_Time dt = Decode_Date_Time(Encode_Date(2024, 2, 29) + 0.5);
  EXPECT_EQ(dt.Year, 2024);
  EXPECT_EQ(dt.Month, 2);
  EXPECT_EQ(dt.Day, 29);
  EXPECT_EQ(dt.Hour, 12);
  EXPECT_EQ(dt.Minute, 0);
  EXPECT_EQ(Format_Dd_Mm_Yyyy(Encode_Date(2006, 5, 1) + 0.3), "01.05.2006");
}

// Both parsers are stricter than Dur_To_Sec: length, separators and digits must all fit, so " 5"
// seconds are refused here though a duration accepts a leading blank.
TEST(Call_Record, Talk_Date_And_Time_Texts_As_Numbers) {
  const struct {
    const char* text;
    // Days count from the same origin as Encode_Date, so dates before 30 December 1899, such as
    // 01.01.0001, are negative and a negative value is no sign of failure.
    std::optional<int64_t> day;
  } dates[] = {
      {"01.02.2024", static_cast<int64_t>(Encode_Date(2024, 2, 1))},
      {"29.02.2024", static_cast<int64_t>(Encode_Date(2024, 2, 29))},
      {"31.12.9999", static_cast<int64_t>(Encode_Date(9999, 12, 31))},
      {"01.01.0001", static_cast<int64_t>(Encode_Date(1, 1, 1))},
      {"29.02.2023", std::nullopt},
      {"29.02.1900", std::nullopt},
      {"31.04.2024", std::nullopt},
      {"00.01.2024", std::nullopt},
      {"01.13.2024", std::nullopt},
      {"01.01.0000", std::nullopt},
      {"1.02.2024", std::nullopt},
      {"01-02-2024", std::nullopt},
      {"01.02.2024 ", std::nullopt},
      {"0a.02.2024", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : dates) EXPECT_EQ(Parse_Dd_Mm_Yyyy(c.text), c.day) << '"' << c.text << '"';
  const struct {
    const char* text;
    // Midnight is a valid 0, so callers must test for a value, not for nonzero. 24:00:00 is
    // refused, which makes 86399 the largest result.
    std::optional<int32_t> seconds;
  } times[] = {
      {"00:00:00", 0},
      {"10:05:30", 10 * 3600 + 5 * 60 + 30},
      {"23:59:59", 86399},
      {"24:00:00", std::nullopt},
      {"10:60:00", std::nullopt},
      {"10:00:60", std::nullopt},
      {"10:00: 5", std::nullopt},
      {"10.00.00", std::nullopt},
      {"1:00:00", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : times) EXPECT_EQ(Parse_Hh_Mm_Ss(c.text), c.seconds) << '"' << c.text << '"';
}

}  // namespace
}  // namespace call_record_test
