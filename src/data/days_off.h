#pragma once
// The production calendar: which days are days off. A sheet (sheet_file.h) of two
// cells a row: a date "дд.мм.гггг"; its kind, "выходной" (a day off) or "рабочий" (a
// working day). A listed day is of its kind whatever its weekday; any other day is a
// working day from Monday to Friday and a day off on Saturday and Sunday, which is
// also the calendar without a file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/file_access.h"
#include "data/sheet_file.h"
#include "data/tariff_plan.h"

class Days_Off_Calendar {
 public:
  // Lists a day; false (and nothing changed) when it is listed already.
  bool Add(int64_t day, bool off, long line);
  // The line a listed day comes from, or 0.
  long Line_Of(int64_t day) const;
  bool Is_Off(int64_t day) const {
    if (const auto listed = Listed.find(day); listed != Listed.end()) return listed->second.Off;
    return Weekday_Of(day) >= 5;
  }
  size_t Size() const { return Listed.size(); }
  // The moment of a call at that day and second, its day's state as the plan reads it.
  Call_Moment Moment(int64_t day, int32_t second) const {
    return {day, second, static_cast<uint8_t>(Weekday_Of(day) * 2 + (Is_Off(day) ? 1 : 0))};
  }

 private:
  struct Kind {
    bool Off = false;
    long Line = 0;
  };
  std::unordered_map<int64_t, Kind> Listed;
};

// A calendar file read: the calendar when every line is good (a file without a day
// lists none), else every fault found.
struct Calendar_Read {
  std::optional<Days_Off_Calendar> Calendar;
  std::vector<Sheet_Error> Errors;      // by line
  std::optional<Read_Failure> Failure;  // the file could not be read
};

// The calendar of a sheet's text.
Calendar_Read Parse_Days_Off(std::string_view text);
// The calendar in a file. Throws std::bad_alloc.
Calendar_Read Read_Days_Off(const std::string& path);
