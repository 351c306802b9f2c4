// Every command of the windows that builds something large, run with a failed memory
// request in the middle: the operator is told in Russian, the program goes on, and the
// table, the report and the traffic stay as they were; the command then works again.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/day_files.h"
#include "common/find_child.h"
#include "common/message_boxes.h"
#include "common/window_workdir.h"
#include "data/date_time.h"
#include "edge/call_table_model.h"
#include "windows/main/unit_main.h"
#include "windows/report/unit_print.h"
#include "windows/shared/csv_export.h"
#include "windows/shared/date_picker.h"
#include "windows/shared/speed_button.h"
#include "windows/traffic/traffic_window.h"

using namespace test_files;

namespace window_memory_test {
namespace {

// Drives the real main window through one command at a time with a memory request made to fail,
// and checks that nothing the operator had is lost. The fixture loads three days into the table
// and replaces the file and print dialogs, so commands run unattended. The test then records the
// table, report, file and clipboard, calls a case's Arm, runs the command and compares, calls
// Disarm, and runs the command once more. The case's functions take the fixture itself, which is
// why its class is declared ahead of the struct.
class Window_Memory;

// One command: how to arm its failure, how to run it, and how to give memory back
// where the hook does not disarm itself after one failure.
struct Command_Case {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* Name;
  std::function<void(Window_Memory&)> Arm;
  std::function<void(Window_Memory&)> Run;
  std::function<void(Window_Memory&)> Disarm = [](Window_Memory&) {};
};

class Window_Memory : public Window_Workdir_Test, public ::testing::WithParamInterface<Command_Case> {
 public:
  std::unique_ptr<TForm_Main> Form;
  QString Save_Path;

  void SetUp() override {
    Window_Workdir_Test::SetUp();
    // Three files of 40 records give the 120 rows the test insists on. The module alternates
    // between 01 and 02, so the sort job meets two values in mixed order.
    for (int d = 1; d <= 3; ++d) {
      std::string bytes;
      for (int i = 0; i < 40; ++i) {
        Record_Fields r;
        r.Module = i % 2 ? "02" : "01";
        r.Talk_Date = Q_Date(d);
        r.Dial_Date = Q_Date(d);
        bytes += Make_Record(r) + "\r\n";
      }
      Write_File(Days + Stamp(2024, 2, d) + ".txt", bytes);
    }
    Form = std::make_unique<TForm_Main>();
    Form->Set_Quit_On_Close(false);
    Form->Set_Clock([] { return QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0)); });
    Form->show();
    Child<Date_Picker>(*Form, "DTP_Start")->Set_Value(Encode_Date(2024, 2, 1));
    Child<Date_Picker>(*Form, "DTP_End")->Set_Value(Encode_Date(2024, 2, 3));
    // The job is ticked by hand until it is idle, so the table is full before SetUp goes on and no
    // timer has to fire.
    Form->Core().Job_Start(jsUpdate, Job_Period::Of(Form->Period_Start(), Form->Period_End()));
    while (Form->Core().Job_State() != jsIdle) Form->Core().Job_Tick();

    Save_Path = QString::fromStdString(Temp.File("saved.txt"));
    Form->Export_Csv().Dialog_Run = [this](QFileDialog& dialog) {
      dialog.selectFile(Save_Path);
      return true;
    };
    // Boxes are collected only while Run executes, and the file is compared right after it, so the
    // export must be over by then.
    Form->Export_Csv().Job->Wait_For_End = true;
    TForm_Print& print = Form->Form_Print();
    print.Save_Dialog_Run = [this](QFileDialog& dialog) {
      dialog.selectFile(Save_Path);
      return true;
    };
    print.Print_Dialog_Run = [](QPrintDialog&) { return true; };
    // Printing goes to a PDF file in the temporary folder, so no real printer is needed. It has
    // its own name because saved.txt must keep its old content.
    print.Printer = std::make_unique<QPrinter>();
    print.Printer->setOutputFormat(QPrinter::PdfFormat);
    print.Printer->setOutputFileName(QString::fromStdString(Temp.File("printed.pdf")));
  }

  void TearDown() override {
    // The fixture's members would outlive TearDown, so the window is destroyed here, before the
    // base class cleans up.
    Form.reset();
    Window_Workdir_Test::TearDown();
  }

  static std::string Q_Date(int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d.02.2024", day);
    return text;
  }

  void Trigger(const char* action) { Child<QAction>(*Form, action)->trigger(); }
  void Set_Day(const char* picker, int day) { Child<Date_Picker>(*Form, picker)->Set_Value(Encode_Date(2024, 2, day)); }
  // Clicks the button, then does the timer's work itself until the job is idle; the failure and
  // its message therefore fall inside Run.
  void Sort_Job() {
    QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Sort"), Qt::LeftButton);
    while (Form->Core().Job_State() != jsIdle) {
      Form->Core().Job_Wait();
      Form->Timer_Do_Timer();
    }
  }
  Call_Table_Model& Model() { return *Form->findChild<Call_Table_Model*>(); }

  std::vector<std::string> Table_Rows() {
    std::vector<std::string> rows;
    char buffer[Call_Table_Model::Row_Text_Max];
    // Row 0 is left out: with 120 records Row_Count_M is 121, and rows 1 to 120 are taken. The
    // buffer is reused for each row, so every text is copied into its own string.
    for (int row = 1; row < Form->Table_Model().Row_Count_M(); ++row)
      rows.emplace_back(Form->Table_Model().Row_Text(row, buffer));
    return rows;
  }
};

