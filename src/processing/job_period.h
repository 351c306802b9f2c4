#pragma once
// The days an update or filter job reads: a value the caller takes once (the window
// from its pickers, the command line from --from and --to) and hands to Job_Start.
#include <optional>

// Made whole by Of: a period whose end lies before its start reads the start day
// alone and keeps the end it was given, for the window's status line.
struct Job_Period {
  double First = 0;  // full date-time values
  double Last = 0;
  std::optional<double> Reversed_End;  // the end given, when it lay before the start
  static Job_Period Of(double start, double end) {
    if (end < start) return {start, start, end};
    return {start, end, std::nullopt};
  }
};
