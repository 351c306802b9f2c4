#pragma once
// tariff-report --charges PLAN [--subscribers FILE] [--calendar FILE]: the charges
// report instead of the call report. The plan, the directory and the days-off
// calendar are read before any day file; a faulty one
// ends the run with its FILE:LINE messages and status 2. The counting job then hands
// its accepted lines to a Charges_Sink, so the charges come out of the one reading of
// the day files and no record is kept (with --group too: the order does not matter
// for the charges).
#include <QString>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/cli/cli_options.h"
#include "data/days_off.h"
#include "data/subscriber_directory.h"
#include "data/tariff_plan.h"
#include "output/text/report_text.h"
#include "output/xlsx/xlsx_book.h"
#include "processing/charges.h"

// The files of a charges run and the sink that rates the records. It stays where it
// was made: the sink refers to the plan beside it.
struct Cli_Charges {
  Cli_Charges() = default;
  Cli_Charges(const Cli_Charges&) = delete;
  Cli_Charges& operator=(const Cli_Charges&) = delete;

  Tariff_Plan Plan;
  std::optional<Subscriber_Directory> Directory;
  std::optional<Days_Off_Calendar> Calendar;  // --calendar; without, Monday to Friday are worked
  std::string Plan_Name, Directory_Name;      // the files' names, Windows-1251
  std::optional<Charges_Sink> Sink;           // made once the plan is in place
  int Day_Threads = 1;                        // the counting's threads, the comparison's too
  // --compare-from: the other period's charges, rated by a second reading.
  std::optional<Charges_Result> Other;
  std::string Other_Period;  // "дд.мм.гггг–дд.мм.гггг" (Windows-1251)
};

// With --compare-from: reads the other period's day files in `dir` (the filter of the
// options applies) and rates them into charges.Other. A day file that cannot be read
// is told on err; returns why no report can be made when memory ran short or a day
// file changed while it was read.
std::optional<std::string> Count_Cli_Comparison(Cli_Charges& charges, const Cli_Options& options,
                                                const std::string& dir, std::ostream& err);

// Reads --charges, --subscribers and --calendar into charges (nothing happens without --charges).
// Returns the exit status when a file cannot be read or has faults, which are written
// to err, one "FILE:LINE: reason" a line.
std::optional<int> Read_Cli_Charges(const Cli_Options& options, std::ostream& err, std::optional<Cli_Charges>& charges);

// Writes the charges report (text or CSV, as the options ask) to `line`, or with
// --format xlsx its sheets into book, which the caller opened and closes; warns on err
// of calls that no rate fits. Returns why no report can be made when the amounts are
// too large to be computed (nothing is written then).
std::optional<std::string> Write_Cli_Charges(Cli_Charges& charges, const Report_Snapshot& snapshot,
                                             const Cli_Options& options, std::ostream& err,
                                             const std::function<void(std::string_view)>& line, Xlsx_Book& book);
