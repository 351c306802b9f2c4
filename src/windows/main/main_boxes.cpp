// The main window's message boxes: the core's errors and warnings, the day files'
// problems (with their full list as details), a settings file that cannot be read and
// a command short of memory. One box at a time, none while the window closes.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include "edge/code_page.h"
#include "edge/failure_text.h"
#include "edge/period_status.h"
#include "windows/main/unit_main.h"

void TForm_Main::Tell_Settings_Problem() {
  const std::optional<Read_Failure>& problem = Tariff.Settings_Problem();
  if (!problem) return;
  const QString name = QDir::toNativeSeparators(QFileInfo(QFile::decodeName(Config_Path.c_str())).absoluteFilePath());
  Show_Box(QMessageBox::Warning, QStringLiteral("Предупреждение"),
           QStringLiteral("Не удалось прочитать файл настроек \"%1\": %2.\nИспользуется каталог файлов данных по "
                          "умолчанию: %3")
               .arg(name, Read_Failure_Reason(*problem), File_Name_Text(Tariff.Tariff_Dir())));
}

void TForm_Main::Message_Box(const std::string& text) {
  Show_Box(QMessageBox::Critical, QStringLiteral("Error"), From_1251(text));
}

void TForm_Main::Show_Day_Problems(const Day_Problems& problems) {
  const Day_Problems_Text text = Day_Problems_Texts(problems);
  Show_Box(QMessageBox::Warning, QStringLiteral("Предупреждение"), text.Text, text.Full);
}

void TForm_Main::Show_Box(QMessageBox::Icon icon, const QString& title, const QString& text, const QString& details) {
  if (Closing) return;
  QMessageBox box(icon, title, Shown_Text(text), QMessageBox::Ok, this);
  if (!details.isEmpty()) box.setDetailedText(Shown_Text(details));
  // A box of a long tick waits for the operator under the normal cursor.
  const bool waiting = QApplication::overrideCursor() != nullptr;
  if (waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
  Active_Box = &box;
  box.exec();
  Active_Box = nullptr;
  if (waiting) QApplication::restoreOverrideCursor();
}

void TForm_Main::Tell_Memory_Short(const QString& message) {
  Show_Box(QMessageBox::Critical, QStringLiteral("Ошибка"), message);
}
