#pragma once
// The tariff plan: what a call to a number costs. A sheet (sheet_file.h) of six
// cells a row: prefix; direction name; price per minute in rubles; step in seconds;
// free seconds; connection fee in rubles; then three optional cells that narrow when
// the line applies: days (Day_Set: "пн".."вс", ranges "пн-пт", "рабочие", "выходные",
// separated by ","; empty: every day), time ("ЧЧ:ММ-ЧЧ:ММ", the start included, the end not; an
// end at or before the start runs past midnight; empty: the whole day) and valid from
// ("дд.мм.гггг"; empty: always).
//
// A call is rated at its moment (Call_Moment) by the line whose prefix is the longest
// one the called number starts with among the lines whose days, time and valid-from
// admit the moment; among lines of that prefix, the one valid from the latest date.
// The empty prefix is the default rate. The days and the time admit a moment each on
// its own: "пт" with "20:00-08:00" is Friday from midnight to 08:00 and from 20:00
// on. Two lines of one prefix and one valid-from whose days and times overlap are a
// fault of the plan. A call is rated wholly by the line of its start.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/day_set.h"
#include "data/file_access.h"
#include "data/sheet_file.h"

// The most a price or a connection fee may be, in rubles.
inline constexpr int64_t Tariff_Max_Rubles = 1'000'000;

// When a call starts, as the plan looks at it: the day (the date-time value of its
// midnight), the seconds after midnight, and its state: weekday (Monday 0) * 2 + 1
// when it is a day off. Weekday_Of and the calendar (days_off.h) make one.
struct Call_Moment {
  int64_t Day = 0;
  int32_t Second = 0;
  uint8_t Day_State = 0;
};

struct Tariff_Rate {
  std::string Prefix;      // digits; empty for the default rate
  std::string Name;        // the direction (Windows-1251)
  int64_t Price = 0;       // rubles per minute, in ten-thousandths of a ruble
  int32_t Step = 60;       // seconds, at least 1
  int32_t Free = 0;        // seconds, at least 0
  int64_t Connection = 0;  // rubles, in ten-thousandths of a ruble
  long Line = 0;           // its line in the plan file
  // The days it applies on: bit Day_State (weekday * 2 + day off) of Call_Moment.
  uint16_t Days = Every_Day;
  int32_t Start = 0, End = 0;                               // seconds after midnight; equal: the whole day
  int64_t Valid_From = Always;                              // the date-time day it applies from
  std::string Days_Text{}, Time_Text{}, Valid_From_Text{};  // its cells as written (Windows-1251)

  static constexpr uint16_t Every_Day = 0x3FFF;
  static constexpr int64_t Always = INT64_MIN;
  // Whether days, time or a date narrow it.
  bool Banded() const { return Days != Every_Day || Start != End || Valid_From != Always; }
};

class Tariff_Plan {
 public:
  const std::vector<Tariff_Rate>& Rates() const { return All; }
  // Adds a rate; false (and nothing added) when it overlaps a rate of its prefix and
  // its valid-from (Overlapping tells which).
  bool Add(Tariff_Rate rate);
  // The index of the rate that overlaps this one, or -1.
  int Overlapping(const Tariff_Rate& rate) const;
  // Whether a line of the plan is banded: without, every moment is rated alike and a
  // call needs none.
  bool Banded() const { return Any_Banded; }
  // The index of the rate of that number at that moment (see above), or -1 when none
  // fits and there is no default rate for it.
  int Rate_Of(std::string_view number, const Call_Moment& moment) const {
    // The nodes of the number's prefixes that have lines, deepest last; then the
    // deepest with a line for the moment.
    std::array<int32_t, 32> path;
    size_t depth = 0;
    int32_t node = 0;
    if (Nodes[0].Rate >= 0) path[depth++] = Nodes[0].Rate;
    for (char c : number) {
      const unsigned digit = static_cast<unsigned char>(c) - 48u;
      if (digit > 9) break;
      node = Nodes[static_cast<size_t>(node)].Next[digit];
      if (node == 0) break;
      const int32_t first = Nodes[static_cast<size_t>(node)].Rate;
      if (first < 0) continue;
      if (depth == path.size()) return Rate_Of_Each_Node(number, moment);  // no number is that long
      path[depth++] = first;
    }
    while (depth > 0)
      if (const int32_t rate = Admitted(path[--depth], moment); rate >= 0) return rate;
    return -1;
  }
  // The index of the first rate of exactly this prefix (the latest valid-from), or -1.
  int Rate_Of_Prefix(std::string_view prefix) const;

 private:
  // A tree of the prefixes by their digits; node 0 is the empty prefix, and a child
  // 0 means none.
  // A child 0 means none. Rate is the first of the node's rates, the latest valid-from
  // first; Bands[rate].Next the next of them, -1 after the last.
  struct Node {
    std::array<int32_t, 10> Next{};
    int32_t Rate = -1;
  };
  // Rate_Of looking at every node of the number's path on the way down.
  int Rate_Of_Each_Node(std::string_view number, const Call_Moment& moment) const;
  // The first rate of the chain from `rate` that admits the moment, or -1.
  int32_t Admitted(int32_t rate, const Call_Moment& moment) const {
    for (; rate >= 0; rate = Bands[static_cast<size_t>(rate)].Next)
      if (Bands[static_cast<size_t>(rate)].Admits(moment)) return rate;
    return -1;
  }
  // A rate's days, time and valid-from beside the next of its chain, apart from the
  // rest of the rate so that the chains are read from a few cache lines.
  struct Band {
    int64_t Valid_From = Tariff_Rate::Always;
    int32_t Start = 0, End = 0;
    int32_t Next = -1;
    uint16_t Days = Tariff_Rate::Every_Day;
    bool Admits(const Call_Moment& moment) const {
      if ((Days >> moment.Day_State & 1u) == 0 || moment.Day < Valid_From) return false;
      if (Start == End) return true;
      return Start < End ? moment.Second >= Start && moment.Second < End
                         : moment.Second >= Start || moment.Second < End;
    }
  };
  std::vector<Node> Nodes{Node{}};
  std::vector<Tariff_Rate> All;
  std::vector<Band> Bands;  // by rate
  bool Any_Banded = false;
};

// A plan file read: the plan when every line is good and there is at least one rate,
// else every fault found (a plan without a rate is one fault of the whole file).
struct Plan_Read {
  std::optional<Tariff_Plan> Plan;
  std::vector<Sheet_Error> Errors;      // by line
  std::optional<Read_Failure> Failure;  // the file could not be read
};

// The plan of a sheet's text.
Plan_Read Parse_Tariff_Plan(std::string_view text);
// The plan in a file. Throws std::bad_alloc.
Plan_Read Read_Tariff_Plan(const std::string& path);
