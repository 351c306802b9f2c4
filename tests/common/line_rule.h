#pragma once
// The rule for cutting day-file bytes into lines, one byte at a time and as plainly as
// it can be written: a line ends at a LF, CRs are dropped, a Ctrl-Z at the start of a
// line ends the file and inside a line ends its text, Kept_Length characters are kept.
// The line cutter's tests and its fuzz target hold the cutter to it.
#include <string>
#include <string_view>
#include <vector>

#include "processing/line_cutter.h"

inline std::vector<std::string> Rule_Lines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool started = false, cut = false;
  for (char c : bytes) {
    if (c == '\n') {
      lines.push_back(line.substr(0, Line_Cutter::Kept_Length));
      line.clear();
      started = cut = false;
      continue;
    }
    started = true;
    if (c == '\r' || cut) continue;
    if (c == 26) {
      if (line.empty()) return lines;
      cut = true;
      continue;
    }
    line.push_back(c);
  }
  if (started) lines.push_back(line.substr(0, Line_Cutter::Kept_Length));
  return lines;
}
