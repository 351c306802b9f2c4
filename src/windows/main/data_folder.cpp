#include "windows/main/data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include "data/settings.h"
#include "edge/failure_text.h"

Data_Folder::Data_Folder(QWidget* owner) : QObject(owner), Owner(owner) {}

std::optional<std::string> Data_Folder::Choose(const std::string& current, const std::string& config_path) {
  const QString start = QFile::decodeName(QByteArray::fromStdString(current));
  QString chosen;
  if (Dialog_Run) {
    chosen = Dialog_Run(start);
  } else {
    chosen = QFileDialog::getExistingDirectory(Owner, QStringLiteral("Папка с данными"),
                                               QFileInfo(start).isDir() ? start : QString());
  }
  if (chosen.isEmpty()) return std::nullopt;
  QString folder = QDir::toNativeSeparators(QDir::cleanPath(chosen));
  if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
  std::string bytes = QFile::encodeName(folder).toStdString();
  if (const int error = Write_Setting(config_path, "tariffdir", Setting_Of_Name(bytes)); error != 0) {
    const QString name = QDir::toNativeSeparators(QFileInfo(QFile::decodeName(config_path.c_str())).absoluteFilePath());
    Tell(QStringLiteral("Не удается записать файл настроек \"%1\". %2.\nПапка \"%3\" используется до закрытия "
                        "программы.")
             .arg(name, System_Reason(error), folder));
  }
  return bytes;
}

void Data_Folder::Tell(const QString& message) {
  if (Error_Box)
    Error_Box(Shown_Text(message));
  else
    QMessageBox::warning(Owner, QStringLiteral("Предупреждение"), Shown_Text(message));
}
