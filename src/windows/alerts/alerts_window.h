#pragma once
// The window "Подозрительные звонки": the findings of a rules sheet over the table's
// records (while an update or filter job runs, those read so far) and the period of the
// main window's pickers, grouped by rule with each rule's count; costs by the tariff
// plan and names and departments by the subscriber directory that the charges window
// chose. A double-click on a finding makes its (first) call the current row of the
// main table; a find box looks for a text in the list; the commands (Alerts_Commands)
// copy, print, save and export it. A period without findings says so. It is not modal;
// opening it again computes it again.
//
// The window runs the computation: an Alerts_Worker looks at the store's records off
// the user-interface thread while the window shows its progress. The window is one of
// the core's store readers: the core stops the worker before it frees the records (the
// list stays, its jumps to the table end until the filled table has the findings
// computed again), and the worker stops when the window closes.
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

#include "processing/store_readers.h"
#include "windows/alerts/alerts_shown.h"
#include "windows/shared/error_box.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;
class QTimer;
class Alerts_Commands;
class Alerts_Model;
class Call_Table_Model;
class Tariff_Core;

class Alerts_Window : public QWidget, public Store_Reader {
  Q_OBJECT
 public:
  // What the main window gives: the report's head at the moment of computing, the
  // period's first and last day (full date-time values), and the jump to a record's
  // row in the table (false when the table does not hold it).
  struct Main_Parts {
    std::function<Report_Snapshot()> Snapshot;
    std::function<std::pair<double, double>()> Period;
    std::function<bool(const Record_Slot*)> Show_Record;
  };
  // Created hidden; config_path: the settings file the rules sheet is remembered in and
  // the plan and the directory are read from.
  explicit Alerts_Window(std::string config_path, QWidget* owner = nullptr);
  ~Alerts_Window() override;

  // Brings the window up and computes the findings over the records the table holds.
  void Open(Tariff_Core& core, const Call_Table_Model& table, Main_Parts parts);
  // Loads a rules sheet; on success it is remembered and the findings computed again.
  bool Load_Rules(const QString& path);
  void Recompute();
  void Stop();
  bool Computing() const;
  // Runs the worker's end on the user-interface thread when it is done (the window's
  // timer does this every 30 ms; tests call it).
  void Poll();
  // What a double-click on a row of the list does: a finding's call becomes the
  // current row of the main table. False when the row has no call in the table.
  bool Jump(int row);
  // Selects the next row after the current one holding the text (either case); false
  // when none does.
  bool Find_Next(const QString& text);

  const Alerts_Shown& Shown() const { return Current; }
  Alerts_Model& Model() { return *List_Model; }
  QTableView& List() { return *List_View; }
  Alerts_Commands& Commands() { return *Commands_Part; }
  QString Status_Text() const;

  // The rules' file dialog, replaceable so that tests need no user (empty: cancelled).
  std::function<QString(const QString& current)> Open_Dialog_Run;
  // Takes what the error box would show (tests).
  Error_Hook Error_Box;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Tell(const QString& message, bool warning);
  void Choose_Rules();
  void Load_Remembered();
  void Show_Files();
  void Show_Done();
  void Store_Freeing() override;
  // After the table's reset that followed a freed store: computed again once the table
  // has rows.
  void Table_Was_Reset();

  std::string Config_Path;
  Tariff_Core* Core = nullptr;
  const Call_Table_Model* Table = nullptr;
  Main_Parts Parts;
  bool Remembered_Read = false;
  QString Rules_File;
  std::shared_ptr<const std::vector<Alert_Rule>> Rules;

  Alerts_Shown Current;
  bool Slots_Valid = false;  // the shown outcome's slots are still the store's
  Alerts_Model* List_Model = nullptr;
  QTableView* List_View = nullptr;
  QLabel* Rules_Label = nullptr;
  QLabel* Files_Label = nullptr;
  QLabel* Status = nullptr;
  QLineEdit* Find_Edit = nullptr;
  QProgressBar* Progress = nullptr;
  Alerts_Commands* Commands_Part = nullptr;

  Alerts_Worker Worker;
  QTimer* Poll_Timer = nullptr;
  bool Restart_Pending = false;  // the store was freed under what is shown or computed
  Report_Snapshot Computed_Snapshot;
  std::string Computed_Rules_Name, Computed_Plan_Name, Computed_Directory_Name;
};
