#include "windows/shared/xlsx_export.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

#include <new>

#include "edge/failure_text.h"
#include "output/xlsx/xlsx_book.h"
#include "windows/shared/saving_file.h"
#include "windows/shared/wait_cursor.h"

bool Save_Xlsx(const QString& path, const Xlsx_Sheets& sheets, QString& error) {
  const QString name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
  Xlsx_Book book;
  if (const std::optional<std::string> why = book.Open(QFile::encodeName(path).toStdString())) {
    error = QStringLiteral("Не удается создать файл \"%1\". %2").arg(name, QString::fromLocal8Bit(*why));
    return false;
  }
  sheets(book);
  if (const std::optional<std::string> why = book.Close()) {
    error = QStringLiteral("Не удается записать файл \"%1\". %2").arg(name, QString::fromLocal8Bit(*why));
    return false;
  }
  return true;
}

Xlsx_Export::Xlsx_Export(QWidget* parent, const QString& offered)
    : QObject(parent), Last_Name(offered), Parent(parent) {
  Dialog = Export_Dialog(parent, QStringLiteral("Экспорт в Excel"), QStringLiteral("XlsxDialog"),
                         QStringLiteral("xlsx"), QStringLiteral("Книга Excel (*.xlsx)"));
}

void Xlsx_Export::Run(const Xlsx_Sheets& sheets) {
  const QString path = Ask_Export_Path(*Dialog, Last_Name, Dialog_Run);
  if (path.isEmpty()) return;
  QString error;
  try {
    const Wait_Cursor wait;  // a month of calls takes a while to pack
    if (Save_Xlsx(path, sheets, error)) return;
  } catch (const std::bad_alloc&) {
    error = QStringLiteral("Недостаточно памяти для экспорта в Excel. Файл не записан.");
  }
  if (Error_Box)
    Error_Box(Shown_Text(error));
  else
    QMessageBox::critical(Parent, QGuiApplication::applicationDisplayName(), Shown_Text(error));
}
