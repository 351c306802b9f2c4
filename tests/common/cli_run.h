#pragma once
// tariff-report run inside the test (Cli_Main) with these arguments after the program's
// name: its exit status and what it wrote to standard output and standard error; and
// the two ways the command-line tests read that text.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli_main.h"

namespace test_files {

struct Cli_Run {
  int Status = -1;
  std::string Out, Err;
};

inline Cli_Run Cli(std::vector<std::string> args, const Cli_Terminal& terminal = {},
                   const std::function<void()>& after_counting = {},
                   const std::function<void(Tariff_Core&)>& core_ready = {}) {
  args.insert(args.begin(), "tariff-report");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::ostringstream out, err;
  Cli_Run r;
  r.Status = Cli_Main(static_cast<int>(argv.size()), argv.data(), out, err, terminal, after_counting, core_ready);
  r.Out = out.str();
  r.Err = err.str();
  return r;
}

// The pieces of `text` each ended by `end` (what follows the last `end` is left out).
inline std::vector<std::string> Split(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find(end, from)) != std::string::npos; from = at + end.size())
    lines.push_back(text.substr(from, at - from));
  return lines;
}

// The words of a line, as the spaces separate them.
inline std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

}  // namespace test_files
