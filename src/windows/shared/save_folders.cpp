/*
 * Remembers folders in one table for the whole process, keyed by lower-case suffix: a save notes
 * its folder, and the next dialog of that kind looks it up.
 */
#include "windows/shared/save_folders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>

namespace {

QHash<QString, QString>& Folders() {
  static QHash<QString, QString> folders;
  return folders;
}

}  // namespace

QString Save_Folder(const QString& kind) { return Folders().value(kind.toLower()); }

void Note_Save_Folder(const QString& path, const QString& kind) {
  if (path.isEmpty()) return;
  const QFileInfo file(path);
  const QString suffix = file.suffix().toLower();
  // The path's own suffix wins: "a.CSV" noted with kind "txt" is kept under "csv".
  Folders().insert(suffix.isEmpty() ? kind.toLower() : suffix, file.absolutePath());
}

void Start_In_Save_Folder(QFileDialog& dialog, const QString& kind, const QString& name) {
  const QString folder = Save_Folder(kind);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {  // none yet, or gone since
    if (!name.isEmpty()) dialog.selectFile(name);
    return;
  }
  dialog.setDirectory(folder);
  // Only the file name is taken over, as a full path would lead the dialog back to its own folder.
  if (!name.isEmpty()) dialog.selectFile(QDir(folder).filePath(QFileInfo(name).fileName()));
}
