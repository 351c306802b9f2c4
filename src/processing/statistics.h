#pragma once
// Call statistics: counts and talk-time totals by call type.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The twelve counters, in the order in which their captions are listed.
// Time totals are 64-bit: a year of a busy exchange passes 68 years of talk time.
struct Stat_Counters {
  int64_t Files_Read = 0;   // day files found in the period
  int64_t Lines_Read = 0;   // lines read and handled
  int64_t Found_Count = 0;  // sum of the four type counts (recomputed by Stat_Texts)
  int64_t Inner_Count = 0;  // "вн"
  int64_t In_Count = 0;     // "вх"
  int64_t Out_Count = 0;    // "ис"
  int64_t Outer_Count = 0;  // "тр"
  int64_t Found_Time = 0;   // sum of the four totals, seconds (recomputed by Stat_Texts)
  int64_t Inner_Time = 0;
  int64_t In_Time = 0;
  int64_t Out_Time = 0;
  int64_t Outer_Time = 0;
};

// Caption texts of the statistics labels, in the order of Stat_Counters:
// L_File_Count, L_Str_Read, L_Str_Find, L_Inner, L_In, L_Out, L_Outer,
// L_Str_Find_T, L_Inner_T, L_In_T, L_Out_T, L_Outer_T.
enum Stat_Caption_Index : int {
  L_File_Count = 0,
  L_Str_Read,
  L_Str_Find,
  L_Inner,
  L_In,
  L_Out,
  L_Outer,
  L_Str_Find_T,
  L_Inner_T,
  L_In_T,
  L_Out_T,
  L_Outer_T
};
using Stat_Captions = std::array<std::string, 12>;

// The result of counting one record.
enum class Tally_Result { Not_Counted, Counted, Counted_Without_Duration };

// Counts one stored record by its type (field 1) and adds its talk duration (field 9).
// A duration that does not convert leaves the count raised and adds nothing.
Tally_Result Call_Tally(Stat_Counters& stats, std::string_view line);

// Recomputes Found_Count and Found_Time and returns the twelve caption texts.
Stat_Captions Stat_Texts(Stat_Counters& stats);

// "D:HH:MM:SS", days without leading zeros; a negative value with one leading minus
// and the parts of its size ("-0:00:00:01").
std::string Sec_To_Dur(int64_t seconds);
// Two decimal digits; 99 and above give "99".
std::string Two_Digits(int value);
