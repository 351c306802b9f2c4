/*
 * Carries file names between Qt strings and the settings file, and loads the rules, plan and
 * directory sheets. The three readers share one pattern: encode the name, parse the sheet, then
 * return either a shared read-only object with an empty Fault, or null with the faults' text. A
 * caller therefore tests Loaded or Fault, and never gets half a sheet.
 */
#include "windows/alerts/alerts_files.h"

#include <QFile>
#include <QStringList>

#include <optional>

#include "data/settings.h"
#include "edge/code_page.h"
#include "edge/failure_text.h"

namespace {
// The file system's bytes of a name, as the core opens files.
std::string File_Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

QString Alerts_Remembered(const std::string& config, const char* key) {
  const std::optional<std::string> value = Read_Setting(config, key);
  // Undoes Alerts_Remember_Rules in reverse order: first the setting's form, then the file
  // system's encoding.
  return value ? QFile::decodeName(QByteArray::fromStdString(Name_Of_Setting(*value))) : QString();
}

QString Alerts_Remember_Rules(const std::string& config, const QString& path) {
  // Zero means written; another value is the system's error number, which gives the reason in the
  // text.
  if (const int error = Write_Setting(config, Alert_Rules_Key, Setting_Of_Name(File_Bytes(path))); error != 0)
    return QStringLiteral("Выбор не запомнен: не удается записать файл настроек \"%1\". %2")
        .arg(Native_Path(QString::fromLocal8Bit(config)), System_Reason(error));
  return {};
}

Alerts_File<std::vector<Alert_Rule>> Alerts_Read_Rules(const QString& path) {
  Rules_Read read = Read_Alert_Rules(File_Bytes(path));
  if (!read.Rules) return {nullptr, Sheet_Faults_Text(path, read.Failure, read.Errors)};
  // The contents are moved, not copied, into a const object that several holders can share.
  return {std::make_shared<const std::vector<Alert_Rule>>(std::move(*read.Rules)), {}};
}

Alerts_File<Tariff_Plan> Alerts_Read_Plan(const QString& path) {
  Plan_Read read = Read_Tariff_Plan(File_Bytes(path));
  if (!read.Plan) return {nullptr, Sheet_Faults_Text(path, read.Failure, read.Errors)};
  return {std::make_shared<const Tariff_Plan>(std::move(*read.Plan)), {}};
}

Alerts_File<Subscriber_Directory> Alerts_Read_Directory(const QString& path) {
  Directory_Read read = Read_Subscriber_Directory(File_Bytes(path));
  if (!read.Directory) return {nullptr, Sheet_Faults_Text(path, read.Failure, read.Errors)};
  return {std::make_shared<const Subscriber_Directory>(std::move(*read.Directory)), {}};
}
