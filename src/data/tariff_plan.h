#pragma once
// The tariff plan: what a call to a number costs. A sheet (sheet_file.h) of six
// cells a row: prefix; direction name; price per minute in rubles; step in seconds;
// free seconds; connection fee in rubles. A call is rated by the rate whose prefix is
// the longest one the called number starts with; the empty prefix is the default rate.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/file_access.h"
#include "data/sheet_file.h"

// The most a price or a connection fee may be, in rubles.
inline constexpr int64_t Tariff_Max_Rubles = 1'000'000;

struct Tariff_Rate {
  std::string Prefix;      // digits; empty for the default rate
  std::string Name;        // the direction (Windows-1251)
  int64_t Price = 0;       // rubles per minute, in ten-thousandths of a ruble
  int32_t Step = 60;       // seconds, at least 1
  int32_t Free = 0;        // seconds, at least 0
  int64_t Connection = 0;  // rubles, in ten-thousandths of a ruble
  long Line = 0;           // its line in the plan file
};

class Tariff_Plan {
 public:
  const std::vector<Tariff_Rate>& Rates() const { return All; }
  // Adds a rate; false (and nothing added) when its prefix is already there.
  bool Add(Tariff_Rate rate);
  // The index of the rate whose prefix is the longest that number starts with, or -1
  // when no prefix fits and there is no default rate.
  int Rate_Of(std::string_view number) const {
    int32_t node = 0, best = Nodes[0].Rate;
    for (char c : number) {
      const unsigned digit = static_cast<unsigned char>(c) - 48u;
      if (digit > 9) break;
      node = Nodes[static_cast<size_t>(node)].Next[digit];
      if (node == 0) break;
      if (Nodes[static_cast<size_t>(node)].Rate >= 0) best = Nodes[static_cast<size_t>(node)].Rate;
    }
    return best;
  }
  // The index of the rate of exactly this prefix, or -1.
  int Rate_Of_Prefix(std::string_view prefix) const;

 private:
  // A tree of the prefixes by their digits; node 0 is the empty prefix, and a child
  // 0 means none.
  struct Node {
    std::array<int32_t, 10> Next{};
    int32_t Rate = -1;
  };
  std::vector<Node> Nodes{Node{}};
  std::vector<Tariff_Rate> All;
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
