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

#include "processing/filter.h"

// Cp1251: the window's saved file, Windows-1251 with CR LF. Utf8: UTF-8 with LF.
enum class Report_Encoding { Cp1251, Utf8 };
// Text: the report. Csv: the table's rows, RFC 4180.
enum class Report_Format { Text, Csv };

struct Cli_Options {
  QDate From;                    // DTP_Start (a null date until given)
  QDate To;                      // DTP_End (defaults to From)
  std::optional<QString> Dir;    // --dir as given
  Filter_Settings Filter;        // the filter panel
  bool Any_Filter = false;       // some filter option given: a filter job
  std::array<bool, 16> Group{};  // the grouping boxes by call-table column
  bool Any_Group = false;        // --group given: a sort job after the reading
  std::optional<QDate> At_Date;  // --at
  QTime At_Time;
  std::optional<Report_Encoding> Encoding;  // --encoding; the locale's when not given
  Report_Format Format = Report_Format::Text;
  char Csv_Separator = ',';
  std::optional<QString> Output;  // --output
  bool Quiet = false;
  bool Help = false;
  bool Traffic = false;                // --traffic: the traffic report instead of the call report
  std::optional<QString> Charges;      // --charges PLAN: the charges report instead of the call report
  std::optional<QString> Subscribers;  // --subscribers FILE: the directory of the charges report
};

// Reads the arguments (without the program name) into options. Returns what is wrong
// with them (for the usage message), or nothing when they are good.
[[nodiscard]] std::optional<QString> Parse_Cli(const QStringList& args, Cli_Options& options);

// The usage text, made from the same descriptions of the options that Parse_Cli reads
// them by: the synopsis, one line per option, the grouping columns and the exit
// statuses (ends with a line end).
QString Cli_Usage();
