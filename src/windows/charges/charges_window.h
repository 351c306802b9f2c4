#pragma once
// The window "Стоимость звонков": what the outgoing calls of the table's records cost by
// a tariff plan, by subscriber (sortable by any title, a totals row, a find box for a
// number or a name), by direction, by department (with a subscriber directory) and the
// numbers that no rate fits, with their calls, so that the plan can be completed. It
// is not modal; opening it again computes it again.
//
// It is composed of four parts: the files (Charges_Files: the plan, the directory and
// the days-off calendar, chosen, loaded and remembered), the comparison with another
// period (Charges_Comparing), the tables (Charges_Tables) and the commands
// (Charges_Commands: copy, print, PDF, save, Excel). The window itself runs the
// computation: a Charges_Worker rates the store's records (while an update or filter
// job runs, those read so far) and orders every table; the window shows its progress
// and stays responsive. The window is one of the core's store readers: the core stops
// the worker before it frees the records, and the worker (and a comparison's reading)
// stops when the window closes or goes. Amounts are written in the Russian form ("1 234,56").
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

#include "output/text/report_text.h"
#include "processing/charges_job.h"
#include "processing/store_readers.h"
#include "windows/charges/charges_shown.h"
#include "windows/shared/error_box.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class Call_Table_Model;
class Charges_Commands;
class Charges_Comparing;
class Charges_Files;
class Charges_Tables;
class Tariff_Core;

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

  // What is shown, once a computation has ended (null before).
  const Charges_Outcome* Shown() const { return Current.Has ? &Current.Outcome : nullptr; }

  // The parts, for their commands and their replaceable dialogs.
  Charges_Files& Files() { return *Files_Part; }
  Charges_Tables& Tables() { return *Tables_Part; }
  Charges_Commands& Commands() { return *Commands_Part; }
  Charges_Comparing& Comparing() { return *Comparing_Part; }

  // Takes what the error box would show (tests).
  Error_Hook Error_Box;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Tell(const QString& message, bool warning);
  // The worker's outcome taken and shown.
  void Show_Done();
  // The core frees the records: a running worker stops first. After the table's reset,
  // a table with rows is computed again.
  void Store_Freeing() override;
  void Table_Was_Reset();
  // The comparison shown again from the other period's charges (or dropped).
  void Show_Comparison();

  Tariff_Core* Core = nullptr;
  const Call_Table_Model* Table = nullptr;
  std::function<Report_Snapshot()> Take_Snapshot;

  Charges_Shown Current;  // what is shown
  Charges_Files* Files_Part = nullptr;
  Charges_Tables* Tables_Part = nullptr;
  Charges_Commands* Commands_Part = nullptr;
  Charges_Comparing* Comparing_Part = nullptr;
  QProgressBar* Progress = nullptr;
  QLabel* Status = nullptr;
  QPushButton* Recompute_Button = nullptr;

  Charges_Worker Worker;
  QTimer* Poll_Timer = nullptr;
  // The report's head and the files' names of the computation that runs.
  Report_Snapshot Computed_Snapshot;
  std::string Computed_Plan_Name, Computed_Directory_Name;
  bool Restart_Pending = false;  // a computation was stopped by the table's reset
};
