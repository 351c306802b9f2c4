#pragma once
// The window "Стоимость звонков": what the outgoing calls of the table's records cost by
// a tariff plan, by subscriber (sortable by any title, a totals row, a find box for a
// number or a name), by direction, by department (with a subscriber directory) and the
// numbers that no rate fits, with their calls, so that the plan can be completed. It
// is not modal; opening it again computes it again.
//
// The plan and the directory are chosen with file dialogs and remembered in the
// settings file (keys tariffplan and subscribers). The charges are computed by a
// Charges_Worker over the store's records, while an update or filter job runs over
// those read so far; the window shows its progress and stays responsive. The window is
// one of the core's store readers: the core stops the worker before it frees the
// records, and the worker stops when the window closes or goes.
//
// "Копировать", "Печать..." and "Сохранить как..." take the charges report as the
// command line writes it (text), or, saved as .csv, its CSV as the main window's
// "Экспорт в CSV..." writes one for a spreadsheet under Russian settings (Russian
// titles, ";", a decimal comma); "Печать..." and "Сохранить как PDF..." put it on
// laid-out pages (src/windows/shared/page_printer.h), each table's titles repeated on the
// pages it goes on to. Amounts are written in the Russian form ("1 234,56").
// "Экспорт в Excel..." writes the same sections as sheets of a workbook
// (src/output/xlsx/charges_xlsx.h), the amounts as numbers.
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/text/report_text.h"
#include "processing/charges_job.h"
#include "processing/store_readers.h"
#include "windows/shared/page_printer.h"

class QLabel;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class Call_Table_Model;
class Charges_Table_Model;
class Tariff_Core;
class Xlsx_Export;

class Charges_Window : public QWidget, public Store_Reader {
  Q_OBJECT
 public:
  // Created hidden; with the main window as owner it stays above it. config_path: the
  // settings file the plan and the directory are remembered in.
  explicit Charges_Window(std::string config_path, QWidget* owner = nullptr);
  ~Charges_Window() override;

  // Brings the window up and computes the charges of the records the table holds (while
  // an update or filter job runs: of the records read so far), with the plan and the
  // directory that the settings name. snapshot gives the report's head (title, moment,
  // period, filter section) at the moment of computing.
  void Open(Tariff_Core& core, const Call_Table_Model& table, std::function<Report_Snapshot()> snapshot);
  // Computes again over the records there are now.
  void Recompute();
  // Stops a computation that is running (nothing is shown of it).
  void Stop();
  // True while the worker computes.
  bool Computing() const;
  // Runs the worker's end on the user-interface thread when it is done (the window's
  // timer does this every 30 ms; tests call it).
  void Poll();

  // Loads a plan or a directory file (nothing: no directory); on success it is
  // remembered in the settings and the charges are computed again. On faults the error
  // box lists them and the old one stays. A directory without a subscriber is loaded,
  // and the box warns of it.
  bool Load_Plan(const QString& path);
  bool Load_Directory(const QString& path);

  // What is shown, once a computation has ended (null before).
  const Charges_Outcome* Shown() const { return Has_Outcome ? &Outcome : nullptr; }
  // The charges report as text lines (UTF-8) and as CSV (UTF-8, the spreadsheet's form).
  QStringList Report_Lines() const;
  QString Report_Csv() const;
  // Writes the report to path: CSV (UTF-8 with a byte-order mark, ";", CR LF) when the
  // name ends in .csv, otherwise the text as the report window saves it (Windows-1251,
  // CR LF). On failure the error box says why and the result is false.
  bool Save_Report(const QString& path);
  // Prints the report's text on the printer as one job, in Print_Layout.
  bool Print_Report(QPrinter& printer);
  // Writes the report as a PDF file of laid-out pages; what went wrong is the result
  // (nothing: written).
  QString Write_Pdf_File(const QString& path);

  // The next subscriber row (after the current one, round the end) whose number
  // starts with the text or whose name contains it, letter case aside; selects it and
  // returns its table row, or -1.
  int Find_Next(const QString& text);

