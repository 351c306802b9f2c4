#pragma once
// What the charges window shows, shared by its parts: the worker's last outcome with
// the report's head and the files' names it was computed with, the comparison with
// another period, and the window's box.
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "output/text/report_text.h"
#include "processing/charges_compare.h"
#include "processing/charges_job.h"

struct Charges_Shown {
  Charges_Outcome Outcome;
  Report_Snapshot Snapshot;
  std::string Plan_Name, Directory_Name;  // Windows-1251, without folders
  bool Has = false;                       // false before the first outcome
  // The comparison with another period, when one is shown, and that period's days
  // ("дд.мм.гггг–дд.мм.гггг", Windows-1251).
  std::optional<Charges_Comparison> Comparison;
  std::string Other_Period;
};

// The window's error box, or with warning its warning form.
using Charges_Tell = std::function<void(const QString& message, bool warning)>;
