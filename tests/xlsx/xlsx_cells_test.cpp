// The call table's texts as spreadsheet values: which texts read as numbers, dates,
// times of day and durations, and which stay text.
#include <gtest/gtest.h>

#include <optional>

#include "data/date_time.h"
#include "output/xlsx/xlsx_cells.h"

// Each row gives a cell kind, a text and the number the conversion must return, with no number
// where the text has to stay text. Dates are expected as day counts, times of day as a fraction of
// a day, and durations as days plus a fraction. The loop at the end runs all rows through one call
// and checks first whether there is a number, then its value.
TEST(Xlsx_Number, Texts_Of_Each_Kind) {
  // Seconds in a day, the divisor for times and durations: 09:00:05 is 9 * 3600 + 5 = 32405
  // seconds, so the cell holds 32405 / 86400, about 0.375.
  constexpr double Day = 86400;
  struct Case {
    Xlsx_Kind kind;
    const char* text;
    std::optional<double> number;
  } cases[] = {
      {Xlsx_Kind::Text, "07", std::nullopt},
      {Xlsx_Kind::Text, "12", std::nullopt},
      {Xlsx_Kind::Whole, "1", 1},
      {Xlsx_Kind::Whole, "1048576", 1048576},
      {Xlsx_Kind::Whole, "999999999999999", 999999999999999.0},
      {Xlsx_Kind::Whole, "1000000000000000", std::nullopt},  // more than a spreadsheet number holds
      {Xlsx_Kind::Whole, "007", std::nullopt},               // a leading zero is kept as text
      {Xlsx_Kind::Whole, "0", 0},
      {Xlsx_Kind::Whole, "", std::nullopt},
      {Xlsx_Kind::Whole, "-1", std::nullopt},
      {Xlsx_Kind::Whole, "12a", std::nullopt},
      {Xlsx_Kind::Date, "01.05.2024", Encode_Date(2024, 5, 1)},
      {Xlsx_Kind::Date, "29.02.2024", Encode_Date(2024, 2, 29)},
      {Xlsx_Kind::Date, "01.03.1900", 61},
      {Xlsx_Kind::Date, "28.02.1900", std::nullopt},  // spreadsheets count these days differently
      {Xlsx_Kind::Date, "31.12.9999", Encode_Date(9999, 12, 31)},
      {Xlsx_Kind::Date, "31.02.2024", std::nullopt},
      {Xlsx_Kind::Date, "1.5.2024", std::nullopt},
      {Xlsx_Kind::Date, "01.05.24", std::nullopt},
      {Xlsx_Kind::Date, " ", std::nullopt},
      {Xlsx_Kind::Time, "00:00:00", 0},
      {Xlsx_Kind::Time, "09:00:05", 32405 / Day},
      {Xlsx_Kind::Time, "23:59:59", 86399 / Day},
      {Xlsx_Kind::Time, "24:00:00", std::nullopt},
      {Xlsx_Kind::Time, "9:00:05", std::nullopt},
      {Xlsx_Kind::Time, "09:60:00", std::nullopt},
      {Xlsx_Kind::Duration, "00:00:01:40", 100 / Day},
      {Xlsx_Kind::Duration, "01:00:00:00", 1},
      {Xlsx_Kind::Duration, "00:25:00:00", 90000 / Day},  // the parts count as they stand
      {Xlsx_Kind::Duration, "99:23:59:59", (99 * Day + 86399) / Day},
      {Xlsx_Kind::Duration, "00:00: 5:07", std::nullopt},
      {Xlsx_Kind::Duration, "00:00:00:5x", std::nullopt},
      {Xlsx_Kind::Duration, "00:00:01:4", std::nullopt},
      {Xlsx_Kind::Duration, "00.00.01.40", std::nullopt},
      {Xlsx_Kind::Duration, "09:00:05", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> number = Xlsx_Number(c.kind, c.text);
    // Must stay an ASSERT: the value check below tests only one side and then dereferences both. A
    // mismatch ends the test, so the rows after it are not run.
    ASSERT_EQ(number.has_value(), c.number.has_value()) << c.text;
    if (number) {
      // Compared within a few units in the last place, because fractions such as 100 / 86400 have
      // no exact binary form.
      EXPECT_DOUBLE_EQ(*number, *c.number) << c.text;
    }
  }
}

TEST(Xlsx_Number, Column_Kinds) {
  const Xlsx_Kind text = Xlsx_Kind::Text;
  // One kind per column, in column order. If Col_Count grew, the array would still compile and its
  // missing tail would be value-initialized, so a new column needs its own entry here.
  const std::array<Xlsx_Kind, Col_Count> expected{Xlsx_Kind::Whole,
                                                  text,
                                                  text,
                                                  text,
                                                  text,
                                                  Xlsx_Kind::Date,
                                                  Xlsx_Kind::Time,
                                                  Xlsx_Kind::Duration,
                                                  Xlsx_Kind::Date,
                                                  Xlsx_Kind::Time,
                                                  Xlsx_Kind::Duration,
                                                  text,
                                                  text,
                                                  text,
                                                  text,
                                                  text};
  EXPECT_EQ(Call_Column_Kind, expected);
}

// The day count may have one digit or several and a leading minus, but the hours need two digits:
// 3:01:02:03 is 3 * 86400 + 3723 = 262923 seconds, while 0:0:00:00 is refused.
TEST(Caption_Seconds, Statistics_Time_Captions) {
  struct Case {
    const char* caption;
    // Empty for an unreadable caption, which keeps it apart from a real zero such as 0:00:00:00.
    std::optional<int64_t> seconds;
  } cases[] = {
      {"0:00:00:00", 0},
      {"0:00:02:00", 120},
      {"3:01:02:03", 3 * 86400 + 3723},
      {"1234:00:00:01", 1234LL * 86400 + 1},
      {"-0:00:00:01", -1},
      {"0:0:00:00", std::nullopt},
      {"1:00:00", std::nullopt},
      {":00:00:00", std::nullopt},
      {"x:00:00:00", std::nullopt},
      {"", std::nullopt},
  };
  // Comparing the optionals checks presence and value at once, and a failed row does not stop the
  // rest.
  for (const Case& c : cases) EXPECT_EQ(Caption_Seconds(c.caption), c.seconds) << c.caption;
}
