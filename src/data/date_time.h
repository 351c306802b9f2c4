#pragma once
// Date-times are a double counting days from 30 December 1899, with the time of day
// as the fraction. Every conversion between that value and a calendar date lives here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Civil_Date_Time {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, Msec = 0;
};

double Encode_Date(int year, int month, int day);
double Encode_Date_Time(const Civil_Date_Time& dt);
Civil_Date_Time Decode_Date_Time(double value);

// "dd.mm.yyyy" whatever the regional settings say.
std::string Format_Dd_Mm_Yyyy(double value);

// The day (the date-time value of its midnight) of a real date "dd.mm.yyyy", years
// 0001 to 9999; nothing for any other text.
std::optional<int64_t> Parse_Dd_Mm_Yyyy(std::string_view text);
namespace Date_Time_Detail {
// The number of the two decimal digits at p, or 100 and above when one is not a digit.
inline unsigned Two_Digit_Value(const char* p) {
  const unsigned high = static_cast<unsigned char>(p[0]) - 48u, low = static_cast<unsigned char>(p[1]) - 48u;
  return high < 10 && low < 10 ? high * 10 + low : 100;
}
}  // namespace Date_Time_Detail

// Seconds after midnight of a real time "HH:MM:SS", 00:00:00 to 23:59:59; nothing for
// any other text. Inline: the traffic load reads one for every record.
inline std::optional<int32_t> Parse_Hh_Mm_Ss(std::string_view text) {
  using Date_Time_Detail::Two_Digit_Value;
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  const char* p = text.data();
  const unsigned hour = Two_Digit_Value(p), minute = Two_Digit_Value(p + 3), second = Two_Digit_Value(p + 6);
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return static_cast<int32_t>(hour * 3600 + minute * 60 + second);
}
