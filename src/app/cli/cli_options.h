#pragma once
// The command line of tariff-report: what each option sets, and the checks that the
// window's controls make on the same values.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "processing/filter.h"

// Cp1251: the window's saved file, Windows-1251 with CR LF. Utf8: UTF-8 with LF.
enum class Report_Encoding { Cp1251, Utf8 };
// Text: the report. Csv: the table's rows, RFC 4180. Xlsx: the table's rows and the
// statistics as a workbook (with --traffic the traffic load, with --charges the
// charges), into a file.
enum class Report_Format { Text, Csv, Xlsx };

struct Cli_Options {
  QDate From;                      // DTP_Start (a null date until given)
  QDate To;                        // DTP_End (defaults to From)
  std::optional<std::string> Dir;  // --dir: the bytes given, the file system's name
  Filter_Settings Filter;          // the filter panel
  bool Any_Filter = false;         // some filter option given: a filter job
  std::array<bool, 16> Group{};    // the grouping boxes by call-table column
  bool Any_Group = false;          // --group given: a sort job after the reading
  std::optional<QDate> At_Date;    // --at
  QTime At_Time;
  std::optional<Report_Encoding> Encoding;  // --encoding; the locale's when not given
  Report_Format Format = Report_Format::Text;
  char Csv_Separator = ',';
  std::optional<std::string> Output;  // --output: the bytes given, the file system's name
  bool Bom = false;                   // --bom: a UTF-8 byte-order mark before the CSV
  bool Quiet = false;
  bool Help = false;
  bool Traffic = false;                    // --traffic: the traffic report instead of the call report
  std::optional<std::string> Charges;      // --charges PLAN (the bytes given): the charges report
  std::optional<std::string> Subscribers;  // --subscribers FILE (the bytes given): the charges' directory
  std::optional<std::string> Calendar;     // --calendar FILE (the bytes given): the charges' days off
  QDate Compare_From, Compare_To;          // --compare-from, --compare-to: the charges' other period
  std::optional<std::string> Alerts;       // --alerts RULES (the bytes given): the suspicious calls
  std::optional<QString> Period;           // --period NAME, as given; From and To are set from it
};

// The days of a period named by --period (yesterday, today, last-week, this-month,
// last-month or YYYY-MM) as seen on the day `today`; false when the name is none.
bool Named_Period(const QString& name, const QDate& today, QDate& from, QDate& to);

// Reads the arguments (without the program name; each as the bytes the program was
// given, in the terminal's encoding) into options. The names of --dir and --output
// stay the bytes given. Returns what is wrong with them (for the usage message), or
// nothing when they are good: also options that do not go together, such as a second
// report in one output (--traffic with --format csv).
[[nodiscard]] std::optional<QString> Parse_Cli(const std::vector<std::string>& args, Cli_Options& options);

// Filter values that the run takes but that no call of a well-formed day file can
// meet: a time of day beyond 23:59:59, a range whose start lies after its end. One
// warning each; the run goes on.
QStringList Filter_Warnings(const Cli_Options& options);

// The usage text, made from the same descriptions of the options that Parse_Cli reads
// them by: the synopsis, one line per option, the grouping columns, the options that
// do not go together and the exit statuses (ends with a line end).
QString Cli_Usage();
