/*
 * Builds day-file names and turns call-type codes and duration texts into numbers. The type codes
 * are converted to Windows-1251 once, at start-up, and packed into 16-bit keys, so that a record's
 * type is compared as one number. Dur_To_Sec passes on the durations that are not plain digits;
 * each part is then parsed by itself, and one bad part rejects the whole text.
 */
#include "data/call_record.h"

#include <cstdio>

#include "data/cp1251.h"
#include "data/date_time.h"

const std::array<std::string, 4> Call_Type_Code{Utf8_To_1251("вн"), Utf8_To_1251("вх"), Utf8_To_1251("ис"),
                                                Utf8_To_1251("тр")};

namespace {

uint16_t Type_Key(std::string_view two) {
  return static_cast<uint16_t>((static_cast<uint8_t>(two[0]) << 8) | static_cast<uint8_t>(two[1]));
}

}  // namespace

// Must stay below Call_Type_Code in this file: initialization follows the order of definition, and
// the keys read those strings.
const std::array<uint16_t, 4> Call_Record_Detail::Type_Keys{Type_Key(Call_Type_Code[0]), Type_Key(Call_Type_Code[1]),
                                                            Type_Key(Call_Type_Code[2]), Type_Key(Call_Type_Code[3])};

std::string Day_Stamp(double date_time) {
  Civil_Date_Time dt = Decode_Date_Time(date_time);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", dt.Year, dt.Month, dt.Day);
  return buf;
}

std::string Day_File_Name(std::string_view tariff_dir, double date_time) {
  return Day_File_Name(tariff_dir, Day_Stamp(date_time));
}

std::string Day_File_Name(std::string_view tariff_dir, std::string_view day_stamp) {
  std::string name(tariff_dir);
  name += day_stamp;
  name += ".txt";
  return name;
}

namespace {

int Digit_Value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Above both bases, so the caller's test against the base rejects the character.
  return 99;
}

// One part of a duration: blanks, at most one sign, then decimal digits or a
// hexadecimal prefix and hexadecimal digits; nothing after the digits.
std::optional<int32_t> Part_To_Int(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Empty, blank and sign-only parts end here, as does a prefix without digits, such as "0x".
  if (i >= s.size()) return std::nullopt;
  int32_t value = 0;
  for (; i < s.size(); ++i) {
    int d = Digit_Value(s[i]);
    if (d >= base) return std::nullopt;
    value = value * base + d;  // at most two characters: no overflow
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<int32_t> Call_Record_Detail::Dur_To_Sec_Parts(std::string_view text) {
  static constexpr size_t Starts[4] = {0, 3, 6, 9};
  static constexpr int32_t Factors[4] = {86400, 3600, 60, 1};
  int32_t total = 0;
  for (int k = 0; k < 4; ++k) {
    std::string_view part = Starts[k] < text.size() ? text.substr(Starts[k], 2) : std::string_view{};
    std::optional<int32_t> v = Part_To_Int(part);
    if (!v) return std::nullopt;
    // A sign holds for its own part only: "00:-1:00:10" gives -3600 + 10 = -3590.
    total += *v * Factors[k];
  }
  return total;
}
