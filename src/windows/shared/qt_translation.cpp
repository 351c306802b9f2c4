/*
 * Loads Qt's Russian texts into a translator that the application object owns.
 */
#include "windows/shared/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

QString Qt_Translation_File() {
  return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_ru.qm"));
}

QTranslator* Install_Qt_Translation() {
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(Qt_Translation_File()) || !QCoreApplication::installTranslator(translator)) {
    // Without this the failed translator would stay with the application until exit.
    delete translator;
    return nullptr;
  }
  return translator;
}
