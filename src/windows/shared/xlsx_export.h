#pragma once
// "Экспорт в Excel..." of the main window and of the traffic window: the save dialog,
// then a workbook (src/output/xlsx) written into the chosen file, which appears only once
// it is complete. A file that cannot be made or written is told with the system's
// reason, a shortage of memory with a message of its own; either way the file named
// stays as it was.
#include <QObject>
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;
class Xlsx_Book;

// What goes into the workbook: the sheets, written into the open book.
using Xlsx_Sheets = std::function<void(Xlsx_Book& book)>;

// Writes the workbook at path. False with the reason in error (std::bad_alloc passes).
bool Save_Xlsx(const QString& path, const Xlsx_Sheets& sheets, QString& error);

class Xlsx_Export : public QObject {
  Q_OBJECT
 public:
  // offered: the file name the dialog offers the first time (none: empty).
  Xlsx_Export(QWidget* parent, const QString& offered = QString());

  // Asks for the file name (the one chosen last is offered again) and writes the
  // workbook under the wait cursor.
  void Run(const Xlsx_Sheets& sheets);

  // The dialog and the error box, replaceable so that the command can be run without a
  // user. Dialog_Run returns true on OK; the chosen name is the dialog's selected file.
  std::function<bool(QFileDialog&)> Dialog_Run;
  std::function<void(const QString& message)> Error_Box;

  QFileDialog* Dialog = nullptr;
  QString Last_Name;

 private:
  QWidget* Parent;
};
