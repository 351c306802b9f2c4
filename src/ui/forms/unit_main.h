#pragma once
// The main window: period and job buttons, filter conditions, grouping columns, the
// call table and the statistics, stacked in five panels. It owns the program's state
// (Tariff_Core) and is the core's view.
#include <QDateTime>
#include <QMainWindow>
#include <array>
#include <functional>
#include <string>

#include "processing/core_view.h"
#include "processing/tariff_core.h"
#include "ui/qt/filter_panel.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QMessageBox;
class QProgressBar;
class QTimer;
class Call_Grid;
class Call_Table_Model;
class Click_Label;
class Click_Panel;
class Csv_Export;
class Date_Picker;
class Masked_Edit;
class Speed_Button;
class TForm_Print;
class Traffic_Window;

class TForm_Main : public QMainWindow, public Core_View {
  Q_OBJECT
 public:
  // Builds the window and runs Form_Create; config_path is the settings file.
  explicit TForm_Main(const std::string& config_path = "config.ini", QWidget* parent = nullptr);
  ~TForm_Main() override;

  static QString Base_Title();

  Tariff_Core Core{*this};
  // The report window, created right after this one with it as owner.
  TForm_Print* Form_Print = nullptr;
  // Closing the window ends the program (tests switch this off and watch Closed()).
  bool Quit_On_Close = true;
  // The moment a report is built at (the tests set a fixed one).
  std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
  bool Closed() const { return Closing; }
  // A tick that reads a day file or sorts by a key and takes at least this long
  // makes the next such tick of the job run under the wait cursor (tests lower it).
  int Slow_Tick_Ms = 100;

  // --- controls ---
  QWidget* Client = nullptr;
  QMenu* N1 = nullptr;  // "&Файл"
  QAction* N21 = nullptr;
  QAction* N22 = nullptr;  // "&Экспорт в CSV..."
  QAction* N20 = nullptr;
  QMenu* N30 = nullptr;                    // "&Анализ"
  QAction* N31 = nullptr;                  // "&Нагрузка..."
  Traffic_Window* Form_Traffic = nullptr;  // created when first opened
  Csv_Export* Export_Csv = nullptr;        // its dialog and the name chosen last

  Click_Panel* P_Control = nullptr;
  Click_Label* L_Control = nullptr;
  Click_Label* Label4 = nullptr;
  Click_Label* Label7 = nullptr;
  Date_Picker* DTP_Start = nullptr;
  Click_Label* Label1 = nullptr;
  Date_Picker* DTP_End = nullptr;
  Speed_Button* SB_Update = nullptr;
  Speed_Button* SB_Filter = nullptr;
  Speed_Button* SB_Sort = nullptr;
  Speed_Button* SB_Stop = nullptr;
  QProgressBar* PB_Do = nullptr;

  Click_Panel* P_Filter = nullptr;
  Click_Label* L_Filter = nullptr;
  QCheckBox* CB_F_Module = nullptr;
  Masked_Edit* ME_F_Module = nullptr;
  QCheckBox* CB_F_State = nullptr;
  QComboBox* CB_F_Do = nullptr;
  QCheckBox* CB_F_Out = nullptr;
  QComboBox* CB_F_TypeOut = nullptr;
  Masked_Edit* ME_F_LineOut = nullptr;
  Masked_Edit* ME_F_ListOut = nullptr;
  QCheckBox* CB_F_In = nullptr;
  QComboBox* CB_F_TypeIn = nullptr;
  Masked_Edit* ME_F_LineIn = nullptr;
  Masked_Edit* ME_F_ListIn = nullptr;
  QCheckBox* CB_F_Time = nullptr;
  Click_Label* Label9 = nullptr;
  Masked_Edit* ME_F_BTime = nullptr;
  Click_Label* Label8 = nullptr;
  Masked_Edit* ME_F_ETime = nullptr;
  QCheckBox* CB_F_Talk = nullptr;
  Click_Label* Label11 = nullptr;
  Masked_Edit* ME_F_BTalk = nullptr;
  Click_Label* Label12 = nullptr;
  Masked_Edit* ME_F_ETalk = nullptr;