  // --- controls (their object names are these names) ---
  QLabel* Plan_Label = nullptr;
  QLabel* Directory_Label = nullptr;
  QPushButton* Plan_Button = nullptr;
  QPushButton* Directory_Button = nullptr;
  QPushButton* Recompute_Button = nullptr;
  QProgressBar* Progress = nullptr;
  QLabel* Status = nullptr;
  QLabel* Summary = nullptr;
  QTabWidget* Tabs = nullptr;
  QLineEdit* Find_Edit = nullptr;
  QTableView* Subscriber_View = nullptr;
  QTableView* Direction_View = nullptr;
  QTableView* Department_View = nullptr;
  QTableView* Unrated_View = nullptr;
  QPushButton* Copy_Button = nullptr;
  QPushButton* Print_Button = nullptr;
  QPushButton* Pdf_Button = nullptr;
  QPushButton* Save_Button = nullptr;
  QPushButton* Xlsx_Button = nullptr;
  Charges_Table_Model* Subscriber_Model = nullptr;
  Charges_Table_Model* Direction_Model = nullptr;
  Charges_Table_Model* Department_Model = nullptr;
  Charges_Table_Model* Unrated_Model = nullptr;
  // "Экспорт в Excel...": its dialog and error box are replaceable there.
  Xlsx_Export* Export_Xlsx = nullptr;
  // "Сохранить как PDF...": likewise.
  Pdf_Export* Save_Pdf = nullptr;
  // The layout of "Печать...", as chosen last in its dialog: laid-out pages unless
  // the whole printable area is chosen.
  Page_Layout Print_Layout = Page_Layout::Laid_Out;

  // The dialogs and the error box, replaceable so that tests need no user. The file
  // dialogs return the chosen name (empty when cancelled); the print dialog returns
  // true on OK.
  std::function<QString(const QString& title, const QString& current)> Open_Dialog_Run;
  std::function<QString()> Save_Dialog_Run;
  std::function<bool(QPrinter&)> Print_Dialog_Run;
  std::function<void(const QString& message)> Error_Box;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  QTableView* New_Table(Charges_Table_Model* model, const char* name);
  void Start();
  // The outcome in the tables, the tabs and the summary; the tables draw their cells
  // from it when the views ask.
  void Show_Outcome();
  void Show_Subscribers();
  void Show_Directions();
  void Show_Departments();
  void Show_Unrated();
  void Show_Files();
  void Plan_Click();
  void Directory_Click();
  void Copy_Click();
  void Print_Click();
  void Pdf_Click();
  void Save_Click();
  void Xlsx_Click();
  // The error box, or with warning its warning form.
  void Tell(const QString& message, bool warning = false);
  // The core frees the records: a running worker stops first. After the table's reset,
  // a table with rows is computed again.
  void Store_Freeing() override;
  void Table_Was_Reset();
  // Reads the remembered files (once, at the first Open); their faults are told once the
  // window is up.
  void Load_Remembered();
  // The report's text lines (UTF-8) and where its tables stand, for the pages.
  QStringList Report_Pages(std::vector<Text_Table_Span>& tables) const;
  // The report of what is shown; nothing before the first outcome.
  template <class F>
  void With_Report(F&& f) const;

  std::string Config_Path;
  Tariff_Core* Core = nullptr;
  const Call_Table_Model* Table = nullptr;
  std::function<Report_Snapshot()> Take_Snapshot;
  bool Remembered_Read = false;

  QString Plan_Path, Directory_Path;
  std::shared_ptr<const Tariff_Plan> Plan;
  std::shared_ptr<const Subscriber_Directory> Directory;

  Charges_Worker Worker;
  QTimer* Poll_Timer = nullptr;
  // The report's head and the files' names of the computation that runs, and of the
  // one shown.
  Report_Snapshot Computed_Snapshot;
  std::string Computed_Plan_Name, Computed_Directory_Name;
  Charges_Outcome Outcome;  // what is shown
  Report_Snapshot Shown_Snapshot;
  std::string Shown_Plan_Name, Shown_Directory_Name;
  bool Has_Outcome = false;
  bool Restart_Pending = false;  // a computation was stopped by the table's reset
};
