#pragma once
// "Экспорт в CSV..." of the main window: the save dialog, then the call table's rows
// as a spreadsheet under a Russian locale opens them with a double-click: ";" between
// fields, UTF-8 with a byte-order mark, CR LF after every record. The file is written
// on the export's own thread (Export_Job: the progress bar and "Остановить").
#include <QObject>
#include <QString>

#include <functional>

#include "edge/call_table_model.h"
#include "output/text/call_table.h"
#include "windows/shared/export_job.h"
#include "windows/shared/memory_guard.h"

class QFileDialog;
class QWidget;

// Writes the table's rows to path through Saving_File (the old file stays intact until
// the new one is complete). False with the system's reason in error; a failed memory
// request throws std::bad_alloc, and nothing is put in place then either. With a
// progress whose Stop is set (by another thread), nothing is put in place and false
// comes back with no reason.
bool Save_Table_Csv(Row_Source& rows, const QString& path, QString& error, const Export_Progress* progress = nullptr);

class Csv_Export : public QObject {
  Q_OBJECT
 public:
  explicit Csv_Export(QWidget* parent);

  // Asks for the file name (the one chosen last is offered again) and starts the job
  // that writes the table; a reset or fill of the table stops it first. A file that
  // cannot be written or too little memory is told in the error box once it ends.
  void Run(const Call_Table_Model& table);

  // Test hook: passed before each row written (Memory_Trap).
  void Fail_Memory_After(long rows) { Trap.Fail_After(rows); }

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
  Memory_Trap Trap;
};
