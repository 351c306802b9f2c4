/*
 * Lines up two finished charge results row by row and works out the change between them.
 * Compare_Charges merges the subscribers and then the departments, each under the ordering its
 * list already has, and copies the totals directly. The percentage is worked out on request from a
 * finished row, and Previous_Period is plain day arithmetic.
 */
#include "processing/charges_compare.h"

#include <algorithm>

#include "data/cp1251.h"

namespace {

// The rows of two lists ordered alike (`less`), merged: a row of both once.
template <class Rows, class Less, class Make>
std::vector<Compared_Charges> Merge(const Rows& now, const Rows& other, Less less, Make make) {
  std::vector<Compared_Charges> rows;
  rows.reserve(std::max(now.size(), other.size()));
  size_t i = 0, j = 0;
  while (i < now.size() || j < other.size()) {
    // When neither row is less than the other their keys are equal, so both flags are set and both
    // indexes move. This holds only if both lists are already sorted by this same less. For
    // example, A, C against A, B gives A from both, B from the other list alone, then C.
    const bool take_now = j == other.size() || (i < now.size() && !less(other[j], now[i]));
    const bool take_other = i == now.size() || (j < other.size() && !less(now[i], other[j]));
    // On a match the name and the directory entry come from this period's row.
    Compared_Charges row = make(take_now ? now[i] : other[j]);
    row.Calls = take_now ? now[i].Calls : 0;
    row.Kopecks = take_now ? now[i].Kopecks : 0;
    row.Other_Calls = take_other ? other[j].Calls : 0;
    row.Other_Kopecks = take_other ? other[j].Kopecks : 0;
    rows.push_back(std::move(row));
    i += take_now ? 1 : 0;
    j += take_other ? 1 : 0;
  }
  return rows;
}

}  // namespace

std::optional<int64_t> Compared_Charges::Change_Tenths_Percent() const {
  if (Other_Calls == 0 || Other_Kopecks == 0) return std::nullopt;
  // Change * 1000 / Other, half away from zero; a change of 64-bit kopecks could leave
  // 64 bits when multiplied, so in 128.
  const __int128 scaled = static_cast<__int128>(Change_Kopecks()) * 1000;
  const __int128 other = Other_Kopecks;
  const __int128 whole = scaled / other, rest = scaled % other;
  // Division truncates toward zero, so a remainder of half the divisor or more moves the result
  // one step outward. The sign is taken from the operands because whole may be 0. A change of -1
  // on 16 gives -1000 / 16 = -62, rest -8, and so -63.
  const __int128 rounded =
      whole +
      (2 * (rest < 0 ? -rest : rest) >= (other < 0 ? -other : other) ? ((scaled < 0) != (other < 0) ? -1 : 1) : 0);
  return static_cast<int64_t>(rounded);
}

Charges_Comparison Compare_Charges(const Charges_Result& now, const Charges_Result& other) {
  Charges_Comparison c;
  c.Subscribers = Merge(
      now.Subscribers, other.Subscribers,
      [](const Subscriber_Charges& a, const Subscriber_Charges& b) { return a.Number < b.Number; },
      [](const Subscriber_Charges& s) { return Compared_Charges{s.Number, s.Entry, true, 0, 0, 0, 0}; });
  // The departments come by name, the unknown subscribers' row last.
  c.Departments = Merge(
      now.Departments, other.Departments,
      [](const Department_Charges& a, const Department_Charges& b) {
        if (a.Listed != b.Listed) return a.Listed;
        return Cp1251_Less(a.Name, b.Name);
      },
      [](const Department_Charges& d) { return Compared_Charges{d.Name, -1, d.Listed, 0, 0, 0, 0}; });
  c.Totals = {"", -1, true, now.Calls, now.Kopecks, other.Calls, other.Kopecks};
  return c;
}

Day_Period Previous_Period(int64_t first, int64_t last) {
  // Both ends are inclusive: days 10 to 16 are 7 days and give 3 to 9.
  const int64_t days = last - first + 1;
  return {first - days, first - 1};
}
