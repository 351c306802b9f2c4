#pragma once
// A file the window writes for the operator (the saved report, the exported table):
// written whole or not at all, through QSaveFile, so that a file already there keeps
// its content until the new one is complete. A failure keeps the system's reason,
// taken at the step that failed (a full disk: "No space left on device").
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;

// The save dialog of an export: title, object name (tests find it by that), the
// default suffix and the name filter of its kind, then "Все файлы (*)".
QFileDialog* Export_Dialog(QWidget* parent, const QString& title, const QString& object_name, const QString& suffix,
                           const QString& filter);
// The file the operator chooses in dialog, last_name offered and then set to the choice;
// empty when the dialog is cancelled. run, when set, stands in for the dialog's exec
// (tests), true on OK.
QString Ask_Export_Path(QFileDialog& dialog, QString& last_name, const std::function<bool(QFileDialog&)>& run);

// The operator's sentences for a file of path that could not be created or not be
// written whole: the full name in the system's form, then the system's reason.
QString Cannot_Create_Text(const QString& path, const QString& reason);
QString Cannot_Write_Text(const QString& path, const QString& reason);

class Saving_File {
 public:
  explicit Saving_File(const QString& path) : File(path) {}

  // Creates the new file beside the old one; false when it cannot be, Reason() says why.
  bool Open();
  // Writes all of data; false when the system refused part of it.
  bool Write(const char* data, qint64 size);
  // Puts the complete file in place of the old one; false when that failed.
  bool Commit();
  // After a failed step: the system's reason, in the words of the user's locale.
  const QString& Reason() const { return Why; }

  // Test hook: from now on every write of any Saving_File fails with this error number
  // (0: writes work again), as a full disk (ENOSPC) would.
  static void Fail_Writes_With(int error);

 private:
  QSaveFile File;
  QString Why;
};

// A tool window's "Сохранить как..." (the report's text, the charges, the traffic's
// picture): its dialog's title, name filters (the first chosen; choosing one makes its
// suffix the default), and the name offered, in the last folder of its suffix.
struct Save_Question {
  QString Title;
  QStringList Filters;  // "Текст (*.txt)": the suffix is what follows "*."
  QString Name;
};
// The file the operator chooses, its folder noted as the one of its kind; empty when
// cancelled. run, when set, stands in for the dialog (tests) and returns the name.
QString Ask_Save_Path(QWidget* parent, const Save_Question& question, const std::function<QString()>& run);

// Writes the file at path whole with write (false: a write failed, the file's Reason()
// says why), under a wait cursor; what went wrong in the operator's words (empty: the
// new file is in place, an old one replaced).
QString Save_Whole(const QString& path, const std::function<bool(Saving_File& file)>& write);
