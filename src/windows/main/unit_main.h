#pragma once
// The main window: five panels stacked in the client area (Control_Box, Filter_Box,
// Group_Box, Table_Box, Stat_Box), the menu and the job's timer Timer_Do. It owns the
// program's state (Tariff_Core) and is the core's view, handing each of the core's
// calls to the panel it concerns. It paces the jobs: the speed buttons start and stop
// them, the timer runs their ticks, under the wait cursor where they take long.
#include <QDateTime>
#include <QKeySequence>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "output/text/report_text.h"
#include "processing/core_view.h"
#include "processing/tariff_core.h"

class QTimer;
class Alerts_Window;
class Call_Table_Model;
class Charges_Window;
class Control_Box;
class Csv_Export;
class Data_Folder;
class Filter_Box;
class Group_Box;
class Stat_Box;
class Table_Box;
class TForm_Print;
class Titled_Panel;
class Traffic_Window;
class Xlsx_Export;

class TForm_Main : public QMainWindow, private Core_View {
  Q_OBJECT
 public:
  // Builds the window and runs Form_Create; config_path is the settings file.
  explicit TForm_Main(const std::string& config_path = "config.ini", QWidget* parent = nullptr);
  ~TForm_Main() override;

  static QString Base_Title();

  // The program's state.
  Tariff_Core& Core() { return Tariff; }
  // The call table's rows.
  const Call_Table_Model& Table_Model() const;
  // Full date-time values of DTP_Start and DTP_End: a job's period, the report's.
  double Period_Start() const;
  double Period_End() const;
  // The report window, owned by this one: created when first asked for (the program
  // asks right after creating this window; "&Отчет" when it is still missing).
  TForm_Print& Form_Print();
  // The window "Нагрузка" once "&Нагрузка..." has opened it, nullptr before.
  Traffic_Window* Form_Traffic() const;
  // The window "Стоимость звонков" once "&Стоимость звонков..." has opened it, nullptr before.
  Charges_Window* Form_Charges() const;
  // The window "Подозрительные звонки" once "&Подозрительные звонки..." has opened it,
  // nullptr before.
  Alerts_Window* Form_Alerts() const;
  // The command "&Экспорт в CSV..." (its dialog, the name chosen last): created when
  // first asked for.
  Csv_Export& Export_Csv();
  // The command "Экспорт в Excel..." (its dialog, the name chosen last): created when
  // first asked for.
  Xlsx_Export& Export_Xlsx();
  // The command "&Папка с данными..." (its dialog): created when first asked for.
  Data_Folder& Folder_Command();

  // Closing the window ends the program (tests switch this off and watch Closed()).
  void Set_Quit_On_Close(bool quit) { Quit_On_Close = quit; }
  bool Closed() const { return Closing; }
  // The moment a report is built at (the tests set a fixed one).
  void Set_Clock(std::function<QDateTime()> clock) { Clock = std::move(clock); }
  // A tick that reads a day file and takes at least this long makes the job's next
  // such tick run under the wait cursor (tests lower it).
  void Set_Slow_Tick_Ms(int ms) { Slow_Tick_Ms = ms; }
  // The window's message box while it is open (tests close it): a tick's, a job's
  // closing one, or a command's.
  QMessageBox* Open_Message_Box() const { return Active_Box; }

  // One tick of the running job, as Timer_Do runs it every 20 ms (the tests and tools
  // drive jobs with it).
  void Timer_Do_Timer();
  // Resizes the window so that its client area (below the menu) has this size.
  void Set_Client_Size(int width, int height);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  Tariff_Core Tariff{*this};
  bool Quit_On_Close = true;
  std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
  int Slow_Tick_Ms = 100;
  bool Closing = false;
  bool Shown_Once = false;
  bool Resize_Pending = false;
  std::string Config_Path;
  int Last_Work_Ms = -1;  // the last working tick of the job, -1 before the first
  QMessageBox* Active_Box = nullptr;

