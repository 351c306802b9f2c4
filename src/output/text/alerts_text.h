#pragma once
// The suspicious calls as text and as CSV. The text is nothing at all when nothing was
// found (so that a scheduled run mails only when there is something to read); else the
// head the call report has (title, moment, period, filter), the files, the count of
// each rule, and each rule's findings: a line a finding (the subscriber with name and
// department, the day, calls, minutes, cost) and a line for each call behind it (time,
// number, duration, cost and the record's number in the read order, as the table's
// row). The lines and records are Windows-1251 bytes without line ends; the texts from
// the files are written with their control bytes as \xNN in the text, whole in the CSV.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/alert_rules.h"
#include "output/text/charges_text.h"
#include "output/text/report_text.h"
#include "processing/alerts.h"

struct Alerts_Report {
  const Alerts_Result& Result;
  const std::vector<Alert_Rule>& Rules;
  const Subscriber_Directory* Directory = nullptr;  // none: no names, no departments
  std::string Rules_Name;                           // the files' names (Windows-1251)
  std::string Plan_Name;                            // empty without a plan
  std::string Directory_Name;
};

// A finding's subscriber's name and department from the directory (empty when unknown).
const std::string& Finding_Name(const Alerts_Report& report, const Alert_Finding& finding);
const std::string& Finding_Department(const Alerts_Report& report, const Alert_Finding& finding);

// What the finding is, in a few words (Windows-1251): "звонков: 6 за 10 мин",
// "300,00 мин при среднем 20,00 мин"...
std::string Finding_Summary(const Alerts_Report& report, const Alert_Finding& finding);

// Hands every line of the text to `line`; none when there is no finding.
void Alerts_Text_Lines(const Report_Snapshot& snapshot, const Alerts_Report& report,
                       const std::function<void(std::string_view)>& line);

// The CSV: the title record, then a record for each call behind a finding (a volume or
// spike finding: one record without time, number and record). Machine: the titles
// "rule,kind,subscriber,name,department,date,time,number,calls,seconds,cost,record",
// the cost in Plain rubles; Spreadsheet: Russian titles, Comma rubles. The cost is
// empty without a plan or a rate.
void Alerts_Csv_Records(const Alerts_Report& report, Charges_Csv_Form form, char separator,
                        const std::function<void(std::string_view)>& record);
