#pragma once
// tariff-report: reads the days of a period with the window's core, filters and groups
// them as the window would, and writes the report that the window would show, or the
// call table's rows as CSV.
//
// A run goes through its phases in turn: the arguments, the setup of the core, the
// output checked against the files the report reads and opened, the counting job
// (update or filter), the sort job (with --group), the writing, the output completed.
// Each phase that can end the run returns its exit status.
#include <functional>
#include <ostream>

#include "app/cli/cli_options.h"

class Tariff_Core;

// Exit status. 0: the report is complete. 1: the report could not be made or written
// (the output failed, a day file changed between the two readings or could not be
// read the second time, memory ran out); nothing is left at --output, and what had
// already gone to standard output or a device is said to be incomplete. 2: bad
// arguments, or a bad file named by them (--dir) or the settings file; --output naming
// a file that the report reads. 3: not one day file of the period exists (the report
// is written all the same). 4: the report is written but incomplete: some day files
// could not be read (each is named on standard error).
inline constexpr int Exit_Ok = 0;
inline constexpr int Exit_Failed = 1;
inline constexpr int Exit_Bad_Arguments = 2;
inline constexpr int Exit_No_Day_Files = 3;
inline constexpr int Exit_Incomplete = 4;

// What the program learns from its surroundings.
struct Cli_Terminal {
  // Standard error is a terminal: a progress line may be shown there.
  bool Err_Is_Terminal = false;
  // The encoding of the user's locale, taken when --encoding is not given.
  Report_Encoding Locale_Encoding = Report_Encoding::Utf8;
  // The progress line appears only when the reading has taken longer than this.
  int Progress_Delay_Ms = 1000;
  // The processors the program may run on: with two or more, the streamed report's
  // rows are laid out on that many threads (at most Max_Row_Lanes).
  int Processors = 1;
};
inline constexpr int Max_Row_Lanes = 4;

// argv[1..argc-1] in the terminal's encoding (file names as the file system's bytes).
// The report goes to `out` unless --output names a file; messages, usage and errors go
// to `err`. Test hooks: core_ready runs
// once the core is set up, before its first job; after_counting runs after the day
// files have been read once, before the report is written.
int Cli_Main(int argc, char** argv, std::ostream& out, std::ostream& err, const Cli_Terminal& terminal = {},
             const std::function<void()>& after_counting = {},
             const std::function<void(Tariff_Core&)>& core_ready = {});
