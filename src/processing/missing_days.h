#pragma once
// The days of an update or filter job for which no day file existed: how many, in how
// many ranges of consecutive days, and the first few ranges by name. Nothing is
// allocated, whatever the length of the period.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Consecutive days, as the job's day cursor had them (date-time values, First <= Last).
struct Day_Range {
  double First = 0;
  double Last = 0;
};

struct Missing_Days {
  // Ranges named in the texts; with more, only their number is told.
  static constexpr size_t Named = 3;
  std::array<Day_Range, Named> Named_Ranges{};  // the first Ranges (at most Named) of them
  int64_t Ranges = 0;
  int64_t Days = 0;
  Day_Range Latest{};  // the range the last day added belongs to

  // The job found no file for `day`; days come in the job's order, one day apart.
  void Add(double day);
  bool Empty() const { return Days == 0; }
  // The named ranges, ", " between them, each "dd.mm.yyyy" for one day, "dd.mm" dash
  // "dd.mm.yyyy" within one year and "dd.mm.yyyy" dash "dd.mm.yyyy" otherwise: ASCII
  // and the dash as given.
  std::string Named_Text(std::string_view dash) const;
  // True when every range is named.
  bool All_Named() const { return Ranges <= static_cast<int64_t>(Named); }
};

// One range as Named_Text writes it.
std::string Day_Range_Text(const Day_Range& range, std::string_view dash);
