#pragma once
// One line on a terminal's standard error that is rewritten in place: shown only once
// the run has lasted longer than the delay, at most ten times a second, and cleared
// before any message and at the end.
#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

class Progress_Line {
 public:
  // enabled: standard error is a terminal and the progress is wanted.
  Progress_Line(std::ostream& err, bool enabled, int delay_ms);
  ~Progress_Line() { Clear(); }
  Progress_Line(const Progress_Line&) = delete;
  Progress_Line& operator=(const Progress_Line&) = delete;

  // "day <day> of <days>, <records> records".
  void Show(int day, int days, const std::string& records);
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& Err;
  bool Enabled;
  Clock::duration Delay;
  Clock::time_point Started;
  Clock::time_point Last_Shown{};
  size_t Shown_Length = 0;
};
