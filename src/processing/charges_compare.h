#pragma once
// Two periods' charges side by side: this period's subscribers and departments with
// the other period's calls and cost, and the change in rubles and percent. A row of
// either period is a row of the comparison; a row that one period lacks counts
// nothing there. Each period is rated by its own days (the plan's lines in force
// then), so the two results come from two tallies of one plan.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "processing/charges.h"

struct Compared_Charges {
  std::string Name;                            // a subscriber's number or a department's name (Windows-1251)
  int32_t Entry = -1;                          // a subscriber's entry in the directory, or -1
  bool Listed = true;                          // a department: false for the subscribers the directory does not know
  int64_t Calls = 0, Kopecks = 0;              // this period
  int64_t Other_Calls = 0, Other_Kopecks = 0;  // the other period

  int64_t Change_Kopecks() const { return Kopecks - Other_Kopecks; }
  // The change in tenths of a percent of the other period's cost, rounded half away
  // from zero; nothing where the other period has no calls or cost nothing.
  std::optional<int64_t> Change_Tenths_Percent() const;
};

struct Charges_Comparison {
  std::vector<Compared_Charges> Subscribers;  // by number (bytes), as Charges_Result
  std::vector<Compared_Charges> Departments;  // as Charges_Result: by name, the unknown last
  Compared_Charges Totals;
};

// This period's charges beside the other's. Throws std::bad_alloc.
Charges_Comparison Compare_Charges(const Charges_Result& now, const Charges_Result& other);

// The period before [first, last] (date-time days) of the same length.
struct Day_Period {
  int64_t First = 0, Last = 0;
};
Day_Period Previous_Period(int64_t first, int64_t last);
