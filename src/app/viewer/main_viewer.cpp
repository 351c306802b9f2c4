// The window program: the main window, then the hidden report window; the main
// window opens maximized and closing it ends the program.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "ui/forms/qt_translation.h"
#include "ui/forms/unit_main.h"
#include "ui/forms/unit_print.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tariff-viewer"));
  QApplication::setDesktopFileName(QStringLiteral("tariff-viewer"));
  Install_Qt_Translation();  // without the file Qt's own texts stay in English

  TForm_Main Form_Main;
  Form_Main.Form_Print();  // the hidden report window, owned by the main window
  Form_Main.showMaximized();
  return app.exec();
}
