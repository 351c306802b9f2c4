/*
 * Folds missing days, arriving in order, into ranges of consecutive days and writes the first few
 * as short date texts.
 */
#include "processing/missing_days.h"

#include <algorithm>

#include "data/date_time.h"

void Missing_Days::Add(double day) {
  ++Days;
  if (Ranges > 0 && Latest.Last + 1 == day) {
    Latest.Last = day;
  } else {
    Latest = {day, day};
    ++Ranges;
  }
  // Stored again with each day, so a named range's end grows with Latest; later ranges are only
  // counted.
  if (Ranges <= static_cast<int64_t>(Named)) Named_Ranges[static_cast<size_t>(Ranges - 1)] = Latest;
}

std::string Day_Range_Text(const Day_Range& range, std::string_view dash) {
  std::string last = Format_Dd_Mm_Yyyy(range.Last);
  if (range.First == range.Last) return last;
  std::string first = Format_Dd_Mm_Yyyy(range.First);
  // Characters 5 to 9 are ".yyyy": 03.05.2024 and 07.05.2024 share them, so the first shrinks to
  // 03.05.
  if (first.size() == 10 && last.size() == 10 && first.compare(5, 5, last, 5, 5) == 0) first.resize(5);
  return first + std::string(dash) + last;
}

std::string Missing_Days::Named_Text(std::string_view dash) const {
  std::string text;
  const size_t named = static_cast<size_t>(std::min<int64_t>(Ranges, static_cast<int64_t>(Named)));
  for (size_t i = 0; i < named; ++i) {
    if (i > 0) text += ", ";
    text += Day_Range_Text(Named_Ranges[i], dash);
  }
  return text;
}
