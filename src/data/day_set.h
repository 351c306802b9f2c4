#pragma once
// A set of days of the week, as the operator's sheets name them ("Дни" of the tariff
// plan and of the rules of the suspicious calls alike): "пн" to "вс", ranges of them
// ("пн-пт", "пт-пн" goes on over the week's end), "рабочие" (the working days),
// "выходные" (the days off), joined by "," or blanks; letter case does not matter. An
// empty text is every day. The text is Windows-1251, the core's. Weekday names always
// mean the calendar weekday; which days are days off is the calendar's (days_off.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Day_Set {
  // Weekdays 0 (Monday) to 6 (Sunday), one bit each.
  uint8_t Weekdays = 0;
  bool Working_Days = false;  // "рабочие"
  bool Days_Off = false;      // "выходные"

  // The set of the text, or why it is none (Windows-1251).
  struct Parsed;
  static Parsed Parse(std::string_view text);
  // Whether a day of this weekday (0 Monday .. 6 Sunday) belongs to the set; is_day_off
  // tells whether that day is a day off.
  bool Admits(int weekday, bool is_day_off) const {
    if (weekday >= 0 && weekday < 7 && (Weekdays >> weekday & 1u) != 0) return true;
    return is_day_off ? Days_Off : Working_Days;
  }
  // The set as day states, bit weekday * 2 + (1 on a day off), the form the tariff
  // plan's lines keep (Call_Moment::Day_State): every day is 0x3FFF.
  uint16_t States() const {
    uint16_t states = Working_Days ? 0x1555 : 0;
    if (Days_Off) states |= 0x2AAA;
    for (int d = 0; d < 7; ++d)
      if ((Weekdays >> d & 1u) != 0) states = static_cast<uint16_t>(states | 3u << (2 * d));
    return states;
  }
  bool operator==(const Day_Set&) const = default;
};

struct Day_Set::Parsed {
  std::optional<Day_Set> Set;
  std::string Problem;  // why not, when Set is empty (Windows-1251): 'не понятно "…" (…)'
};

// The weekday (0 Monday .. 6 Sunday) of a day's date-time value (date_time.h): day 0,
// 30 December 1899, was a Saturday.
inline int Weekday_Of(int64_t day) { return static_cast<int>(((day + 5) % 7 + 7) % 7); }
