// The keys of the jobs and of the secondary windows, the filter panel's word on a
// table read without its filter, the choice of the day-file folder with its title and
// status line, and where the program finds its settings.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>
#include <tuple>

#include "common/day_files.h"
#include "common/find_child.h"
#include "common/main_window_test.h"
#include "data/date_time.h"
#include "edge/call_table_model.h"
#include "windows/main/data_folder.h"
#include "windows/main/filter_box.h"
#include "windows/main/unit_main.h"
#include "windows/report/unit_print.h"
#include "windows/shared/date_picker.h"
#include "windows/shared/masked_edit.h"
#include "windows/shared/speed_button.h"
#include "windows/shared/user_settings.h"
#include "windows/traffic/traffic_window.h"

using namespace test_files;

namespace window_keys_test {
namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

class Window_Keys : public Main_Window_Test {
 protected:
  void Open() {
    Open_Form();
    Form->show();
    Set_Period(Encode_Date(2024, 3, 1), Encode_Date(2024, 3, 2));
  }

  void Update() {
    Child<Speed_Button>(*Form, "SB_Update")->click();
    Tick_To_Idle(100);
  }

  QStatusBar* Status() { return Child<QStatusBar>(*Form, "Status_Line"); }

  // Three days of one record each, the window shown and active.
  void Open_With_Days() {
    for (int d = 1; d <= 3; ++d) Write_File(Days + Stamp(2024, 3, d) + ".txt", Make_Record({}) + "\r\n");
    Open();
    Set_Period(Encode_Date(2024, 3, 1), Encode_Date(2024, 3, 3));
    Child<QTimer>(*Form, "Timer_Do")->stop();
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }

  void Key(QKeyCombination key) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Form.get(), key.key(),
                    key.keyboardModifiers());
  }
};

// F5, F6 and F7 start the update, filter and sort jobs from wherever the focus is in
// the main window; Escape (or the stop key) stops a running job and, while none runs,
// is left to the control that has the focus. The menu "Задание" shows the keys.
TEST_F(Window_Keys, The_Jobs_Have_Keys_From_Anywhere_In_The_Window) {
  Open_With_Days();
  const struct {
    const char* Focus;
    Qt::Key Key;
    Job_Kind Kind;
  } cases[] = {
      {"SG_Call", Qt::Key_F5, jsUpdate},   {"ME_F_ListOut", Qt::Key_F5, jsUpdate},
      {"DTP_Start", Qt::Key_F5, jsUpdate}, {"CB_G_Module", Qt::Key_F6, jsFilter},
      {"ME_F_BTime", Qt::Key_F7, jsSort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Focus);
    Child<QWidget>(*Form, c.Focus)->setFocus();
    Key(c.Key);
    EXPECT_EQ(Form->Core().Job_State(), c.Kind);
    EXPECT_TRUE(Child<Speed_Button>(*Form, "SB_Stop")->isEnabled());
    Key(c.Key);  // no second job while one runs
    EXPECT_EQ(Form->Core().Job_State(), c.Kind);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Form->Core().Job_State(), jsIdle);
    EXPECT_TRUE(Child<Speed_Button>(*Form, "SB_Update")->isEnabled());
  }
  Key(Qt::Key_F5);
  Key(Qt::Key_Stop);
  EXPECT_EQ(Form->Core().Job_State(), jsIdle);
  Key(Qt::Key_F5);
  Tick_To_Idle(100);
  EXPECT_EQ(Form->Table_Model().rowCount(), 3);

  // Idle, Escape is the edit's: it brings back the text it had on entry.
  auto* edit = Child<Masked_Edit>(*Form, "ME_F_ListOut");
  edit->setFocus();
  edit->setCursorPosition(0);
  QTest::keyClicks(edit, QStringLiteral("21"));
  Key(Qt::Key_Escape);
  EXPECT_EQ(edit->Edit_Text(), QStringLiteral("......."));

  const QList<QAction*> jobs = Child<QMenu>(*Form, "N50")->actions();
  ASSERT_EQ(jobs.size(), 4);
  const char* const keys[] = {"F5", "F6", "F7", "Esc"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(jobs[i]->shortcut().toString(), QString::fromLatin1(keys[i])) << i;
}

