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

enum class Report_Encoding { Cp1251, Utf8 };

struct Cli_Options {
  QDate From;                    // DTP_Start
  QDate To;                      // DTP_End (defaults to From)
  std::optional<QString> Dir;    // --dir as given
  Filter_Settings Filter;        // the filter panel
  bool Any_Filter = false;       // some filter option given: a filter job
  std::array<bool, 16> Group{};  // the grouping boxes by call-table column
  bool Any_Group = false;        // --group given: a sort job after the reading
  std::optional<QDate> At_Date;  // --at
  QTime At_Time;
  Report_Encoding Encoding = Report_Encoding::Cp1251;
  std::optional<QString> Output;  // --output
  bool Quiet = false;
  bool Help = false;
  bool Traffic = false;           // --traffic: the traffic report instead of the call report
};

// Reads the arguments (without the program name). Returns an empty text on success,
// otherwise what is wrong (for the usage message).
QString Parse_Cli(const QStringList& args, Cli_Options& options);

// The short usage text (ends with a line end).
const char* Cli_Usage();


