#pragma once
// The rules of the suspicious calls: a sheet (sheet_file.h) whose rows are each a rule,
// its name, its kind and the kind's cells:
//   NAME; time;   PREFIXES; HH:MM-HH:MM; DAYS     calls started in the band on the days
//   NAME; long;   PREFIXES; MINUTES               a call longer than MINUTES
//   NAME; burst;  PREFIXES; CALLS; MINUTES        more than CALLS calls within MINUTES
//   NAME; volume; LIMIT; мин | руб                a day's minutes (or cost) above LIMIT
//   NAME; spike;  TIMES; MINUTES                  a day's minutes above TIMES x the mean
//                                                 of the other days, and at least MINUTES
// PREFIXES: digits, several joined by "," or blanks; empty: every number. The band's
// end is not in it and it may go over midnight (22:00-07:00); DAYS as Day_Set reads
// them. Every rule looks at outgoing calls only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/day_set.h"
#include "data/file_access.h"
#include "data/sheet_file.h"

enum class Alert_Kind { Time, Long, Burst, Volume, Spike };

// The kind's name in the sheet ("time", ...).
const char* Alert_Kind_Name(Alert_Kind kind);

struct Alert_Rule {
  std::string Name;  // Windows-1251
  Alert_Kind Kind = Alert_Kind::Time;
  std::vector<std::string> Prefixes;  // empty: every called number
  // time: the band in seconds after midnight, [Band_From, Band_To), over midnight when
  // Band_From > Band_To, the whole day when they are equal.
  int32_t Band_From = 0, Band_To = 0;
  Day_Set Days;
  int64_t Seconds = 0;  // long: the longest a call may be; burst: the window; spike: the least minutes
  int64_t Calls = 0;    // burst: the most calls the window may hold
  int64_t Limit = 0;    // volume: seconds, or kopecks with In_Rubles
  bool In_Rubles = false;
  int64_t Times = 0;  // spike: the factor in ten-thousandths
  long Line = 0;      // its line in the rules file

  // Whether the called number starts with one of the prefixes (every number without any).
  bool Fits(std::string_view number) const;
};

struct Rules_Read {
  std::optional<std::vector<Alert_Rule>> Rules;
  std::vector<Sheet_Error> Errors;  // by line
  std::optional<Read_Failure> Failure;
};

// The rules of a sheet's text: every line good and at least one rule, or every fault.
Rules_Read Parse_Alert_Rules(std::string_view text);
// The rules in a file. Throws std::bad_alloc.
Rules_Read Read_Alert_Rules(const std::string& path);
