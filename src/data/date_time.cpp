/*
 * Converts between the day-count double and calendar dates, and writes and reads the dotted date
 * form. Both directions go through a count of days since 1 January 1970, shifted by a constant to
 * the 1899 base. The encoding functions take their fields as given; the text parser is where a
 * date is checked to exist.
 */
#include "data/date_time.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Days between 30 December 1899 and 1 January 1970.
constexpr int64_t Unix_Epoch_Day = 25569;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t Days_From_Civil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the very end; January and February
  // belong to the year before.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are moved down first to land in the right
  // 400-year era of 146097 days.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: 1 March gives 2 / 5 = 0, 1 April gives 155 / 5 = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void Civil_From_Days(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days gathered so far, so that dividing by 365 cannot run into the next
  // year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

int Days_In_Month(unsigned year, unsigned month) {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : Days[month - 1];
}

}  // namespace

double Encode_Date(int year, int month, int day) {
  return static_cast<double>(Days_From_Civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                             Unix_Epoch_Day);
}

double Encode_Date_Time(const Civil_Date_Time& dt) {
  double date = Encode_Date(dt.Year, dt.Month, dt.Day);
  double time = (((dt.Hour * 60.0 + dt.Minute) * 60.0 + dt.Second) * 1000.0 + dt.Msec) / 86400000.0;
  // Before the epoch the fraction still counts forward from midnight.
  return date >= 0 ? date + time : date - time;
}

Civil_Date_Time Decode_Date_Time(double value) {
  Civil_Date_Time dt;
  // NaN and infinity give the default, midnight of 30 December 1899; converting them to an integer
  // would be undefined.
  if (!std::isfinite(value)) return dt;
  double whole = std::trunc(value);
  Civil_From_Days(static_cast<int64_t>(whole) - Unix_Epoch_Day, dt.Year, dt.Month, dt.Day);
  // The fraction counts forward before the epoch as well: -1.25 is 29 December 1899, 06:00.
  int64_t ms = std::llround(std::fabs(value - whole) * 86400000.0);
  // A fraction within half a millisecond of the next midnight rounds up to a full day. The date is
  // already settled, so the time stops at 23:59:59.999.
  if (ms >= 86400000) ms = 86399999;
  dt.Msec = static_cast<int>(ms % 1000);
  ms /= 1000;
  dt.Second = static_cast<int>(ms % 60);
  ms /= 60;
  dt.Minute = static_cast<int>(ms % 60);
  dt.Hour = static_cast<int>(ms / 60);
  return dt;
}

std::string Format_Dd_Mm_Yyyy(double value) {
  Civil_Date_Time dt = Decode_Date_Time(value);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", dt.Day, dt.Month, dt.Year);
  return buf;
}

std::optional<int64_t> Parse_Dd_Mm_Yyyy(std::string_view text) {
  using Date_Time_Detail::Two_Digit_Value;
  if (text.size() != 10 || text[2] != '.' || text[5] != '.') return std::nullopt;
  const char* p = text.data();
  const unsigned day = Two_Digit_Value(p), month = Two_Digit_Value(p + 3);
  const unsigned century = Two_Digit_Value(p + 6), year_of_century = Two_Digit_Value(p + 8);
  // A non-digit reads as 100. For day and month the range checks below catch that; the two halves
  // of the year need their own test.
  if (century >= 100 || year_of_century >= 100) return std::nullopt;
  const unsigned year = century * 100 + year_of_century;
  // The month is checked before Days_In_Month uses it as a table index.
  if (year < 1 || month < 1 || month > 12 || day < 1 || static_cast<int>(day) > Days_In_Month(year, month))
    return std::nullopt;
  return Days_From_Civil(year, month, day) + Unix_Epoch_Day;
}
