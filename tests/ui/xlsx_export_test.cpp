// "Экспорт в Excel..." of the main window and of the traffic window: the menu item and
// the dialog, the workbook read back with openpyxl (the table's cells, typed, and the
// statistics panel's figures; the traffic's hours and days), the name offered again,
// a file that cannot be made, and the folder every save dialog starts in.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>

#include <filesystem>
#include <memory>

#include "common/day_files.h"
#include "common/find_child.h"
#include "common/main_window_test.h"
#include "common/xlsx_sheets.h"
#include "data/date_time.h"
#include "edge/call_table_model.h"
#include "windows/main/unit_main.h"
#include "windows/report/unit_print.h"
#include "windows/shared/csv_export.h"
#include "windows/shared/date_picker.h"
#include "windows/shared/xlsx_export.h"
#include "windows/traffic/traffic_window.h"

using namespace test_files;

namespace xlsx_export_test {
namespace {

class Xlsx_Export_Window : public Main_Window_Test {
 protected:
  QString Chosen;               // the name the dialog returns
  QString Offered;              // the name the dialog offered
  std::vector<QString> Errors;  // what the error box showed

  void SetUp() override {
    Main_Window_Test::SetUp();
    // A regular record, one with a module of leading zero and a longer talk, and one
    // whose called number a spreadsheet would take for a formula.
    Record_Fields a, b, c;
    b.Module = "07";
    b.Type = "ис";
    b.Talk_Dur = "01:02:03:04";
    c.List_In = "=1+1";
    Write_File(Days + "20240201.txt", Make_Record(a) + "\r\n" + Make_Record(b) + "\r\n" + Make_Record(c) + "\r\n");

    Open_Form();
    Set_Period(Encode_Date(2024, 2, 1), Encode_Date(2024, 2, 1));
    Form->Core().Job_Start(jsUpdate, Job_Period::Of(Form->Period_Start(), Form->Period_End()));
    while (Form->Core().Job_State() != jsIdle) Form->Core().Job_Tick();
    Hook(Form->Export_Xlsx());
  }

  // The command's dialog returns Chosen, its error box notes the message.
  void Hook(Xlsx_Export& command) {
    command.Dialog_Run = [this](QFileDialog& dialog) {
      Offered = dialog.selectedFiles().value(0);
      if (Chosen.isEmpty()) return false;
      dialog.selectFile(Chosen);
      return true;
    };
    command.Error_Box = [this](const QString& message) { Errors.push_back(message); };
    command.Job->Wait_For_End = true;
  }
};

TEST_F(Xlsx_Export_Window, Sits_After_The_Csv_Export) {
  const QList<QAction*> actions = Child<QMenu>(*Form, "N1")->actions();
  ASSERT_EQ(actions.size(), 5);
  EXPECT_EQ(actions[1], Child<QAction>(*Form, "N22"));
  EXPECT_EQ(actions[2], Child<QAction>(*Form, "N23"));
  EXPECT_EQ(actions[4], Child<QAction>(*Form, "N20"));
  EXPECT_EQ(Child<QAction>(*Form, "N23")->text(), QString::fromUtf8("Экспорт в &Excel..."));
  const QFileDialog& dialog = *Form->Export_Xlsx().Dialog;
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog.nameFilters().value(0), QString::fromUtf8("Книга Excel (*.xlsx)"));
  EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("xlsx"));
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Экспорт в Excel"));
}

TEST_F(Xlsx_Export_Window, Writes_The_Table_And_The_Statistics) {
  Chosen = QString::fromStdString(Temp.File("calls.xlsx"));
  Child<QAction>(*Form, "N23")->trigger();
  EXPECT_TRUE(Errors.empty());
  std::string why;
  bool skip = false;
  const auto sheets = Xlsx_Read(Temp.File("calls.xlsx"), why, skip);
  if (skip) GTEST_SKIP() << why;
  ASSERT_TRUE(sheets) << why;
  ASSERT_EQ(sheets->size(), 2u);

  const Xlsx_Sheet& calls = (*sheets)[0];
  const auto table = Table_Cells();
  ASSERT_EQ(calls.Rows.size(), table.size());
  for (size_t r = 0; r < table.size(); ++r) EXPECT_EQ(calls.Texts(r), table[r]) << r;
  EXPECT_EQ(calls.Rows[2][1], (std::pair<std::string, std::string>{"text", "07"}));
  EXPECT_EQ(calls.Rows[2][8].first, "date");
  EXPECT_EQ(calls.Rows[2][9].first, "time");
  EXPECT_EQ(calls.Rows[2][10].first, "duration");
  EXPECT_EQ(calls.Rows[3][15], (std::pair<std::string, std::string>{"text", "=1+1"}));

  // The statistics panel's counts and times: 3 calls, 2 internal.
  const Xlsx_Sheet& stats = (*sheets)[1];
  EXPECT_EQ(stats.Name, "Статистика");
  EXPECT_EQ(stats.Texts(1, 3), (std::vector<std::string>{"внутренние соединения", "2", "00:00:02:10"}));
  EXPECT_EQ(stats.Texts(2, 3), (std::vector<std::string>{"исходящие соединения", "1", "01:02:03:04"}));
  EXPECT_EQ(stats.Texts(5, 3), (std::vector<std::string>{"всего соединений", "3", "01:02:05:14"}));

  // The next export offers the name chosen last; cancelling writes nothing.
  Chosen.clear();
  Child<QAction>(*Form, "N23")->trigger();
  EXPECT_EQ(Offered, QString::fromStdString(Temp.File("calls.xlsx")));
}

