#pragma once
// What the suspicious calls' window shows: the worker's last outcome with the report's
// head and the files' names it was computed with, shared by its list and its commands.
#include <QString>

#include <functional>
#include <string>

#include "output/text/alerts_text.h"
#include "output/text/report_text.h"
#include "processing/alerts_job.h"

struct Alerts_Shown {
  bool Has = false;  // an outcome is shown
  Alerts_Outcome Outcome;
  Report_Snapshot Snapshot;
  std::string Rules_Name, Plan_Name, Directory_Name;  // Windows-1251
  // The report over what is shown (only while Has).
  Alerts_Report Report() const {
    return {
        Outcome.Result, *Outcome.Rules, Outcome.Directory.get(), Rules_Name, Outcome.Plan ? Plan_Name : std::string(),
        Directory_Name};
  }
};

// Tells the user a message (warning: the warning's box, else the error's).
using Alerts_Tell = std::function<void(const QString& message, bool warning)>;
