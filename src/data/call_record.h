#pragma once
// Layout of one call record (one line of a day file) and of the day-file names.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One-based start and length of the fifteen fields of a call record.
inline constexpr int Field_Count = 15;
inline constexpr std::array<int32_t, Field_Count> Field_Pos{1, 4, 7, 9, 11, 22, 31, 43, 54, 63, 75, 81, 89, 91, 97};
inline constexpr std::array<int32_t, Field_Count> Field_Len{2, 2, 1, 1, 10, 8, 11, 10, 8, 11, 5, 7, 1, 5, 26};

// Field indexes used by name elsewhere.
enum Field_Index : int {
  F_Module = 0,
  F_Type = 1,
  F_State = 2,
  F_Release = 3,
  F_Dial_Date = 4,
  F_Dial_Time = 5,
  F_Wait = 6,
  F_Talk_Date = 7,
  F_Talk_Time = 8,
  F_Talk_Dur = 9,
  F_Line_Out = 10,
  F_List_Out = 11,
  F_Aon = 12,
  F_Line_In = 13,
  F_List_In = 14
};

// The four counted call types, Windows-1251: "вн" internal, "вх" incoming,
// "ис" outgoing, "тр" transit, in this order.
extern const std::array<std::string, 4> Call_Type_Code;

namespace Call_Record_Detail {
// The two bytes of each Call_Type_Code as one number, in its order.
extern const std::array<uint16_t, 4> Type_Keys;
// The general form of Dur_To_Sec, for texts other than eight decimal digits.
std::optional<int32_t> Dur_To_Sec_Parts(std::string_view text);
}  // namespace Call_Record_Detail

// Index 0..3 of a two-character type text in Call_Type_Code (exact bytes), or -1.
// Inline, as the next two: the loops over every record (statistics, traffic) use it.
inline int Call_Type_Index(std::string_view code) {
  if (code.size() != 2) return -1;
  const uint16_t key = static_cast<uint16_t>((static_cast<uint8_t>(code[0]) << 8) | static_cast<uint8_t>(code[1]));
  for (int i = 0; i < 4; ++i)
    if (key == Call_Record_Detail::Type_Keys[static_cast<size_t>(i)]) return i;
  return -1;
}

// The substring at Field_Pos[index] of Field_Len[index] bytes, cut at the end of the record.
inline std::string_view Field_Text(std::string_view record, int index) {
  const size_t start = static_cast<size_t>(Field_Pos[index] - 1);
  if (start >= record.size()) return {};
  return record.substr(start, static_cast<size_t>(Field_Len[index]));
}

// "yyyymmdd" of a date-time (its time of day plays no part).
std::string Day_Stamp(double date_time);

// tariff_dir + "yyyymmdd" + ".txt"; nothing is inserted between the directory and the date.
std::string Day_File_Name(std::string_view tariff_dir, double date_time);
// The same with the date already written as "yyyymmdd".
std::string Day_File_Name(std::string_view tariff_dir, std::string_view day_stamp);

// Seconds of a DD:HH:MM:SS duration text; nothing when a part does not convert.
// Each part (characters 1-2, 4-5, 7-8, 10-11) is: leading blanks, at most one sign,
// then decimal digits or "$", "x", "X", "0x", "0X" and hexadecimal digits, nothing after.
inline std::optional<int32_t> Dur_To_Sec(std::string_view text) {
  // The usual form, eight decimal digits: no need to look for blanks, signs or prefixes.
  if (text.size() >= 11) {
    static constexpr size_t Starts[4] = {0, 3, 6, 9};
    static constexpr int32_t Factors[4] = {86400, 3600, 60, 1};
    int32_t total = 0;
    bool digits = true;
    for (int k = 0; k < 4 && digits; ++k) {
      const unsigned hi = static_cast<unsigned char>(text[Starts[k]]) - 48u;
      const unsigned lo = static_cast<unsigned char>(text[Starts[k] + 1]) - 48u;
      digits = hi < 10 && lo < 10;
      total += static_cast<int32_t>(hi * 10 + lo) * Factors[k];
    }
    if (digits) return total;
  }
  return Call_Record_Detail::Dur_To_Sec_Parts(text);
}