const Command_Case Command_Cases[] = {
    {"Report",
     [](Window_Memory& w) {
       w.Form->Set_Clock([] { return QDateTime(QDate(2024, 3, 2), QTime(9, 0, 0)); });  // a new report would differ
       w.Form->Form_Print().Fail_Memory_After(50);                                      // in the middle of the rows
     },
     [](Window_Memory& w) { w.Trigger("N21"); }},
    {"Traffic",
     [](Window_Memory& w) {
       // The first trigger creates the traffic window, whose hook cannot be reached earlier, and
       // builds the text for days 1 to 3 that must survive the failed rebuild.
       w.Trigger("N31");
       w.Form->Form_Traffic()->Fail_Memory_After(0);
       w.Set_Day("DTP_End", 2);  // a new traffic would differ
     },
     [](Window_Memory& w) { w.Trigger("N31"); }},
    {"Csv_Export", [](Window_Memory& w) { w.Form->Export_Csv().Fail_Memory_After(60); },
     [](Window_Memory& w) { w.Trigger("N22"); }},
    {"Report_Save", [](Window_Memory& w) { w.Form->Form_Print().Fail_Memory_After(0); },
     [](Window_Memory& w) { w.Form->Form_Print().FileSaveAs1->trigger(); }},
    {"Report_Print", [](Window_Memory& w) { w.Form->Form_Print().Fail_Memory_After(30); },
     [](Window_Memory& w) { w.Form->Form_Print().PrintDlg1->trigger(); }},
    {"Report_Pdf",
     [](Window_Memory& w) {
       // The PDF goes to the same saved.txt as the other saves, so the test's check of the old
       // file covers this command too.
       w.Form->Form_Print().Save_Pdf->Dialog_Run = [&w](QFileDialog& dialog) {
         dialog.selectFile(w.Save_Path);
         return true;
       };
       w.Form->Form_Print().Fail_Memory_After(30);
     },
     [](Window_Memory& w) { w.Form->Form_Print().FileSavePdf1->trigger(); }},
    {"Report_Copy",
     [](Window_Memory& w) {
       // The copy needs a selection; without one the clipboard could stay unchanged for the wrong
       // reason.
       w.Form->Form_Print().RE_Print->Select_All();
       w.Form->Form_Print().Fail_Memory_After(0);
     },
     [](Window_Memory& w) { w.Form->Form_Print().EditCopy1->trigger(); }},
    {"Traffic_Save",
     [](Window_Memory& w) {
       w.Trigger("N31");
       w.Form->Form_Traffic()->Save_Dialog_Run = [&w] { return w.Save_Path; };
       w.Form->Form_Traffic()->Fail_Memory_After(0);
     },
     [](Window_Memory& w) { w.Form->Form_Traffic()->Save_Click(); }},
    {"Traffic_Copy",
     [](Window_Memory& w) {
       w.Trigger("N31");
       w.Form->Form_Traffic()->Fail_Memory_After(0);
     },
     [](Window_Memory& w) { w.Form->Form_Traffic()->Copy_Click(); }},
    {"Sort_Job_Table",
     [](Window_Memory& w) {
       // This hook stays armed after a failure, so the case brings its own Disarm, where -1
       // switches it off.
       w.Model().Fail_Fills_After(0);
       Child<QCheckBox>(*w.Form, "CB_G_Module")->setChecked(true);
     },
     [](Window_Memory& w) { w.Sort_Job(); }, [](Window_Memory& w) { w.Model().Fail_Fills_After(-1); }},
};

TEST_P(Window_Memory, A_Failed_Memory_Request_Is_Told_And_Loses_Nothing) {
  const Command_Case& c = GetParam();
  // What the windows show before: the table, a report, a file of that name, the clipboard.
  Trigger("N21");
  const QString report = Form->Form_Print().RE_Print->toPlainText();
  const std::vector<std::string> table = Table_Rows();
  // Guards the later comparison: two empty tables would also be equal.
  ASSERT_EQ(table.size(), 120u);
  Write_File(Temp.File("saved.txt"), "old file\r\n");
  QApplication::clipboard()->setText(QStringLiteral("before"));

  c.Arm(*this);
  // Read after Arm, because Arm may be what opens the traffic window. In cases that never open it
  // the text is empty and the comparison below is skipped.
  const QString traffic = Form->Form_Traffic() ? Form->Form_Traffic()->Report_Text() : QString();
  const std::vector<Box_Seen> boxes = Boxes_During([&] { c.Run(*this); });

  // Must stop the test when it fails, since the next line reads boxes[0]. Only the start of the
  // message is compared there, as its ending may differ by command.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].Text.startsWith(QStringLiteral("Недостаточно памяти для "))) << boxes[0].Text.toStdString();
  EXPECT_FALSE(Form->Closed());
  EXPECT_EQ(Form->Core().Job_State(), jsIdle);
  EXPECT_EQ(Table_Rows(), table);
  EXPECT_EQ(Form->Form_Print().RE_Print->toPlainText(), report);
  if (Form->Form_Traffic()) {
    EXPECT_EQ(Form->Form_Traffic()->Report_Text(), traffic);
  }
  // Has to come before the second run, which may replace the file when it succeeds; the same holds
  // for the clipboard.
  EXPECT_EQ(Read_File(Temp.File("saved.txt")), "old file\r\n");
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));

  // Memory is back: the same command runs through without a word.
  c.Disarm(*this);
  // Cases with the default Disarm rely on the first run having used up their failure. Only the
  // absence of a message is checked here, not what the command produced.
  EXPECT_TRUE(Boxes_During([&] { c.Run(*this); }).empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, Window_Memory, ::testing::ValuesIn(Command_Cases),
                         [](const ::testing::TestParamInfo<Command_Case>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace window_memory_test
