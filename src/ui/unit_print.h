#pragma once
// The report window: shows the report text and prints, saves, selects and copies it.
#include <QMainWindow>
#include "report_text.h"

class QAction;
class QMenu;
class QPlainTextEdit;

class TForm_Print : public QMainWindow {
  Q_OBJECT
 public:
  // Created hidden; with the main window as owner it stays above it.
  explicit TForm_Print(QWidget* owner = nullptr);

  QWidget* P_Text = nullptr;
  QPlainTextEdit* RE_Print = nullptr;
  QMenu* M_File = nullptr;
  QMenu* M_Edit = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* EditSelectAll1 = nullptr;
  QAction* EditCopy1 = nullptr;
  QAction* FileSaveAs1 = nullptr;
  QAction* PrintDlg1 = nullptr;
  // (the implementation adds the handlers and whatever else it needs)
};

// Builds the report of the snapshot into Form_Print's text and makes the window visible.
void Report_Build(const Report_Snapshot& snapshot, TForm_Print& form);
