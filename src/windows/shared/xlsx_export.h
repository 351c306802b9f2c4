#pragma once
// "Экспорт в Excel..." of the main window and of the traffic and charges windows: the
// save dialog, then a workbook (src/output/xlsx) written into the chosen file on the
// export's own thread (Export_Job: the progress bar and "Остановить"); the file
// appears only once it is complete. A file that cannot be made or written is told
// with the system's reason, a shortage of memory with a message of its own; either
// way, and when the export is stopped, the file named stays as it was.
#include <QObject>
#include <QString>

#include <functional>

#include "windows/shared/export_job.h"

class QAbstractItemModel;
class QFileDialog;
class QWidget;
class Xlsx_Book;

// What goes into the workbook: the sheets, written into the open book.
using Xlsx_Sheets = std::function<void(Xlsx_Book& book)>;
// The same on an export's thread: a table's rows counted into the progress
// (Export_Rows). It reads only what it holds as values, or what its owner keeps
// unchanged until the job has ended.
using Xlsx_Job_Sheets = std::function<void(Xlsx_Book& book, Export_Progress& progress)>;

// Writes the workbook at path. False with the reason in error (std::bad_alloc passes).
// With a progress whose Stop is set (by another thread), the workbook is given up and
// false comes back with no reason.
bool Save_Xlsx(const QString& path, const Xlsx_Sheets& sheets, QString& error,
               const Export_Progress* progress = nullptr);

class Xlsx_Export : public QObject {
  Q_OBJECT
 public:
  // offered: the file name the dialog offers the first time (none: empty).
  Xlsx_Export(QWidget* parent, const QString& offered = QString());

  // Asks for the file name (the one chosen last is offered again) and starts the
  // job that writes the workbook. reads: the table model whose records the sheets
  // read (the job stops before it is reset or filled), none when they read values.
  void Run(Xlsx_Job_Sheets sheets, const QAbstractItemModel* reads = nullptr);
  // Stops a running export and waits for it (before what it reads changes).
  void Stop() { Job->Stop_And_Join(); }

  // The dialog and the error box, replaceable so that the command can be run without a
  // user. Dialog_Run returns true on OK; the chosen name is the dialog's selected file.
  std::function<bool(QFileDialog&)> Dialog_Run;
  std::function<void(const QString& message)> Error_Box;

  QFileDialog* Dialog = nullptr;
  QString Last_Name;
  Export_Job* Job = nullptr;

 private:
  void Tell(const QString& message);
  QWidget* Parent;
};