// With a condition checked, a table read by an update job is not filtered, and the
// filter panel's title strip says so until a filter job runs.
TEST_F(Window_Keys, The_Filter_Panel_Says_When_The_Table_Is_Not_Filtered) {
  Open_With_Days();
  const Filter_Box* filter = Child<Filter_Box>(*Form, "P_Filter");
  EXPECT_EQ(Child<QLabel>(*Form, "L_Filter")->text(), Q("Фильтр"));
  EXPECT_TRUE(filter->Filter_State_Text().isEmpty());
  auto* out = Child<QCheckBox>(*Form, "CB_F_Out");
  out->setChecked(true);
  Child<Masked_Edit>(*Form, "ME_F_ListOut")->Set_Edit_Text(QStringLiteral("2152..."));
  const QString not_filtered = filter->Filter_State_Text();
  EXPECT_TRUE(not_filtered.startsWith(Q("не применен"))) << not_filtered.toStdString();
  const struct {
    const char* Button;
    bool Said;
  } steps[] = {{"SB_Update", true}, {"SB_Filter", false}, {"SB_Sort", false}, {"SB_Update", true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Button);
    Child<Speed_Button>(*Form, step.Button)->click();
    for (int i = 0; i < 100 && Form->Core().Job_State() != jsIdle; ++i) {
      Form->Core().Job_Wait();  // the sort's worker
      Form->Timer_Do_Timer();
    }
    ASSERT_EQ(Form->Core().Job_State(), jsIdle);
    EXPECT_EQ(filter->Filter_State_Text(), step.Said ? not_filtered : QString());
    EXPECT_EQ(Child<QLabel>(*Form, "L_Filter_State")->text(), filter->Filter_State_Text());
  }
  out->setChecked(false);  // no condition: nothing to say
  EXPECT_TRUE(filter->Filter_State_Text().isEmpty());
}

// Escape closes the report window and the traffic window while it is the active one;
// the main window stays open.
TEST_F(Window_Keys, Escape_Closes_The_Secondary_Windows) {
  Open();
  const struct {
    const char* Name;
    QWidget* (*Show)(TForm_Main&);
  } cases[] = {
      {"report",
       [](TForm_Main& f) -> QWidget* {
         Child<QAction>(f, "N21")->trigger();
         return &f.Form_Print();
       }},
      {"traffic",
       [](TForm_Main& f) -> QWidget* {
         Child<QAction>(f, "N31")->trigger();
         return f.Form_Traffic();
       }},
  };
  for (const auto& c : cases) {
    QWidget* window = c.Show(*Form);
    ASSERT_NE(window, nullptr) << c.Name;
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << c.Name;
    ASSERT_TRUE(window->isVisible()) << c.Name;
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible()) << c.Name;
    EXPECT_TRUE(Form->isVisible()) << c.Name;
  }
}

// Every command with a key shows it, in the menus and in the report's pop-up menu.
TEST_F(Window_Keys, The_Menus_Show_Their_Keys) {
  Open();
  TForm_Print& print = Form->Form_Print();
  for (const char* name : {"EditSelectAll1", "EditCopy1"}) {
    const QAction* action = Child<QAction>(print, name);
    EXPECT_FALSE(action->shortcut().isEmpty()) << name;
    EXPECT_TRUE(action->isShortcutVisibleInContextMenu()) << name;
  }
}

// "Папка с данными..." writes the chosen folder, with its separator, into config.ini
// (the other lines kept), shows it in the title and reads the days from it.
TEST_F(Window_Keys, Choosing_The_Data_Folder) {
  Write_File("config.ini", "; the exchange's settings\r\ntariffdir=" + Days + "\r\nprinter=lp0\r\n");
  Open();
  const QAction* command = Child<QAction>(*Form, "N24");
  EXPECT_EQ(command->text(), Q("&Папка с данными..."));
  const QList<QAction*> file_menu = Child<QMenu>(*Form, "N1")->actions();
  ASSERT_EQ(file_menu.size(), 5);
  EXPECT_EQ(file_menu[3], command);  // before "Выход"

  // No day file in the folder: the status line says so, naming the folder.
  Update();
  ASSERT_TRUE(Status()->isVisible());
  EXPECT_EQ(Status()->currentMessage(),
            Q("В папке %1 нет ни одного файла данных за период.").arg(QString::fromStdString(Days)));

  const std::string other = (Temp.Path() / "other").string();
  std::filesystem::create_directories(other);
  for (int day : {1, 2}) Write_File(other + "/" + Stamp(2024, 3, day) + ".txt", Make_Record({}) + "\r\n");
  QString opened_at;
  Form->Folder_Command().Dialog_Run = [&](const QString& start) {
    opened_at = start;
    return QString::fromStdString(other);
  };
  Child<QAction>(*Form, "N24")->trigger();
  EXPECT_EQ(opened_at, QString::fromStdString(Days));
  EXPECT_EQ(Read_File("config.ini"), "; the exchange's settings\r\ntariffdir=" + other + "/\r\nprinter=lp0\r\n");
  EXPECT_TRUE(Form->windowTitle().endsWith(QStringLiteral("   ") + QString::fromStdString(other) + "/"));

  Update();
  EXPECT_EQ(Form->Table_Model().rowCount(), 2);
  EXPECT_FALSE(Status()->isVisible());

  // Cancel changes nothing.
  Form->Folder_Command().Dialog_Run = [](const QString&) { return QString(); };
  Child<QAction>(*Form, "N24")->trigger();
  EXPECT_EQ(Form->Core().Tariff_Dir(), other + "/");
}

