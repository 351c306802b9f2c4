/*
 * Asks for a path and writes the call table there as semicolon-separated UTF-8 text. Run reuses
 * the one dialog the constructor built, wraps the table in a row source and passes it to
 * Save_Table_Csv. That streams the records in chunks and hands back a message on failure, which
 * Run shows.
 */
#include "ui/forms/csv_export.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSaveFile>

#include "ui/qt/code_page.h"
#include "ui/text/call_table_csv.h"

bool Save_Table_Csv(Row_Source& rows, const QString& path, QString& error) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    error = QStringLiteral("Не удается создать файл \"%1\". %2")
                .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), file.errorString());
    return false;
  }
  // The byte order mark opens the first chunk, so the file holds it even if no record follows.
  QByteArray chunk("\xEF\xBB\xBF");
  constexpr qsizetype Chunk_Size = 1 << 20;
  bool ok = true;
  Table_Csv_Records(rows, ';', [&](std::string_view record) {
    chunk += From_1251(record).toUtf8();
    chunk += "\r\n";
    if (chunk.size() >= Chunk_Size) {
      // After one failed write the later ones are skipped, but the chunk is still emptied, so
      // memory stays bounded.
      ok = ok && file.write(chunk) == chunk.size();
      chunk.clear();
    }
  });
  ok = ok && file.write(chunk) == chunk.size();
  // QSaveFile replaces the target only in commit; a failure before that leaves an existing file
  // untouched.
  if (!ok || !file.commit()) {
    error = QStringLiteral("Не удается записать файл \"%1\". %2")
                .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), file.errorString());
    return false;
  }
  return true;
}

Csv_Export::Csv_Export(QWidget* parent) : QObject(parent), Parent(parent) {
  Dialog = new QFileDialog(parent, QStringLiteral("Экспорт в CSV"));
  Dialog->setObjectName(QStringLiteral("CsvDialog"));
  Dialog->setAcceptMode(QFileDialog::AcceptSave);
  Dialog->setFileMode(QFileDialog::AnyFile);
  Dialog->setDefaultSuffix(QStringLiteral("csv"));
  Dialog->setNameFilters({QStringLiteral("Файлы CSV (*.csv)"), QStringLiteral("Все файлы (*)")});
}

void Csv_Export::Run(const Call_Table_Model& table) {
  if (!Last_Name.isEmpty()) Dialog->selectFile(Last_Name);
  const bool ok = Dialog_Run ? Dialog_Run(*Dialog) : Dialog->exec() == QDialog::Accepted;
  if (!ok) return;
  const QString path = Dialog->selectedFiles().value(0);
  if (path.isEmpty()) return;
  // Kept even when saving fails, so the next run preselects it.
  Last_Name = path;
  QString error;
  Call_Table_Rows rows(table);
  if (Save_Table_Csv(rows, path, error)) return;
  if (Error_Box)
    Error_Box(error);
  else
    QMessageBox::critical(Parent, QGuiApplication::applicationDisplayName(), error);
}