  QWidget* Client = nullptr;
  QTimer* Timer_Do = nullptr;
  Control_Box* Control = nullptr;
  Filter_Box* Filter = nullptr;
  Group_Box* Group = nullptr;
  Table_Box* Table = nullptr;
  Stat_Box* Stat = nullptr;
  QPointer<TForm_Print> Print_Window;
  QPointer<Traffic_Window> Traffic;
  QPointer<Charges_Window> Charges;
  QPointer<Alerts_Window> Alerts;
  Csv_Export* Csv = nullptr;
  Xlsx_Export* Xlsx = nullptr;
  Data_Folder* Folder = nullptr;
  Job_Kind Last_Job = jsIdle;  // the kind of the job started last

  // --- building ---
  // One command of a menu: its design name, its text, its handler and its keys.
  struct Menu_Item {
    const char* Name;
    QString Text;
    void (TForm_Main::*Handler)();
    QKeySequence Keys{};
  };
  // A menu after the ones there are, named name, with these commands in this order.
  void Add_Menu(const char* name, const QString& title, std::initializer_list<Menu_Item> items);
  void Build_Menu();
  // The job commands of the menu "&Задание": enabled as the speed buttons are.
  void Show_Job_Keys(bool running);
  void Build_Panels();
  void Set_Tab_Order();
  // The panels from top to bottom.
  std::array<Titled_Panel*, 5> Panels() const;

  // --- start and layout ---
  void Form_Create(const std::string& config_path);
  // The title: the program's name, three blanks and the day-file folder.
  void Show_Title();
  // The status line below the table: shown with a text, hidden without one.
  void Show_Status(const QString& text);
  // Once the window is open: a settings file that exists but could not be read is
  // told (the default directory is used).
  void Tell_Settings_Problem();
  void Form_Resize();
  // Stacks the panels in the client area: three on top, the statistics at the bottom,
  // the table in between.
  void Layout_Panels();

  // --- job pacing ---
  void Start_Job(Job_Kind kind);
  bool Tick_Does_Work() const;  // the next tick reads a day file
  void SB_Update_Click();
  void SB_Filter_Click();
  void SB_Sort_Click();
  void SB_Stop_Click();
  // A click on a column title of SG_Call: the grouping sort by that column alone.
  void SG_Call_Title_Click(int column);

  // --- message boxes ---
  // A modal box over this window with one "OK" (the full text behind "Show Details..."
  // when details are given); returns when the operator has closed it. While a job's
  // tick has the wait cursor, the box has the normal one.
  void Show_Box(QMessageBox::Icon icon, const QString& title, const QString& text, const QString& details = {});
  // Too little memory for a command: an error box.
  void Tell_Memory_Short(const QString& message);

  // The report's head as it would stand now: the core's state, the pickers' period,
  // the clock's moment.
  Report_Snapshot Snapshot_Now();

  // --- menu commands ---
  void N21Click();
  void N22Click();
  void N23Click();
  void N24Click();
  void N20Click();
  void N31Click();  // the "Анализ" commands, in main_tools.cpp
  void N32Click();
  void N33Click();
  void N41Click();
  void N42Click();
  void N43Click();

  // --- Core_View ---
  void Show_Progress(int min, int max, int position) override;
  void Set_Job_Running(bool running) override;
  void Show_Stats(const Stat_Captions& captions) override;
  void Table_Reset() override;
  void Table_Fill(const Call_List& list) override;
  void Table_Fill_Rows(const Call_List& list, std::vector<const Record_Slot*> rows) override;
  Filter_Settings Filter_Values() override;
  std::array<bool, 16> Group_Checks() override;
  void Message_Box(const std::string& text) override;
  // One warning box at the end of the job: every day file that could not be read and
  // every one with durations that did not convert (Day_Problems_Texts).
  void Show_Day_Problems(const Day_Problems& problems) override;
};