// After a job the status line tells what of the period was read: the days without a
// file (named while they are few), a period whose end lay before its start.
TEST_F(Window_Keys, The_Status_Line_Tells_The_Days_Read) {
  for (const auto& [y, m, d] : {std::tuple{2024, 12, 30}, {2025, 1, 2}, {2025, 1, 4}, {2025, 1, 6}, {2025, 1, 8}})
    Write_File(Days + Stamp(y, m, d) + ".txt", Make_Record({}) + "\r\n");
  Open();
  const struct {
    double Start, End;
    const char* Status;  // empty: hidden
  } cases[] = {
      {Encode_Date(2025, 1, 2), Encode_Date(2025, 1, 2), ""},
      {Encode_Date(2024, 12, 30), Encode_Date(2025, 1, 4),
       "Период: 6 дн., нет файлов за 31.12.2024–01.01.2025, 03.01.2025 (3 дн.)."},
      {Encode_Date(2025, 1, 8), Encode_Date(2025, 1, 31), "Период: 24 дн., нет файлов за 09.01–31.01.2025 (23 дн.)."},
      {Encode_Date(2024, 12, 28), Encode_Date(2025, 1, 9),
       "Период: 13 дн., нет файлов за 8 дн. (промежутков: 6), первые: 28.12–29.12.2024, "
       "31.12.2024–01.01.2025, 03.01.2025, …"},
      {Encode_Date(2025, 1, 4), Encode_Date(2025, 1, 1),
       "Конец периода (01.01.2025) раньше его начала: прочитан только день 04.01.2025."},
      {Encode_Date(2025, 1, 5), Encode_Date(2025, 1, 1),
       "Конец периода (01.01.2025) раньше его начала: прочитан только день 05.01.2025. В папке %1 нет ни одного "
       "файла данных за период."},
  };
  for (const auto& c : cases) {
    Set_Period(c.Start, c.End);
    Update();
    QString expected = Q(c.Status);
    if (expected.contains(u'%')) expected = expected.arg(QString::fromStdString(Days));
    EXPECT_EQ(Status()->isVisible(), !expected.isEmpty()) << c.Status;
    EXPECT_EQ(Status()->currentMessage().toStdString(), expected.toStdString());
  }

  // Stopped after two days of six, one day at a time: only the days read are told of.
  Form->Core().Set_Tick_Budget(std::chrono::microseconds(0));
  Set_Period(Encode_Date(2024, 12, 30), Encode_Date(2025, 1, 4));
  Child<Speed_Button>(*Form, "SB_Update")->click();
  Form->Timer_Do_Timer();
  Form->Timer_Do_Timer();
  Child<Speed_Button>(*Form, "SB_Stop")->click();
  EXPECT_EQ(Status()->currentMessage().toStdString(),
            "Остановлено: прочитано дней 2 из 6. Период: 6 дн., нет файлов за 31.12.2024 (1 дн.).");
}

// From the desktop menu the settings are the user's own file under XDG_CONFIG_HOME.
TEST_F(Window_Keys, User_Settings_Live_Under_The_Config_Home) {
  const QByteArray old = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((Temp.Path() / "home-config").string()));
  EXPECT_EQ(Viewer_Settings_Path({"tariff-viewer"}), "config.ini");
  const std::string user = Viewer_Settings_Path({"tariff-viewer", "--user-settings"});
  EXPECT_EQ(user, (Temp.Path() / "home-config" / "tariff-viewer" / "config.ini").string());
  EXPECT_TRUE(std::filesystem::is_directory(Temp.Path() / "home-config" / "tariff-viewer"));
  if (old.isNull())
    qunsetenv("XDG_CONFIG_HOME");
  else
    qputenv("XDG_CONFIG_HOME", old);
}

}  // namespace
}  // namespace window_keys_test
