#pragma once
// A file the window writes for the operator (the saved report, the exported table):
// written whole or not at all, through QSaveFile, so that a file already there keeps
// its content until the new one is complete. A failure keeps the system's reason,
// taken at the step that failed (a full disk: "No space left on device").
#include <QSaveFile>
#include <QString>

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
