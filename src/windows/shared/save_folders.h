#pragma once
// The folder that each kind of file was last saved into in this run of the program:
// every save and export dialog starts there. A kind is a file's suffix in lower case
// ("txt", "csv", "xlsx", "png"), so the report and the charges as text share one
// folder, the table's and the charges' CSV another. Kept in memory only.
#include <QString>

class QFileDialog;

// The folder a file of this kind was last saved into; empty before the first.
QString Save_Folder(const QString& kind);
// A file is being saved at path: its folder becomes the one of its kind (the path's
// suffix; kind when it has none).
void Note_Save_Folder(const QString& path, const QString& kind);
// Starts the dialog in the last folder of kind, offering there the file name of name
// (a path or a bare name; none when empty); before the first such file, or when that
// folder is no longer there, name as it is.
void Start_In_Save_Folder(QFileDialog& dialog, const QString& kind, const QString& name);
