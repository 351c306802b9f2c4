// The window program: the main window, then the hidden report window; the main
// window opens maximized and closing it ends the program.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "unit_main.h"
#include "unit_print.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tariff-viewer"));
  QApplication::setDesktopFileName(QStringLiteral("tariff-viewer"));
  // Qt's own texts (file dialogs, standard buttons) in Russian, as the rest of the window.
  QTranslator qt_texts;
  if (qt_texts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qt_texts);

  TForm_Main Form_Main;
  Form_Main.Form_Print = new TForm_Print(&Form_Main);
  Form_Main.showMaximized();
  return app.exec();
}
