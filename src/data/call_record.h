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

// Index 0..3 of a two-character type text in Call_Type_Code (exact bytes), or -1.
int Call_Type_Index(std::string_view code);

// The substring at Field_Pos[index] of Field_Len[index] bytes, cut at the end of the record.
// Inline: the loops over every record (statistics, traffic) read fields with it.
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
std::optional<int32_t> Dur_To_Sec(std::string_view text);
