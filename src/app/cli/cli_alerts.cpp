/*
 * Reads the --alerts rules into a ready sink before the day files are read, and reports what the
 * sink tallied once counting has ended. Read_Cli_Alerts engages the caller's optional only when no
 * fault was found, so an engaged Cli_Alerts has its rules and its sink. In between, cli_main.cpp
 * sets that sink as the core's record sink. Both steps look into the charges for the plan or the
 * directory, so the charges must be read first and stay in place.
 */
#include "app/cli/cli_alerts.h"

#include <QFile>
#include <QFileInfo>

#include "app/cli/cli_main.h"
#include "app/cli/headless_view.h"
#include "data/cp1251.h"
#include "data/file_access.h"
#include "edge/code_page.h"
#include "output/text/alerts_text.h"
#include "output/xlsx/alerts_xlsx.h"

namespace {

// The name of the rules file as the report shows it: without its folders, Windows-1251.
std::string Rules_Shown_Name(const std::string& path) {
  return To_1251(QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName());
}

void Tell_Rule_Fault(std::ostream& err, const std::string& path, long line, const std::string& reason_1251) {
  err << Escape_Control_Bytes(path + (line > 0 ? ':' + std::to_string(line) : std::string()) + ": " +
                              From_1251_To_Local(reason_1251))
      << '\n';
}

}  // namespace

std::optional<int> Read_Cli_Alerts(const Cli_Options& options, const std::optional<Cli_Charges>& charges,
                                   double first_day, double last_day, std::ostream& err,
                                   std::optional<Cli_Alerts>& alerts) {
  if (!options.Alerts) return std::nullopt;
  const std::string& path = *options.Alerts;
  Rules_Read read = Read_Alert_Rules(path);
  if (read.Failure) {
    Tell(err, "cannot read the rules \"" + path + "\": " + Read_Failure_Text(*read.Failure));
    Tell(err, "no report of the suspicious calls was made");
    return Exit_Bad_Arguments;
  }
  for (const Sheet_Error& e : read.Errors) Tell_Rule_Fault(err, path, e.Line, e.Reason);
  bool faulty = !read.Errors.empty();
  // A volume rule in rubles has no prices to count with when no plan was given. The loop goes on
  // after a hit, so each such rule is named with its own line.
  if (read.Rules && !charges)
    for (const Alert_Rule& rule : *read.Rules)
      if (rule.Kind == Alert_Kind::Volume && rule.In_Rubles) {
        Tell_Rule_Fault(err, path, rule.Line,
                        Utf8_To_1251("правило \"") + rule.Name +
                            Utf8_To_1251("\" считает рубли: нужен тарифный план (--charges PLAN)"));
        faulty = true;
      }
  if (faulty) {
    Tell(err, "no report of the suspicious calls was made");
    return Exit_Bad_Arguments;
  }
  Cli_Alerts& a = alerts.emplace();
  // Reached only without a failure or errors, when the reader is relied on to have given Rules.
  // They move to their final place before the sink is built from them.
  a.Rules = std::move(*read.Rules);
  a.Rules_Name = Rules_Shown_Name(path);
  a.Sink.emplace(a.Rules, charges ? &charges->Plan : nullptr, static_cast<int64_t>(first_day),
                 static_cast<int64_t>(last_day));
  return std::nullopt;
}

void Write_Cli_Alerts(Cli_Alerts& alerts, const std::optional<Cli_Charges>& charges, const Report_Snapshot& snapshot,
                      const Cli_Options& options, std::ostream& err, const std::function<void(std::string_view)>& line,
                      Xlsx_Book& book) {
  const Subscriber_Directory* directory = charges && charges->Directory ? &*charges->Directory : nullptr;
  const Alerts_Result result = alerts.Sink->Tally.Finish(directory);
  const Alerts_Report report{result,
                             alerts.Rules,
                             directory,
                             alerts.Rules_Name,
                             charges ? charges->Plan_Name : std::string(),
                             directory ? charges->Directory_Name : std::string()};
  if (options.Format == Report_Format::Csv)
    Alerts_Csv_Records(report, Charges_Csv_Form::Machine, options.Csv_Separator, line);
  else if (options.Format == Report_Format::Xlsx)
    Alerts_Xlsx_Sheets(book, report);
  else
    Alerts_Text_Lines(snapshot, report, line);
  if (options.Quiet) return;
  // Not_Checked is indexed like the rules, so the rules must keep the order they had when the sink
  // was made.
  for (size_t r = 0; r < alerts.Rules.size(); ++r)
    if (result.Not_Checked[r])
      Tell(err, "warning: the rule \"" + From_1251_To_Local(alerts.Rules[r].Name) +
                    "\" (spike) was not looked at: the period has fewer than " + std::to_string(Spike_Least_Days) +
                    " days");
}