TEST_F(Xlsx_Export_Window, A_File_That_Cannot_Be_Made_Is_Reported) {
  Write_File(Temp.File("taken"), "a file, not a folder");
  Chosen = QString::fromStdString(Temp.File("taken/calls.xlsx"));
  Child<QAction>(*Form, "N23")->trigger();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_TRUE(Errors[0].startsWith(QString::fromUtf8("Не удается создать файл \""))) << Errors[0].toStdString();
  EXPECT_TRUE(Errors[0].contains(QStringLiteral("calls.xlsx"))) << Errors[0].toStdString();
  EXPECT_TRUE(Errors[0].endsWith(QString::fromLocal8Bit(std::strerror(ENOTDIR)))) << Errors[0].toStdString();
  EXPECT_EQ(Read_File(Temp.File("taken")), "a file, not a folder");
}

TEST_F(Xlsx_Export_Window, The_Traffic_Window_Exports_Its_Tables_And_Figures) {
  Child<QAction>(*Form, "N31")->trigger();
  Traffic_Window* w = Form->Form_Traffic();
  ASSERT_NE(w, nullptr);
  Hook(*w->Export_Xlsx);
  Chosen = QString::fromStdString(Temp.File("traffic.xlsx"));
  w->Xlsx_Button->click();
  EXPECT_EQ(QFileInfo(Offered).fileName(), QString::fromUtf8("нагрузка.xlsx"));
  EXPECT_TRUE(Errors.empty());
  std::string why;
  bool skip = false;
  const auto sheets = Xlsx_Read(Temp.File("traffic.xlsx"), why, skip);
  if (skip) GTEST_SKIP() << why;
  ASSERT_TRUE(sheets) << why;
  ASSERT_EQ(sheets->size(), 3u);
  EXPECT_EQ((*sheets)[0].Name, "Показатели");
  EXPECT_EQ((*sheets)[0].Texts(5, 2), (std::vector<std::string>{"Звонков, начатых в периоде", "3"}));
  const Xlsx_Sheet& hours = (*sheets)[1];
  EXPECT_EQ(hours.Name, "По часам");
  ASSERT_EQ(hours.Rows.size(), 25u);
  EXPECT_EQ(hours.Rows[11][0], (std::pair<std::string, std::string>{"time", "10:00:00"}));
  EXPECT_EQ(hours.Rows[11][11], (std::pair<std::string, std::string>{"number", "3"}));  // all calls at 10
  const Xlsx_Sheet& days = (*sheets)[2];
  EXPECT_EQ(days.Name, "По суткам");
  // The talk of more than a day runs on past the period.
  ASSERT_EQ(days.Rows.size(), 3u);
  EXPECT_EQ(days.Texts(1, 2), (std::vector<std::string>{"01.02.2024", "3"}));
  EXPECT_EQ(days.Texts(2, 2), (std::vector<std::string>{"вне периода", "0"}));
}

// Every save and export dialog starts in the folder last used in this run for its
// kind of file (the suffix), offering there the name of its own command.
TEST_F(Xlsx_Export_Window, Each_Dialog_Starts_In_The_Folder_Last_Used_For_Its_Kind) {
  const std::filesystem::path a = Temp.Path() / "a", b = Temp.Path() / "b";
  std::filesystem::create_directories(a);
  std::filesystem::create_directories(b);
  const auto in = [](const std::filesystem::path& folder, const char* name) {
    return QString::fromStdString((folder / name).string());
  };
  // The main window's workbook into a: the traffic window's dialog starts there.
  Chosen = in(a, "table.xlsx");
  Child<QAction>(*Form, "N23")->trigger();
  Child<QAction>(*Form, "N31")->trigger();
  Traffic_Window* traffic = Form->Form_Traffic();
  ASSERT_NE(traffic, nullptr);
  Hook(*traffic->Export_Xlsx);
  Chosen.clear();
  traffic->Xlsx_Button->click();
  EXPECT_EQ(Offered, in(a, "нагрузка.xlsx"));
  // The traffic's workbook into b: the main window's dialog follows, with its own name.
  Chosen = in(b, "t.xlsx");
  traffic->Xlsx_Button->click();
  Chosen.clear();
  Child<QAction>(*Form, "N23")->trigger();
  EXPECT_EQ(Offered, in(b, "table.xlsx"));

  // Other kinds keep their own folders: a CSV into b, a report text into a.
  const struct {
    const char* Kind;
    std::function<void(std::function<bool(QFileDialog&)>)> Hook_And_Run;
  } kinds[] = {
      {"csv",
       [this](std::function<bool(QFileDialog&)> run) {
         Form->Export_Csv().Dialog_Run = std::move(run);
         Form->Export_Csv().Job->Wait_For_End = true;
         Child<QAction>(*Form, "N22")->trigger();
       }},
      {"txt",
       [this](std::function<bool(QFileDialog&)> run) {
         Form->Form_Print().Save_Dialog_Run = std::move(run);
         Form->Form_Print().FileSaveAs1->trigger();
       }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.Kind);
    const QString target = kind.Kind == std::string("csv") ? in(b, "calls.csv") : in(a, "report.txt");
    QString offered;
    kind.Hook_And_Run([&](QFileDialog& dialog) {
      offered = dialog.selectedFiles().value(0);
      dialog.selectFile(target);
      return true;
    });
    kind.Hook_And_Run([&](QFileDialog& dialog) {
      offered = dialog.selectedFiles().value(0);
      return false;
    });
    EXPECT_EQ(offered, target);
  }
  Child<QAction>(*Form, "N23")->trigger();
  EXPECT_EQ(Offered, in(b, "table.xlsx"));
}

}  // namespace
}  // namespace xlsx_export_test
