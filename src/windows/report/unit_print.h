#pragma once
// The report window: shows the report text and prints, saves, selects and copies it.
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include "output/text/report_text.h"
#include "windows/report/report_view.h"
#include "windows/shared/memory_guard.h"
#include "windows/shared/page_printer.h"

class QAction;
class QCloseEvent;
class QFileDialog;
class QMenu;
class QPrintDialog;
class QPrinter;
class Saving_File;

class TForm_Print : public QMainWindow {
  Q_OBJECT
 public:
  // Created hidden and never modal. The main window is its owner: the window system
  // keeps it above that window (a click on the main window leaves it there), while a
  // window opened or brought up later (the traffic window, a dialog, a message) comes
  // above it.
  explicit TForm_Print(QWidget* owner = nullptr);
  ~TForm_Print() override;

  QWidget* P_Text = nullptr;
  Report_View* RE_Print = nullptr;
  QMenu* M_File = nullptr;
  QMenu* M_Edit = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* EditSelectAll1 = nullptr;
  QAction* EditCopy1 = nullptr;
  QAction* FileSaveAs1 = nullptr;
  QAction* PrintDlg1 = nullptr;
  // "Сохранить как PDF...": the text on laid-out pages (Pdf_Export: its dialog and error box).
  QAction* FileSavePdf1 = nullptr;
  Pdf_Export* Save_Pdf = nullptr;

  // The save dialog of FileSaveAs1; it lives as long as the window and so keeps
  // the name chosen last.
  QFileDialog* SaveDialog = nullptr;
  // The printer of PrintDlg1, with the settings chosen last in its dialog, and the
  // layout chosen there last: the whole printable area unless the laid-out pages
  // (margins, page numbers, the table's titles on every page) are chosen.
  std::unique_ptr<QPrinter> Printer;
  Page_Layout Print_Layout = Page_Layout::Full_Area;

  // The dialogs and the error box, replaceable so that the commands can be run
  // without a user. Save_Dialog_Run returns true on OK (the chosen name is then
  // the dialog's selected file), Print_Dialog_Run likewise.
  std::function<bool(QFileDialog&)> Save_Dialog_Run;
  std::function<bool(QPrintDialog&)> Print_Dialog_Run;
  std::function<void(const QString& message)> Error_Box;

  // Prints the whole text on `printer` as one job, in Print_Layout; false when the job
  // failed (or memory ran short: the job is aborted then).
  bool Print_Text(QPrinter& printer);
  // Writes the whole text as a PDF file of laid-out pages at `path`, which appears only
  // when complete; what went wrong is the result (nothing: written).
  QString Write_Pdf_File(const QString& path);
  // Writes the whole text to `path`: every line followed by CR LF, in Windows-1251,
  // line by line under the wait cursor. The old file stays intact until the new one
  // is complete. On failure the error box shows why (the system's reason, or too
  // little memory) and the result is false.
  bool Save_Text(const QString& path);

  // Test hook: the commands' places that ask for memory (each row of a report build,
  // each block saved, each line printed or put in a PDF, each copy) pass this trap
  // (Memory_Trap).
  void Fail_Memory_After(long passes) { Trap.Fail_After(passes); }

 public slots:
  void EditSelectAll1Execute();
  void EditCopy1Execute();
  void PrintDlg1Accept();
  void FileSaveAs1BeforeExecute();
  void FileSaveAs1Accept();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void PrintDlg1Execute();
  void FileSaveAs1Execute();
  void Update_Edit_Actions();
  void Fit_Frame();
  void Show_Error(const QString& message);
  // The text as the page printer pages it, in a layout.
  Page_Job Print_Job(Page_Layout layout);
  // The whole text into a file opened for saving; false when the system refused a write.
  bool Write_Lines(Saving_File& file);
  QString Last_Name;
  Memory_Trap Trap;
  friend void Report_Build(const Report_Snapshot& snapshot, Row_Source& rows, TForm_Print& form);
  bool Frame_Fitted = false;
};

// Builds the report of the snapshot and the call table's rows into Form_Print's text
// and makes the window visible. The report is built beside the old one, which it
// replaces only when complete: a failed memory request throws std::bad_alloc and
// leaves the window as it was.
void Report_Build(const Report_Snapshot& snapshot, Row_Source& rows, TForm_Print& form);
