/*
 * Asks the operator for a path and writes the file there through QSaveFile. The dialogs start in
 * the folder kept by save_folders and note the chosen one there; an empty path means that nothing
 * was chosen. Save_Whole runs Open, the caller's writes and Commit in that order. A failing step
 * leaves its reason in the Saving_File, and Save_Whole makes the operator's sentence from it.
 */
#include "windows/shared/saving_file.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <atomic>
#include <cerrno>

#include "edge/failure_text.h"
#include "windows/shared/save_folders.h"
#include "windows/shared/wait_cursor.h"

namespace {
// Shared by all Saving_File objects; atomic, so it can be set while another thread writes.
std::atomic<int> Failing_Writes{0};

QString Full_Name(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// The suffix of a name filter: "txt" of "Текст (*.txt)".
QString Filter_Suffix(const QString& filter) {
  const qsizetype at = filter.indexOf(QStringLiteral("*."));
  if (at < 0) return {};
  // The suffix ends at the first character that is neither letter nor digit: "(*.txt *.log)" gives
  // "txt", while "(*)" has no "*." and has already returned empty.
  qsizetype end = at + 2;
  while (end < filter.size() && filter[end].isLetterOrNumber()) ++end;
  return filter.mid(at + 2, end - at - 2);
}
}  // namespace

QString Cannot_Create_Text(const QString& path, const QString& reason) {
  // Both values go in through one arg call, so a "%2" inside the path is not taken for a
  // placeholder.
  return QStringLiteral("Не удается создать файл \"%1\". %2").arg(Full_Name(path), reason);
}

QString Cannot_Write_Text(const QString& path, const QString& reason) {
  return QStringLiteral("Не удается записать файл \"%1\". %2").arg(Full_Name(path), reason);
}

void Saving_File::Fail_Writes_With(int error) { Failing_Writes = error; }

bool Saving_File::Open() {
  // Unbuffered: each write goes to the system at once, so its error is the write's own.
  if (File.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return true;
  Why = File.errorString();
  return false;
}

bool Saving_File::Write(const char* data, qint64 size) {
  // The system may take part of a write (the last free blocks of a disk); the next
  // write of the rest then fails with the reason.
  while (size > 0) {
    // Cleared first, so that a nonzero errno afterwards comes from this write and not from an
    // earlier call.
    errno = 0;
    qint64 written = -1;
    if (const int failing = Failing_Writes; failing != 0)
      errno = failing;
    else
      written = File.write(data, size);
    // Zero counts as a failure too, as a write that makes no progress would repeat this loop
    // forever.
    if (written <= 0) {
      const int error = errno;
      Why = error != 0 ? System_Reason(error) : File.errorString();
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

bool Saving_File::Commit() {
  if (File.commit()) return true;
  Why = File.errorString();
  return false;
}

QFileDialog* Export_Dialog(QWidget* parent, const QString& title, const QString& object_name, const QString& suffix,
                           const QString& filter) {
  auto* dialog = new QFileDialog(parent, title);
  dialog->setObjectName(object_name);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setDefaultSuffix(suffix);
  dialog->setNameFilters({filter, QStringLiteral("Все файлы (*)")});
  return dialog;
}

QString Ask_Export_Path(QFileDialog& dialog, QString& last_name, const std::function<bool(QFileDialog&)>& run) {
  Start_In_Save_Folder(dialog, dialog.defaultSuffix(), last_name);
  const bool ok = run ? run(dialog) : dialog.exec() == QDialog::Accepted;
  if (!ok) return {};
  // value(0) gives an empty string for an empty selection; last_name then keeps the earlier choice
  // and no folder is noted.
  QString path = dialog.selectedFiles().value(0);
  if (!path.isEmpty()) last_name = path;
  Note_Save_Folder(path, dialog.defaultSuffix());
  return path;
}

QString Ask_Save_Path(QWidget* parent, const Save_Question& question, const std::function<QString()>& run) {
  const QString kind = Filter_Suffix(question.Filters.value(0));
  QString path;
  if (run) {
    path = run();
  } else {
    QFileDialog dialog(parent, question.Title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(question.Filters);
    dialog.setDefaultSuffix(kind);
    Start_In_Save_Folder(dialog, kind, question.Name);
    // The default suffix follows the chosen filter; one without "*." clears it, so a name typed
    // without a suffix stays as typed.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { dialog.setDefaultSuffix(Filter_Suffix(filter)); });
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().first();
  }
  if (!path.isEmpty()) Note_Save_Folder(path, kind);
  return path;
}

QString Save_Whole(const QString& path, const std::function<bool(Saving_File& file)>& write) {
  const Wait_Cursor wait;
  // When it goes out of scope without a successful Commit, QSaveFile discards what was written.
  Saving_File file(path);
  if (!file.Open()) return Cannot_Create_Text(path, file.Reason());
  // A file that is not complete is not put in place: an old one stays.
  if (!write(file) || !file.Commit()) return Cannot_Write_Text(path, file.Reason());
  return {};
}
