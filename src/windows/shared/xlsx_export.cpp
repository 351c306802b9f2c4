/*
 * Takes an Excel export from the save dialog to the finished file. Run asks for the path and hands
 * Export_Job two functions: one writes the workbook through Save_Xlsx, passing on the job's
 * progress and error text, the other turns the way the job ended into a message. Save_Xlsx opens
 * the book, lets the caller fill its sheets and closes it, and either end can fail with a reason.
 */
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

bool Save_Xlsx(const QString& path, const Xlsx_Sheets& sheets, QString& error, const Export_Progress* progress) {
  const QString name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
  Xlsx_Book book;
  if (const std::optional<std::string> why = book.Open(QFile::encodeName(path).toStdString())) {
    error = QStringLiteral("Не удается создать файл \"%1\". %2").arg(name, QString::fromLocal8Bit(*why));
    return false;
  }
  sheets(book);
  const std::atomic<bool>* stop = progress ? &progress->Stop : nullptr;
  const std::optional<std::string> why = book.Close(stop);
  // Tested before why, so a stopped export returns with error untouched instead of reporting a
  // failed write.
  if (progress && progress->Stopped()) return false;  // given up, whatever Close said
  if (why) {
    error = QStringLiteral("Не удается записать файл \"%1\". %2").arg(name, QString::fromLocal8Bit(*why));
    return false;
  }
  return true;
}

Xlsx_Export::Xlsx_Export(QWidget* parent, const QString& offered)
    : QObject(parent), Last_Name(offered), Parent(parent) {
  Dialog = Export_Dialog(parent, QStringLiteral("Экспорт в Excel"), QStringLiteral("XlsxDialog"),
                         QStringLiteral("xlsx"), QStringLiteral("Книга Excel (*.xlsx)"));
  Job = new Export_Job(this, parent);
}

void Xlsx_Export::Run(Xlsx_Job_Sheets sheets, const QAbstractItemModel* reads) {
  if (Job->Running()) return;  // one workbook at a time; its box is in front
  const QString path = Ask_Export_Path(*Dialog, Last_Name, Dialog_Run);
  if (path.isEmpty()) return;
  // Tied to the model before the job starts, so that no reset can fall between the two.
  if (reads) Job->Stop_When_Reset(*reads);
  // The functions hold path and sheets by value, because Run returns while the job may still be
  // writing.
  Job->Start(
      QStringLiteral("Экспорт в Excel"), path,
      [path, sheets = std::move(sheets)](Export_Progress& progress, QString& error) {
        return Save_Xlsx(
            path, [&](Xlsx_Book& book) { sheets(book, progress); }, error, &progress);
      },
      [this, path](Export_Job::End end, const QString& error) {
        // Only these three ends are told; after any other no message appears.
        if (end == Export_Job::End::Failed) Tell(error);
        if (end == Export_Job::End::Interrupted) Tell(Export_Interrupted_Text(path));
        if (end == Export_Job::End::Out_Of_Memory)
          Tell(QStringLiteral("Недостаточно памяти для экспорта в Excel. Файл не записан."));
      });
}

void Xlsx_Export::Tell(const QString& message) {
  if (Error_Box)
    Error_Box(Shown_Text(message));
  else
    QMessageBox::critical(Parent, QGuiApplication::applicationDisplayName(), Shown_Text(message));
}
