/*
 * Prepares a charges run, rates a second period to compare with when asked, and writes the charges
 * report. Read_Cli_Charges checks the input files and builds the sink, which the counting job then
 * feeds. Count_Cli_Comparison reads the other period separately and leaves its result in
 * charges.Other; Write_Cli_Charges finishes the sink's tally and compares the two when Other is
 * set. The steps share one Cli_Charges, whose plan, directory and calendar are passed on by
 * address, so it must outlive them.
 */
#include "app/cli/cli_charges.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#include "app/cli/cli_main.h"
#include "app/cli/headless_view.h"
#include "data/cp1251.h"
#include "data/date_time.h"
#include "data/file_access.h"
#include "edge/code_page.h"
#include "output/text/charges_text.h"
#include "output/xlsx/charges_xlsx.h"
#include "processing/charges_compare.h"
#include "processing/charges_period.h"
#include "processing/tariff_core.h"

namespace {

// Tells the faults of a file (path: the bytes given); true when there were any.
bool Tell_Faults(const std::string& path, const char* what, const std::optional<Read_Failure>& failure,
                 const std::vector<Sheet_Error>& errors, std::ostream& err) {
  // A file that could not be read gets this one message; its list of errors is not looked at.
  if (failure) {
    Tell(err, std::string("cannot read the ") + what + " \"" + path + "\": " + Read_Failure_Text(*failure));
    return true;
  }
  for (const Sheet_Error& e : errors)
    err << Escape_Control_Bytes(path + (e.Line > 0 ? ':' + std::to_string(e.Line) : std::string()) + ": " +
                                From_1251_To_Local(e.Reason))
        << '\n';
  return !errors.empty();
}

// The name of a file as the report shows it: without its folders, Windows-1251.
std::string Shown_Name(const std::string& path) {
  // The folders are dropped after Qt has decoded the bytes of the name: "plans/may.txt" gives
  // "may.txt".
  return To_1251(QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName());
}

}  // namespace

std::optional<int> Read_Cli_Charges(const Cli_Options& options, std::ostream& err,
                                    std::optional<Cli_Charges>& charges) {
  if (!options.Charges) return std::nullopt;
  Plan_Read plan = Read_Tariff_Plan(*options.Charges);
  bool faulty = Tell_Faults(*options.Charges, "tariff plan", plan.Failure, plan.Errors, err);
  std::optional<Directory_Read> directory;
  if (options.Subscribers) {
    directory = Read_Subscriber_Directory(*options.Subscribers);
    // Tell_Faults stands left of ||, so it runs even when the plan was already faulty, and one run
    // tells the faults of every file given.
    faulty =
        Tell_Faults(*options.Subscribers, "subscriber directory", directory->Failure, directory->Errors, err) || faulty;
  }
  std::optional<Calendar_Read> calendar;
  if (options.Calendar) {
    calendar = Read_Days_Off(*options.Calendar);
    faulty = Tell_Faults(*options.Calendar, "days-off calendar", calendar->Failure, calendar->Errors, err) || faulty;
  }
  if (faulty) {
    Tell(err, "no charges report was made");
    return Exit_Bad_Arguments;
  }
  Cli_Charges& c = charges.emplace();
  // Plan, Directory and Calendar are taken out of their optionals unchecked: this relies on the
  // readers giving a value whenever they report neither a failure nor errors.
  c.Plan = std::move(*plan.Plan);
  c.Plan_Name = Shown_Name(*options.Charges);
  if (directory) {
    c.Directory = std::move(*directory->Directory);
    c.Directory_Name = Shown_Name(*options.Subscribers);
    if (c.Directory->Entries().empty())
      Tell(err, "warning: the subscriber directory \"" + *options.Subscribers +
                    "\" lists no subscriber (empty, or its header only); the charges are made without names");
  }
  if (calendar) c.Calendar = std::move(*calendar->Calendar);
  // The sink comes last: it refers to the plan, and gets the calendar's address, in their final
  // places.
  c.Sink.emplace(c.Plan, c.Calendar ? &*c.Calendar : nullptr);
  return std::nullopt;
}

