#include "processing/statistics.h"

#include <cstdint>

#include "data/call_record.h"

Tally_Result Call_Tally(Stat_Counters& stats, std::string_view line) {
  int64_t* counts[4] = {&stats.Inner_Count, &stats.In_Count, &stats.Out_Count, &stats.Outer_Count};
  int64_t* times[4] = {&stats.Inner_Time, &stats.In_Time, &stats.Out_Time, &stats.Outer_Time};
  int type = Call_Type_Index(Field_Text(line, F_Type));
  if (type < 0) return Tally_Result::Not_Counted;
  *counts[type] += 1;
  std::optional<int32_t> seconds = Dur_To_Sec(Field_Text(line, F_Talk_Dur));
  if (!seconds) return Tally_Result::Counted_Without_Duration;
  *times[type] += *seconds;
  return Tally_Result::Counted;
}

std::string Two_Digits(int value) {
  // The value is taken as a byte, 0 to 255.
  int v = static_cast<uint8_t>(value);
  if (v >= 99) return "99";
  return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

std::string Sec_To_Dur(int64_t seconds) {
  // A duration field may carry a sign in each part, so a total can be negative: one
  // minus, then the parts of its size.
  if (seconds < 0) {
    // Appended to a string of its own: "-" + a temporary makes g++ 12 at -O3 warn
    // falsely of overlapping copies (-Wrestrict).
    std::string text(1, '-');
    text += Sec_To_Dur(seconds == INT64_MIN ? INT64_MAX : -seconds);
    return text;
  }
  int64_t days = seconds / 86400;
  int64_t r = seconds - days * 86400;
  int64_t hours = r / 3600;
  int64_t minutes = (r - hours * 3600) / 60;
  int64_t secs = r - hours * 3600 - minutes * 60;
  return std::to_string(days) + ":" + Two_Digits(static_cast<int>(hours)) + ":" +
         Two_Digits(static_cast<int>(minutes)) + ":" + Two_Digits(static_cast<int>(secs));
}

Stat_Captions Stat_Texts(Stat_Counters& s) {
  s.Found_Count = s.Inner_Count + s.In_Count + s.Out_Count + s.Outer_Count;
  s.Found_Time = s.Inner_Time + s.In_Time + s.Out_Time + s.Outer_Time;
  Stat_Captions c;
  c[L_File_Count] = std::to_string(s.Files_Read);
  c[L_Str_Read] = std::to_string(s.Lines_Read);
  c[L_Str_Find] = std::to_string(s.Found_Count);
  c[L_Inner] = std::to_string(s.Inner_Count);
  c[L_In] = std::to_string(s.In_Count);
  c[L_Out] = std::to_string(s.Out_Count);
  c[L_Outer] = std::to_string(s.Outer_Count);
  c[L_Str_Find_T] = Sec_To_Dur(s.Found_Time);
  c[L_Inner_T] = Sec_To_Dur(s.Inner_Time);
  c[L_In_T] = Sec_To_Dur(s.In_Time);
  c[L_Out_T] = Sec_To_Dur(s.Out_Time);
  c[L_Outer_T] = Sec_To_Dur(s.Outer_Time);
  return c;
}
