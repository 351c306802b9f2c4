// The window program: the main window, then the hidden report window; the main
// window opens maximized and closing it ends the program. The settings file is
// config.ini of the working folder, or the user's own with --user-settings.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "windows/main/unit_main.h"
#include "windows/report/unit_print.h"
#include "windows/shared/qt_translation.h"
#include "windows/shared/user_settings.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tariff-viewer"));
  QApplication::setDesktopFileName(QStringLiteral("tariff-viewer"));
  Install_Qt_Translation();  // without the file Qt's own texts stay in English

  TForm_Main Form_Main(Viewer_Settings_Path(QApplication::arguments()));
  Form_Main.Form_Print();  // the hidden report window, owned by the main window
  Form_Main.showMaximized();
  return app.exec();
}
