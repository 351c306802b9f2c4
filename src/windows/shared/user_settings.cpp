#include "windows/shared/user_settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

std::string Viewer_Settings_Path(const QStringList& arguments) {
  if (!arguments.mid(1).contains(QString::fromLatin1(User_Settings_Option))) return "config.ini";
  const QString folder =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/tariff-viewer");
  // A folder that cannot be made shows as a settings file that cannot be read.
  QDir().mkpath(folder);
  return QFile::encodeName(folder + QStringLiteral("/config.ini")).toStdString();
}
