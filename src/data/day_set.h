#pragma once
// A set of days of the week, as the operator's sheets name them ("Дни"): "пн" to "вс",
// ranges of them ("пн-пт", "пт-пн" goes on over the week's end), "рабочие" (the working
// days), "выходные" (the days off), joined by "," or blanks; letter case does not
// matter. An empty text is every day. The text is Windows-1251, the core's.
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
  bool operator==(const Day_Set&) const = default;
};

struct Day_Set::Parsed {
  std::optional<Day_Set> Set;
  std::string Problem;  // Windows-1251, when Set is empty
};

// The weekday (0 Monday .. 6 Sunday) of a day's date-time value (date_time.h).
int Weekday_Of(int64_t day);