  Click_Panel* P_Group = nullptr;
  Click_Label* L_Group = nullptr;
  QCheckBox* CB_G_Index = nullptr;
  QCheckBox* CB_G_Module = nullptr;
  QCheckBox* CB_G_Type = nullptr;
  QCheckBox* CB_G_Do = nullptr;
  QCheckBox* CB_G_Break = nullptr;
  QCheckBox* CB_G_DataT = nullptr;
  QCheckBox* CB_G_TimeT = nullptr;
  QCheckBox* CB_G_LineO = nullptr;
  QCheckBox* CB_G_LineI = nullptr;

  Click_Panel* P_Table = nullptr;
  Click_Label* L_Table = nullptr;
  Call_Grid* SG_Call = nullptr;
  Call_Table_Model* Table_Model = nullptr;

  Click_Panel* P_Stat = nullptr;
  Click_Label* L_Stat = nullptr;
  QLabel* L_Inner = nullptr;
  QLabel* L_Inner_T = nullptr;
  QLabel* L_File_Count = nullptr;
  QLabel* L_Out = nullptr;
  QLabel* L_Out_T = nullptr;
  QLabel* L_Str_Read = nullptr;
  QLabel* L_In = nullptr;
  QLabel* L_In_T = nullptr;
  QLabel* L_Outer = nullptr;
  QLabel* L_Outer_T = nullptr;
  QLabel* L_Str_Find = nullptr;
  QLabel* L_Str_Find_T = nullptr;
  QFrame* Bevel1 = nullptr;

  QTimer* Timer_Do = nullptr;

  // The twelve value labels in the order of Stat_Captions.
  std::array<QLabel*, 12> Stat_Labels{};
  // The nine grouping boxes by call-table column (others none).
  std::array<QCheckBox*, 16> Group_Boxes{};

  // --- handlers ---
  void Form_Create(const std::string& config_path);
  void Form_Resize();
  void L_Control_Click();
  void P_Control_Click();
  void L_Filter_Click();
  void L_Filter_DblClick();
  void P_Filter_Click();
  void L_Group_Click();
  void L_Group_DblClick();
  void P_Group_Click();
  void L_Table_Click();
  void L_Table_DblClick();
  void L_Stat_DblClick();
  void SB_Update_Click();
  void SB_Filter_Click();
  void SB_Sort_Click();
  void SB_Stop_Click();
  void Timer_Do_Timer();
  void N21Click();
  void N22Click();
  void N20Click();
  void N31Click();

  // Folds a panel to its title strip, or unfolds it to the height kept in its tag.
  void Panel_Fold(Click_Panel* panel);
  // Resizes the window so that its client area (below the menu) has this size.
  void Set_Client_Size(int width, int height);
  // Stacks the panels in the client area: three on top, P_Stat at the bottom,
  // P_Table in between.
  void Layout_Panels();

  // --- Core_View ---
  double Period_Start() override;
  double Period_End() override;
  void Show_Progress(int min, int max, int position) override;
  void Set_Job_Running(bool running) override;
  void Show_Stats(const Stat_Captions& captions) override;
  void Table_Reset() override;
  void Table_Fill(const Call_List& list) override;
  void Table_Fill_Rows(const Call_List& list, std::vector<const Record_Slot*> rows) override;
  Filter_Settings Filter_Values() override;
  std::array<bool, 16> Group_Checks() override;
  void Message_Box(const std::string& text) override;

  // The message box of a tick while it is open (tests close it).
  QMessageBox* Open_Message_Box() const { return Active_Box; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool Closing = false;
  bool Resize_Pending = false;
  int Last_Work_Ms = -1;        // the last working tick of the job, -1 before the first
  bool Tick_Does_Work() const;  // the next tick reads a day file or sorts by a key
  QMessageBox* Active_Box = nullptr;
  void Build_Menu();
  void Build_Control_Panel();
  void Build_Filter_Panel();
  void Build_Group_Panel();
  void Build_Table_Panel();
  void Build_Stat_Panel();
  void Set_Tab_Order();
  Click_Panel* New_Panel(Click_Label*& title, const QString& text, bool bold, int height);
  Click_Label* New_Label(QWidget* parent, const QString& text, int left, int top, int width, int height);
  QCheckBox* New_Check(QWidget* parent, const QString& text, int left, int top, int width, int height);
  QComboBox* New_List(QWidget* parent, const Filter_Panel::List_Items& items, int left, int top, int width, int height);
  Masked_Edit* New_Edit(QWidget* parent, const QString& mask, int left, int top, int width, int height);
  Speed_Button* New_Button(QWidget* parent, const QString& text, const QString& hint, int left);
};
