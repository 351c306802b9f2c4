#pragma once
// The suspicious calls' window's files: the rules sheet chosen with "Правила проверки..."
// and remembered in the settings file (key alertrules), and the tariff plan and the
// subscriber directory that the charges window chose (keys tariffplan and
// subscribers), read again at each computation. A rules sheet with faults is not
// loaded: the box lists them and the old rules stay.
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "data/alert_rules.h"
#include "data/subscriber_directory.h"
#include "data/tariff_plan.h"

// A file as read: what was loaded (null when nothing), or why not.
template <class File>
struct Alerts_File {
  std::shared_ptr<const File> Loaded;
  QString Fault;
};

// The remembered name under a settings key (empty when none).
QString Alerts_Remembered(const std::string& config, const char* key);
// Remembers the rules sheet's name; what keeps it from being remembered, or nothing.
QString Alerts_Remember_Rules(const std::string& config, const QString& path);
inline constexpr const char* Alert_Rules_Key = "alertrules";

// The files read, each with its faults' text (at most 20 faults, "строка N: ...").
// Throw std::bad_alloc.
Alerts_File<std::vector<Alert_Rule>> Alerts_Read_Rules(const QString& path);
Alerts_File<Tariff_Plan> Alerts_Read_Plan(const QString& path);
Alerts_File<Subscriber_Directory> Alerts_Read_Directory(const QString& path);
