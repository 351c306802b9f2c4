#pragma once
// tariff-report --alerts RULES [--charges PLAN] [--subscribers FILE]: the suspicious
// calls instead of the call report. The rules are read before any day file (beside the
// plan and the directory, which give the costs and the names); a faulty file ends the
// run with its FILE:LINE messages and status 2. The counting job hands its accepted
// lines to an Alerts_Sink: one reading of the day files, no record kept. The text is
// empty when nothing was found; the status does not tell found from not found.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/cli_charges.h"
#include "app/cli/cli_options.h"
#include "data/alert_rules.h"
#include "output/text/report_text.h"
#include "output/xlsx/xlsx_book.h"
#include "processing/alerts.h"

struct Cli_Alerts {
  Cli_Alerts() = default;
  Cli_Alerts(const Cli_Alerts&) = delete;
  Cli_Alerts& operator=(const Cli_Alerts&) = delete;

  std::vector<Alert_Rule> Rules;
  std::string Rules_Name;           // the file's name, Windows-1251
  std::optional<Alerts_Sink> Sink;  // made once the rules are in place
};

// Reads --alerts into alerts (nothing happens without it), for the days first_day to
// last_day; charges: the plan and the directory read already, if any. Returns the exit
// status when the rules cannot be read, have faults, or ask for a plan not given.
std::optional<int> Read_Cli_Alerts(const Cli_Options& options, const std::optional<Cli_Charges>& charges,
                                   double first_day, double last_day, std::ostream& err,
                                   std::optional<Cli_Alerts>& alerts);

// Writes the findings (text or CSV, as the options ask; with --format xlsx into book,
// which the caller opened and closes) and warns on err of the rules not looked at.
void Write_Cli_Alerts(Cli_Alerts& alerts, const std::optional<Cli_Charges>& charges, const Report_Snapshot& snapshot,
                      const Cli_Options& options, std::ostream& err, const std::function<void(std::string_view)>& line,
                      Xlsx_Book& book);
