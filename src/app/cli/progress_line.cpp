/*
 * Overwrites one status line by means of carriage returns, remembering in Shown_Length how much
 * the next write or Clear must blank out.
 */
#include "app/cli/progress_line.h"

Progress_Line::Progress_Line(std::ostream& err, bool enabled, int delay_ms)
    : Err(err), Enabled(enabled), Delay(std::chrono::milliseconds(delay_ms)), Started(Clock::now()) {}

void Progress_Line::Show(int day, int days, const std::string& records) {
  if (!Enabled) return;
  const auto now = Clock::now();
  if (now - Started < Delay) return;
  // The first line and those of the last day are exempt from this limit.
  if (Shown_Length > 0 && now - Last_Shown < std::chrono::milliseconds(100) && day < days) return;
  Last_Shown = now;
  const std::string line =
      "tariff-report: day " + std::to_string(day) + " of " + std::to_string(days) + ", " + records + " records";
  std::string text = "\r" + line;
  // After 60 characters, a line of 57 gets 3 blanks, so no old tail remains.
  if (line.size() < Shown_Length) text.append(Shown_Length - line.size(), ' ');
  Err << text << std::flush;
  Shown_Length = line.size();
  // The cursor stays at the end of the line; the next write starts with "\r".
}

void Progress_Line::Clear() {
  if (Shown_Length == 0) return;
  Err << '\r' << std::string(Shown_Length, ' ') << '\r' << std::flush;
  Shown_Length = 0;
}