std::optional<std::string> Count_Cli_Comparison(Cli_Charges& charges, const Cli_Options& options,
                                                const std::string& dir, std::ostream& err) {
  if (options.Compare_From.isNull()) return std::nullopt;
  const QDate& from = options.Compare_From;
  const QDate& to = options.Compare_To;
  // A core of its own: the other period is read as the report's is, and the report's
  // statistics stay those of its own period.
  Headless_View messages(err);
  Period_Charges_Request request;
  request.Dir = dir;
  request.Period =
      Job_Period::Of(Encode_Date(from.year(), from.month(), from.day()), Encode_Date(to.year(), to.month(), to.day()));
  // The same filter as the report's, so that both periods count the same choice of calls.
  if (options.Any_Filter) request.Filter = options.Filter;
  request.Plan = &charges.Plan;
  request.Calendar = charges.Calendar ? &*charges.Calendar : nullptr;
  request.Directory = charges.Directory ? &*charges.Directory : nullptr;
  request.Day_Threads = charges.Day_Threads;
  Period_Charges_Report report;
  report.Problems = [&messages](const Day_Problems& problems) { messages.Show_Day_Problems(problems); };
  report.Message = [&messages](const std::string& text) { messages.Message_Box(text); };
  const std::atomic<bool> never{false};
  Period_Charges other = Read_Period_Charges(request, never, report);
  const Job_Period& period = request.Period;
  // Both failures return before other.Result is taken below, so charges.Other is not set by a
  // reading that failed.
  if (other.Why == Period_Charges::Failure::Out_Of_Memory)
    return "not enough memory to read the other period's day files";
  if (other.Why == Period_Charges::Failure::Changed)
    return "day file \"" + other.Changed_Path + "\" of the other period changed while it was read";
  // The other period's days without a day file: compared with what was found, and said.
  if (!options.Quiet && other.Files_Read == 0)
    Tell(err, "warning: no day files in " + request.Dir + " for the other period; it is compared as without calls");
  else if (!options.Quiet && !other.Without_File.Empty())
    Tell(err, "warning: no day files in " + request.Dir + " for " + other.Without_File.Named_Text("-") +
                  (other.Without_File.All_Named() ? "" : ", ...") + " of the other period (" +
                  std::to_string(other.Without_File.Days) + " days)");
  // Told even with --quiet, unlike the missing days above, since the comparison goes on with calls
  // left out.
  if (other.Unreadable_Days > 0)
    Tell(err, "warning: " + std::to_string(other.Unreadable_Days) +
                  " day file(s) of the other period could not be read; its charges are short of their calls");
  charges.Other = std::move(*other.Result);
  // The byte 0x96 is the en dash in Windows-1251. A period of one day is shown as a single date:
  // 01.02.2024 to 01.02.2024 gives just "01.02.2024".
  charges.Other_Period = Format_Dd_Mm_Yyyy(period.First) +
                         (period.Last > period.First ? "\x96" + Format_Dd_Mm_Yyyy(period.Last) : std::string());
  return std::nullopt;
}

std::optional<std::string> Write_Cli_Charges(Cli_Charges& charges, const Report_Snapshot& snapshot,
                                             const Cli_Options& options, std::ostream& err,
                                             const std::function<void(std::string_view)>& line, Xlsx_Book& book) {
  const Charges_Result result = charges.Sink->Tally.Finish(charges.Directory ? &*charges.Directory : nullptr);
  // Amounts that are too large end the run here or at the same check of the other period, both
  // before the first line or sheet is written.
  if (result.Too_Large) return "the amounts are beyond what can be counted; check the prices of the tariff plan";
  std::optional<Charges_Comparison> comparison;
  if (charges.Other) comparison = Compare_Charges(result, *charges.Other);
  if (charges.Other && charges.Other->Too_Large)
    return "the other period's amounts are beyond what can be counted; check the prices of the tariff plan";
  // The report points to the local comparison, so it must not be kept beyond this function. A null
  // comparison pointer means that there is no other period.
  const Charges_Report report{result,
                              charges.Plan,
                              charges.Directory ? &*charges.Directory : nullptr,
                              charges.Plan_Name,
                              charges.Directory_Name,
                              comparison ? &*comparison : nullptr,
                              charges.Other_Period};
  // Only CSV has a writer of its own for a comparison; the workbook and the text get it through
  // the report.
  if (options.Format == Report_Format::Csv && comparison)
    Comparison_Csv_Records(report, Charges_Csv_Form::Machine, options.Csv_Separator, line);
  else if (options.Format == Report_Format::Csv)
    Charges_Csv_Records(report, Charges_Csv_Form::Machine, options.Csv_Separator, line);
  else if (options.Format == Report_Format::Xlsx)
    Charges_Xlsx_Sheets(book, snapshot, report);
  else
    Charges_Text_Lines(snapshot, report, line);
  // Told after the report is written, and even with --quiet. Three unrated calls to one number
  // read "3 calls to 1 number that no rate of the plan fits, not charged".
  if (result.Unrated_Calls > 0) {
    std::string text = std::to_string(result.Unrated_Calls) + (result.Unrated_Calls == 1 ? " call" : " calls") +
                       " to " + std::to_string(result.Unrated.size()) +
                       (result.Unrated.size() == 1 ? " number" : " numbers") +
                       " that no rate of the plan fits, not charged";
    if (options.Format == Report_Format::Csv) text += " (the text report lists them)";
    if (options.Format == Report_Format::Xlsx) text += " (the workbook lists them)";
    Tell(err, text);
  }
  return std::nullopt;
}
