#pragma once
// tariff-report: reads the days of a period with the window's core, filters and groups
// them as the window would, and writes the report that the window would show.
#include <functional>
#include <ostream>

// Exit status: 0 done, 1 the report could not be written (also: a day file became
// shorter or disappeared while it was read), 2 bad arguments.
inline constexpr int Exit_Ok = 0;
inline constexpr int Exit_Write_Failed = 1;
inline constexpr int Exit_Day_File_Changed = 1;
inline constexpr int Exit_Bad_Arguments = 2;

// argv[1..argc-1] in the terminal's encoding. The report goes to `out` unless --output
// names a file; messages, usage and errors go to `err`. A progress line per day is
// written to `err` when err_is_terminal and --quiet is not given. after_counting (tests)
// runs after the day files have been read once, before the report is written.
int Cli_Main(int argc, char** argv, std::ostream& out, std::ostream& err,
             bool err_is_terminal = false, const std::function<void()>& after_counting = {});
