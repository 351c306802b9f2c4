/*
 * Writes the call table as a CSV file in UTF-8, with semicolons between fields and CR LF after
 * each record. Run asks for a path and hands the work to the export job, whose end handler shows a
 * message on failure, interruption or lack of memory. Save_Table_Csv converts the records from
 * Windows-1251, gathers them in chunks and commits the file last.
 */
#include "windows/shared/csv_export.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

#include "edge/code_page.h"
#include "edge/failure_text.h"
#include "output/text/call_table_csv.h"
#include "windows/shared/memory_guard.h"
#include "windows/shared/saving_file.h"

bool Save_Table_Csv(Row_Source& rows, const QString& path, QString& error, const Export_Progress* progress) {
  Saving_File file(path);
  if (!file.Open()) {
    error = Cannot_Create_Text(path, file.Reason());
    return false;
  }
  // The byte order mark lets spreadsheet programs recognise UTF-8.
  QByteArray chunk("\xEF\xBB\xBF");
  constexpr qsizetype Chunk_Size = 1 << 20;
  bool ok = true;
  Table_Csv_Records(rows, ';', [&](std::string_view record) {
    chunk += From_1251(record).toUtf8();
    chunk += "\r\n";
    if (chunk.size() >= Chunk_Size) {
      // After a failed write ok stays false: later chunks are dropped, though the rows are still
      // read to the end.
      ok = ok && file.Write(chunk.constData(), chunk.size());
      chunk.clear();
    }
  });
  // `error` is left untouched on a stop, and without Commit the new file does not replace the old.
  if (progress && progress->Stopped()) return false;  // the file goes unfinished
  ok = ok && file.Write(chunk.constData(), chunk.size()) && file.Commit();
  if (!ok) {
    error = Cannot_Write_Text(path, file.Reason());
    return false;
  }
  return true;
}

Csv_Export::Csv_Export(QWidget* parent) : QObject(parent), Parent(parent) {
  Dialog = Export_Dialog(parent, QStringLiteral("Экспорт в CSV"), QStringLiteral("CsvDialog"), QStringLiteral("csv"),
                         QStringLiteral("Файлы CSV (*.csv)"));
  Job = new Export_Job(this, parent);
}

void Csv_Export::Run(const Call_Table_Model& table) {
  if (Job->Running()) return;  // one file at a time; its box is in front
  const QString path = Ask_Export_Path(*Dialog, Last_Name, Dialog_Run);
  if (path.isEmpty()) return;
  // A file that is not complete is not put in place: a failure or a stop leaves any
  // old file of that name as it was.
  Job->Stop_When_Reset(table);
  Job->Start(
      QStringLiteral("Экспорт в CSV"), path,
      [this, &table, path](Export_Progress& progress, QString& error) {
        // The sources are nested: table rows, then the memory trap, then the progress. The table
        // is held by reference and must outlive the work.
        Call_Table_Rows table_rows(table);
        Trapped_Rows trapped(table_rows, Trap);
        Export_Rows rows(trapped, progress);
        return Save_Table_Csv(rows, path, error, &progress);
      },
      [this, path](Export_Job::End end, const QString& error) {
        if (end == Export_Job::End::Failed) Tell(error);
        if (end == Export_Job::End::Interrupted) Tell(Export_Interrupted_Text(path));
        if (end == Export_Job::End::Out_Of_Memory) Tell(Memory_Short_Text(QStringLiteral("экспорта в CSV")));
      });
}

void Csv_Export::Tell(const QString& message) {
  if (Error_Box)
    Error_Box(Shown_Text(message));
  else
    QMessageBox::critical(Parent, QGuiApplication::applicationDisplayName(), Shown_Text(message));
}
