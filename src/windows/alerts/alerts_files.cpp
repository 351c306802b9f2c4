#include "windows/alerts/alerts_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <optional>

#include "data/settings.h"
#include "edge/code_page.h"
#include "edge/failure_text.h"

namespace {
// The file system's bytes of a name, as the core opens files.
std::string File_Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString Faults_Text(const QString& path, const std::optional<Read_Failure>& failure,
                    const std::vector<Sheet_Error>& errors) {
  if (failure)
    return QStringLiteral("Не удается прочитать файл \"%1\". %2")
        .arg(Alerts_Native(path), Read_Failure_Reason(*failure));
  QStringList lines;
  lines << QStringLiteral("В файле \"%1\" ошибки, он не загружен:").arg(Alerts_Native(path));
  constexpr size_t Shown_Faults = 20;
  for (size_t i = 0; i < errors.size() && i < Shown_Faults; ++i)
    lines << (errors[i].Line > 0 ? QStringLiteral("строка %1: %2").arg(errors[i].Line).arg(From_1251(errors[i].Reason))
                                 : From_1251(errors[i].Reason));
  if (errors.size() > Shown_Faults) lines << QStringLiteral("... и еще %1").arg(errors.size() - Shown_Faults);
  return lines.join(u'\n');
}
}  // namespace

QString Alerts_Native(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

QString Alerts_Remembered(const std::string& config, const char* key) {
  const std::optional<std::string> value = Read_Setting(config, key);
  return value ? QFile::decodeName(QByteArray::fromStdString(Name_Of_Setting(*value))) : QString();
}

QString Alerts_Remember_Rules(const std::string& config, const QString& path) {
  if (const int error = Write_Setting(config, Alert_Rules_Key, Setting_Of_Name(File_Bytes(path))); error != 0)
    return QStringLiteral("Выбор не запомнен: не удается записать файл настроек \"%1\". %2")
        .arg(Alerts_Native(QString::fromLocal8Bit(config)), System_Reason(error));
  return {};
}

Alerts_File<std::vector<Alert_Rule>> Alerts_Read_Rules(const QString& path) {
  Rules_Read read = Read_Alert_Rules(File_Bytes(path));
  if (!read.Rules) return {nullptr, Faults_Text(path, read.Failure, read.Errors)};
  return {std::make_shared<const std::vector<Alert_Rule>>(std::move(*read.Rules)), {}};
}

Alerts_File<Tariff_Plan> Alerts_Read_Plan(const QString& path) {
  Plan_Read read = Read_Tariff_Plan(File_Bytes(path));
  if (!read.Plan) return {nullptr, Faults_Text(path, read.Failure, read.Errors)};
  return {std::make_shared<const Tariff_Plan>(std::move(*read.Plan)), {}};
}

Alerts_File<Subscriber_Directory> Alerts_Read_Directory(const QString& path) {
  Directory_Read read = Read_Subscriber_Directory(File_Bytes(path));
  if (!read.Directory) return {nullptr, Faults_Text(path, read.Failure, read.Errors)};
  return {std::make_shared<const Subscriber_Directory>(std::move(*read.Directory)), {}};
}
