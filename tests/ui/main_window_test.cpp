// The main window driven as an operator drives it: buttons, timer ticks, folding,
// focus moves, the resize rule and ending the program. Every test runs in its own
// working directory whose config.ini points at a temporary folder of day files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "common/day_files.h"
#include "common/find_child.h"
#include "common/main_window_test.h"
#include "data/date_time.h"
#include "edge/call_table_model.h"
#include "sample_days.h"
#include "windows/main/call_grid.h"
#include "windows/main/filter_box.h"
#include "windows/main/unit_main.h"
#include "windows/report/unit_print.h"
#include "windows/shared/click_label.h"
#include "windows/shared/date_picker.h"
#include "windows/shared/masked_edit.h"
#include "windows/shared/speed_button.h"

using namespace test_files;

namespace main_window_test {
namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// The statistics panel's value labels in the order of Stat_Captions.
const char* const Stat_Label_Names[] = {"L_File_Count", "L_Str_Read", "L_Str_Find", "L_Inner",
                                        "L_In",         "L_Out",      "L_Outer",    "L_Str_Find_T",
                                        "L_Inner_T",    "L_In_T",     "L_Out_T",    "L_Outer_T"};

// Fixture for driving the window by its child widgets, found by object name. A job is finished in
// one of two ways: Wait_For_Idle lets the real timer run it through the event loop, while
// Tick_To_Idle is used where the timer itself is not under test. Form exists only after Open, so
// Child, Cell and Period must come after it.
class Main_Window : public Main_Window_Test {
 protected:
  // The window at its designed client size, shown and active.
  void Open() {
    // The qualified name is needed: this Open hides the base one, and a plain call would recurse.
    Main_Window_Test::Open();
    // The pixel numbers in the tests below are worked out from this height. A failed ASSERT leaves
    // only Open, not the test that called it.
    ASSERT_EQ(Form->centralWidget()->height(), 711);
  }

  void Period(int y1, int m1, int d1, int y2, int m2, int d2) {
    Set_Period(Encode_Date(y1, m1, d1), Encode_Date(y2, m2, d2));
  }

  // Lets the 20 ms timer drive the running job to its end.
  void Wait_For_Idle() {
    // qWait runs the event loop, without which the timer would not fire. The 20-second limit turns
    // a stuck job into the failed ASSERT below instead of a hang.
    QElapsedTimer clock;
    clock.start();
    while (Form->Core().Job_State() != jsIdle && clock.elapsed() < 20000) QTest::qWait(5);
    ASSERT_EQ(Form->Core().Job_State(), jsIdle);
  }

  // What the window must look like with no job running, whether one was never started, ran to its
  // end or was stopped. The bar is compared with its own minimum, so the check holds whatever
  // range the last job set.
  void Expect_Idle_Buttons() {
    EXPECT_TRUE(Child<Speed_Button>(*Form, "SB_Update")->isEnabled());
    EXPECT_TRUE(Child<Speed_Button>(*Form, "SB_Filter")->isEnabled());
    EXPECT_TRUE(Child<Speed_Button>(*Form, "SB_Sort")->isEnabled());
    EXPECT_FALSE(Child<Speed_Button>(*Form, "SB_Stop")->isEnabled());
    EXPECT_FALSE(Child<QTimer>(*Form, "Timer_Do")->isActive());
    const QProgressBar* progress = Child<QProgressBar>(*Form, "PB_Do");
    EXPECT_EQ(progress->value(), progress->minimum());
  }

  Filter_Settings Filter_Values() { return Child<Filter_Box>(*Form, "P_Filter")->Filter_Values(); }
  // The index is a position in Stat_Captions, so Stat_Label_Names has to keep the same order.
  QLabel* Stat_Label(size_t index) { return Child<QLabel>(*Form, Stat_Label_Names[index]); }
  // Record rows count from 1, and column 0 holds the row's number: Cell(0, 1) is "1" once there
  // are records.
  QString Cell(int column, int row) { return Form->Table_Model().Cell_Text(column, row); }
  int Record_Rows() { return Form->Table_Model().rowCount(); }

  // Writes one day file, with CR LF after every record including the last. A job finds it only if
  // the period covers that day.
  void Write_Records(int year, int month, int day, const std::vector<Record_Fields>& records) {
    std::string bytes;
    for (const auto& r : records) bytes += Make_Record(r) + "\r\n";
    Write_File(Days + Stamp(year, month, day) + ".txt", bytes);
  }
};

TEST_F(Main_Window, Starts_In_The_Designed_State) {
  Open();
  EXPECT_EQ(Form->windowTitle(), TForm_Main::Base_Title() + "   " + QString::fromStdString(Days));
  EXPECT_TRUE(Form->windowTitle().startsWith(Q("Тарификация АТС КЭ \"Эльтор\" версия 1.21   ")));
  EXPECT_EQ(Child<Date_Picker>(*Form, "DTP_Start")->date(), QDate::currentDate());
  EXPECT_EQ(Child<Date_Picker>(*Form, "DTP_End")->date(), QDate::currentDate());
  EXPECT_TRUE(Child<Date_Picker>(*Form, "DTP_Start")->calendarPopup());
  Expect_Idle_Buttons();
  EXPECT_EQ(Child<QProgressBar>(*Form, "PB_Do")->value(), 0);
  for (QCheckBox* box : Form->findChildren<QCheckBox*>()) EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
  // The exact count also keeps the loop above from passing on an empty list.
  EXPECT_EQ(Form->findChildren<QCheckBox*>().size(), 15);
  const struct {
    const char* Name;
    QString Text;
  } lists[] = {{"CB_F_Do", Q(".")}, {"CB_F_TypeOut", Q("..")}, {"CB_F_TypeIn", Q("..")}},
    edits[] = {{"ME_F_Module", Q("..")},          {"ME_F_LineOut", Q("...")},        {"ME_F_LineIn", Q("...")},
               {"ME_F_ListOut", QString(7, '.')}, {"ME_F_ListIn", QString(26, '.')}, {"ME_F_BTime", Q("00:00:00")},
               {"ME_F_ETime", Q("23:59:59")},     {"ME_F_BTalk", Q("00:00:00:00")},  {"ME_F_ETalk", Q("99:23:59:59")}};
  for (const auto& list : lists) EXPECT_EQ(Child<QComboBox>(*Form, list.Name)->currentText(), list.Text) << list.Name;
  // An empty mask position is read as a dot, so a blank two-character module gives "..". The time
  // fields start at the widest range instead, such as 00:00:00 to 23:59:59.
  for (const auto& edit : edits) EXPECT_EQ(Child<Masked_Edit>(*Form, edit.Name)->Edit_Text(), edit.Text) << edit.Name;
  for (int i : {L_File_Count, L_Str_Read, L_Str_Find, L_Inner, L_In, L_Out, L_Outer})
    EXPECT_EQ(Stat_Label(i)->text(), Q("0"));
  for (int i : {L_Str_Find_T, L_Inner_T, L_In_T, L_Out_T, L_Outer_T}) EXPECT_EQ(Stat_Label(i)->text(), Q("0:00:00:00"));
  // The table: sixteen titles and one empty record row.
  EXPECT_EQ(Form->Table_Model().columnCount(), 16);
  // An empty table still reports one row, so a row count of 1 alone does not tell no records from
  // one record; the blank cells checked below do.
  EXPECT_EQ(Record_Rows(), 1);
  EXPECT_EQ(Form->Table_Model().headerData(0, Qt::Horizontal).toString(), Q("№"));
  EXPECT_EQ(Child<Call_Grid>(*Form, "SG_Call")->columnWidth(15), 190);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(Cell(c, 1), QString()) << c;
  // The designed panels.
  EXPECT_EQ(Child<Click_Panel>(*Form, "P_Filter")->geometry(), QRect(0, 46, 1016, 166));
  // The panels stack without gaps: 267 + 344 = 611, where the statistics begin, and 611 + 100 =
  // 711, the client height.
  EXPECT_EQ(Child<Click_Panel>(*Form, "P_Table")->geometry(), QRect(0, 267, 1016, 344));
  EXPECT_EQ(Child<Click_Panel>(*Form, "P_Stat")->geometry(), QRect(0, 611, 1016, 100));
  // The grid fills its panel inside a one-pixel border and under a 16-pixel title: it starts at 1
  // + 16 = 17 and ends at 17 + 326 = 343 of 344.
  EXPECT_EQ(Child<Call_Grid>(*Form, "SG_Call")->geometry(), QRect(1, 17, 1014, 326));
  EXPECT_EQ(Child<Click_Label>(*Form, "L_Filter")->geometry(), QRect(1, 1, 1014, 16));
  // The bold title belongs to a panel that folds on a double click; L_Control, which folds
  // nothing, is in regular type.
  EXPECT_TRUE(Child<Click_Label>(*Form, "L_Filter")->font().bold());
  EXPECT_FALSE(Child<Click_Label>(*Form, "L_Control")->font().bold());
  // With no focus policy a click on these buttons does not make the current edit lose focus, so
  // its check on leaving does not run first.
  for (const char* button : {"SB_Update", "SB_Filter", "SB_Sort", "SB_Stop"})
    EXPECT_EQ(Child<Speed_Button>(*Form, button)->focusPolicy(), Qt::NoFocus) << button;
}

TEST_F(Main_Window, Update_Fills_The_Table_And_The_Statistics) {
  Sample_Options options;
  options.Calls_Per_Day = 80;
  options.Seed = 11;
  Write_Sample_Days(Days, Encode_Date(2024, 3, 1), Encode_Date(2024, 3, 3), options);
  Open();
  Period(2024, 3, 1, 2024, 3, 3);
  QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Update"), Qt::LeftButton);
  EXPECT_FALSE(Child<Speed_Button>(*Form, "SB_Update")->isEnabled());
  EXPECT_TRUE(Child<Speed_Button>(*Form, "SB_Stop")->isEnabled());
  EXPECT_TRUE(Child<QTimer>(*Form, "Timer_Do")->isActive());
  EXPECT_EQ(Child<QTimer>(*Form, "Timer_Do")->interval(), 20);
  // One step for each day of the period: 1, 2 and 3 March.
  EXPECT_EQ(Child<QProgressBar>(*Form, "PB_Do")->maximum(), 3);
  Wait_For_Idle();

  Expect_Idle_Buttons();
  // With records present the row count is exactly the list's count; the blank row of the empty
  // table is gone.
  EXPECT_EQ(Record_Rows(), Form->Core().List().Count);
  // Three days of 80 calls give the lower bound of 240.
  EXPECT_GE(Record_Rows(), 240);
  EXPECT_EQ(Cell(0, 1), Q("1"));
  EXPECT_EQ(Cell(0, Record_Rows()), QString::number(Record_Rows()));
  EXPECT_EQ(Child<QLabel>(*Form, "L_File_Count")->text(), Q("3"));
  Stat_Counters counters = Form->Core().Stats();
  const Stat_Captions captions = Stat_Texts(counters);
  // The captions are in code page 1251 and the labels in Unicode, so both sides are brought to
  // UTF-8 before they are compared.
  for (size_t i = 0; i < captions.size(); ++i)
    EXPECT_EQ(Stat_Label(i)->text().toStdString(), Cp1251_To_Utf8(captions[i])) << i;
  // Without this the loop above could pass with every counter at zero.
  EXPECT_NE(Child<QLabel>(*Form, "L_Inner")->text(), Q("0"));

  // The number column stays in view while the table scrolls sideways.
  QTableView* fixed = Child<Call_Grid>(*Form, "SG_Call")->Fixed_Column();
  Form->Set_Client_Size(600, 711);  // narrower than the sixteen columns
  // The resize has to be processed before the scroll bar's maximum is read, or it would still be
  // the one for the wide window.
  QApplication::processEvents();
  Child<Call_Grid>(*Form, "SG_Call")
      ->horizontalScrollBar()
      ->setValue(Child<Call_Grid>(*Form, "SG_Call")->horizontalScrollBar()->maximum());
  QApplication::processEvents();
  // A negative position means the grid's own first column has scrolled out to the left; the number
  // stays visible only through the separate fixed view.
  EXPECT_LT(Child<Call_Grid>(*Form, "SG_Call")->columnViewportPosition(0), 0);
  EXPECT_TRUE(fixed->isVisible());
  EXPECT_EQ(fixed->geometry().topLeft(), QPoint(1, 1));
  EXPECT_EQ(fixed->columnWidth(0), 45);
  EXPECT_EQ(fixed->rowHeight(0), 18);
  EXPECT_EQ(Child<Call_Grid>(*Form, "SG_Call")->rowHeight(Record_Rows() - 1), 18);
  // The fixed view must follow the grid's vertical scrolling, or the numbers would stand beside
  // the wrong records. With at least 240 rows, 50 is well inside the scroll range and is not
  // clamped.
  Child<Call_Grid>(*Form, "SG_Call")->verticalScrollBar()->setValue(50);
  EXPECT_EQ(fixed->verticalScrollBar()->value(), 50);
}

TEST_F(Main_Window, Stop_In_The_Middle_Shows_The_Days_Read) {
  for (int d = 1; d <= 10; ++d) {
    Record_Fields r;
    // The module carries the day's number, so a table row tells which file it came from.
    r.Module = Two_Digits(d);
    Write_Records(2024, 4, d, {r, r});
  }
  Open();
  Period(2024, 4, 1, 2024, 4, 10);
  // One day a tick, as over days that each take longer than a tick's budget.
  Form->Core().Set_Tick_Budget(std::chrono::microseconds(0));
  QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Update"), Qt::LeftButton);
  // A timer tick in between would read a further day and spoil the counts below.
  Child<QTimer>(*Form, "Timer_Do")->stop();  // the test drives the ticks itself
  for (int i = 0; i < 3; ++i) Form->Timer_Do_Timer();
  // After three ticks the cursor stands on 4 April, six days before the end, so the bar shows 4
  // although three files have been read.
  EXPECT_EQ(Child<QProgressBar>(*Form, "PB_Do")->value(), 4);  // Max - Trunc(End - Cur) = 10 - 6
  QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Stop"), Qt::LeftButton);

  Expect_Idle_Buttons();
  EXPECT_EQ(Form->Core().Job_State(), jsIdle);
  // Three days of two records each. Row 6 is the second record of 3 April, hence module "03"
  // below.
  ASSERT_EQ(Record_Rows(), 6);
  EXPECT_EQ(Cell(0, 1), Q("1"));
  EXPECT_EQ(Cell(1, 1), Q("01"));
  EXPECT_EQ(Cell(1, 6), Q("03"));
  EXPECT_EQ(Child<QLabel>(*Form, "L_File_Count")->text(), Q("3"));
}

TEST_F(Main_Window, Filter_Job_Keeps_The_Modules_Of_The_Pattern) {
  std::vector<Record_Fields> records(4);
  // "21" has the 1 in the second place, so it shows that the pattern is matched by position and
  // not by mere presence of the character.
  const char* modules[] = {"10", "20", "1A", "21"};
  for (int i = 0; i < 4; ++i) records[i].Module = modules[i];
  Write_Records(2024, 5, 6, records);
  Open();
  Period(2024, 5, 6, 2024, 5, 6);
  Child<QCheckBox>(*Form, "CB_F_Module")->setChecked(true);
  Child<Masked_Edit>(*Form, "ME_F_Module")->setFocus();
  Child<Masked_Edit>(*Form, "ME_F_Module")->setCursorPosition(0);
  // The typed character takes the first place and the second stays blank, which makes the pattern
  // "1.": it keeps 10 and 1A and drops 20 and 21.
  QTest::keyClicks(Child<Masked_Edit>(*Form, "ME_F_Module"), "1");
  ASSERT_EQ(Child<Masked_Edit>(*Form, "ME_F_Module")->Edit_Text(), Q("1."));
  EXPECT_EQ(Filter_Values().ME_F_Module, "1.");
  // No update has run before this, so the filter job has to read the day file itself.
  QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Filter"), Qt::LeftButton);
  Wait_For_Idle();
  ASSERT_EQ(Record_Rows(), 2);
  EXPECT_EQ(Cell(1, 1), Q("10"));
  EXPECT_EQ(Cell(1, 2), Q("1A"));
  EXPECT_EQ(Child<QLabel>(*Form, "L_Str_Find")->text(), Q("2"));
}

TEST_F(Main_Window, Sort_Job_Groups_By_Module_Then_Type) {
  // The order is mixed in both columns, so sorting by only one of them would not give the expected
  // table.
  const char* rows[][2] = {{"02", "вх"}, {"01", "ис"}, {"02", "вн"}, {"01", "вн"}};
  std::vector<Record_Fields> records(4);
  for (int i = 0; i < 4; ++i) {
    records[i].Module = rows[i][0];
    records[i].Type = rows[i][1];
  }
  Write_Records(2024, 6, 7, records);
  Open();
  Period(2024, 6, 7, 2024, 6, 7);
  QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Update"), Qt::LeftButton);
  Tick_To_Idle();
  ASSERT_EQ(Record_Rows(), 4);
  Child<QCheckBox>(*Form, "CB_G_Module")->setChecked(true);
  Child<QCheckBox>(*Form, "CB_G_Type")->setChecked(true);
  QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Sort"), Qt::LeftButton);
  EXPECT_TRUE(Child<Speed_Button>(*Form, "SB_Stop")->isEnabled());
  Wait_For_Idle();
  Expect_Idle_Buttons();
  const char* expected[][2] = {{"01", "вн"}, {"01", "ис"}, {"02", "вн"}, {"02", "вх"}};
  for (int row = 1; row <= 4; ++row) {
    // The numbers follow the new order: they belong to the row's place and do not travel with the
    // record.
    EXPECT_EQ(Cell(0, row), QString::number(row));
    EXPECT_EQ(Cell(1, row), Q(expected[row - 1][0])) << row;
    EXPECT_EQ(Cell(2, row), Q(expected[row - 1][1])) << row;
  }
}

TEST_F(Main_Window, Report_Shows_The_Report_Window_With_The_Statistics) {
  Record_Fields a, b;
  // A module number that can be looked for in the report's text.
  b.Module = "77";
  Write_Records(2024, 6, 8, {a, b});
  Open();
  Period(2024, 6, 8, 2024, 6, 8);
  QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Update"), Qt::LeftButton);
  Tick_To_Idle();
  TForm_Print& print = Form->Form_Print();  // the report window, as the program creates it
  ASSERT_FALSE(print.isVisible());
  // The wait cursor shows while the report is built, and is gone afterwards.
  Qt::CursorShape while_building = Qt::ArrowCursor;
  // The slot runs while the report's text is being set, the only moment at which the wait cursor
  // can be seen. Should the signal never come, the variable keeps the arrow and the check below
  // fails.
  QObject::connect(print.RE_Print, &Report_View::Text_Changed, [&] {
    if (const QCursor* c = QGuiApplication::overrideCursor()) while_building = c->shape();
  });
  Child<QAction>(*Form, "N21")->trigger();
  EXPECT_EQ(while_building, Qt::WaitCursor);
  // A null cursor means each override has been taken back, not just replaced by another shape.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(print.isVisible());
  const QString text = print.RE_Print->toPlainText();
  EXPECT_TRUE(text.contains(Child<QLabel>(*Form, "L_Inner_T")->text())) << text.toStdString();
  EXPECT_TRUE(text.contains(Q("77"))) << text.toStdString();
}

TEST_F(Main_Window, Double_Click_On_Filter_Folds_And_Unfolds_It) {
  Open();
  const QSize window = Form->size();
  auto* title = Child<Click_Label>(*Form, "L_Filter");
  const auto* filter = Child<Click_Panel>(*Form, "P_Filter");
  const auto* group = Child<Click_Panel>(*Form, "P_Group");
  const auto* table = Child<Click_Panel>(*Form, "P_Table");
  QTest::mouseDClick(title, Qt::LeftButton);
  EXPECT_EQ(filter->height(), 19);
  // Tag keeps the unfolded height while the panel is folded; the second double click brings the
  // panel back to it.
  EXPECT_EQ(filter->Tag, 166);
  // Folding frees 166 - 19 = 147 pixels: the group panel moves up from 212 to 65 and the table
  // grows by the same 147, so the window keeps its size.
  EXPECT_EQ(group->y(), 65);
  EXPECT_EQ(table->height(), 344 + 147);
  EXPECT_EQ(Form->size(), window);
  // A single click on this title focuses the panel itself, but a double click ends with the focus
  // in the first of its controls.
  EXPECT_TRUE(Child<QCheckBox>(*Form, "CB_F_Out")->hasFocus());

  QTest::mouseDClick(title, Qt::LeftButton);
  EXPECT_EQ(filter->height(), 166);
  EXPECT_EQ(group->y(), 212);
  EXPECT_EQ(table->height(), 344);
  EXPECT_EQ(Form->size(), window);
}

TEST_F(Main_Window, Folding_Statistics_Keeps_Its_Bottom_Edge) {
  Open();
  QTest::mouseDClick(Child<Click_Label>(*Form, "L_Stat"), Qt::LeftButton);
  const auto* stat = Child<Click_Panel>(*Form, "P_Stat");
  // The panel gives up 100 - 19 = 81 pixels at its top, so its top edge moves down to 692 and the
  // table takes the 81.
  EXPECT_EQ(stat->geometry(), QRect(0, 711 - 19, 1016, 19));
  EXPECT_EQ(stat->Tag, 100);
  EXPECT_EQ(Child<Click_Panel>(*Form, "P_Table")->height(), 344 + 81);
}

TEST_F(Main_Window, Double_Click_On_Other_Title_Strips_Folds_Nothing) {
  Open();
  QTest::mouseDClick(Child<Click_Label>(*Form, "L_Control"), Qt::LeftButton);
  QTest::mouseDClick(Child<Click_Label>(*Form, "L_Table"), Qt::LeftButton);
  EXPECT_EQ(Child<Click_Panel>(*Form, "P_Control")->height(), 46);
  EXPECT_EQ(Child<Click_Panel>(*Form, "P_Table")->height(), 344);
  EXPECT_EQ(Child<Click_Panel>(*Form, "P_Filter")->height(), 166);
  // The focus is where the last double click, the one on the table's title, put it.
  EXPECT_TRUE(Child<Call_Grid>(*Form, "SG_Call")->hasFocus());
}

TEST_F(Main_Window, Clicks_Move_The_Focus) {
  Open();
  QTest::mouseClick(Child<Click_Panel>(*Form, "P_Filter"), Qt::LeftButton, {}, QPoint(600, 100));
  EXPECT_TRUE(Child<QCheckBox>(*Form, "CB_F_Out")->hasFocus());
  QTest::mouseClick(Child<Click_Label>(*Form, "L_Control"), Qt::LeftButton);
  EXPECT_TRUE(Child<Date_Picker>(*Form, "DTP_Start")->hasFocus());
  QTest::mouseClick(Child<Click_Panel>(*Form, "P_Group"), Qt::LeftButton, {}, QPoint(700, 30));
  EXPECT_TRUE(Child<QCheckBox>(*Form, "CB_G_Module")->hasFocus());
  QTest::mouseClick(Child<Click_Label>(*Form, "L_Filter"), Qt::LeftButton);
  EXPECT_TRUE(Child<Click_Panel>(*Form, "P_Filter")->hasFocus());
  QTest::mouseClick(Child<Click_Label>(*Form, "L_Table"), Qt::LeftButton);
  EXPECT_TRUE(Child<Call_Grid>(*Form, "SG_Call")->hasFocus());
  // A speed button leaves the focus where it was.
  QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Sort"), Qt::LeftButton);
  EXPECT_TRUE(Child<Call_Grid>(*Form, "SG_Call")->hasFocus());
}

TEST_F(Main_Window, Tab_Runs_Through_The_Designed_Order) {
  Open();
  // The grid closes the ring of the tab order, so starting here also checks the step from the last
  // control to the filter's first one.
  Child<Call_Grid>(*Form, "SG_Call")->setFocus();
  QWidget* expected[] = {Child<QCheckBox>(*Form, "CB_F_Module"), Child<Masked_Edit>(*Form, "ME_F_Module"),
                         Child<QCheckBox>(*Form, "CB_F_State"), Child<QComboBox>(*Form, "CB_F_Do"),
                         Child<QCheckBox>(*Form, "CB_F_Out")};
  for (QWidget* w : expected) {
    // The key goes to whichever widget holds the focus now, so each step starts from where the one
    // before really ended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w) << w->objectName().toStdString();
  }
  auto* talk_to = Child<Masked_Edit>(*Form, "ME_F_ETalk");
  talk_to->setFocus();
  QTest::keyClick(talk_to, Qt::Key_Tab);
  // The ring goes on from the filter's last field to the dates, and below from the last grouping
  // box to the grid.
  EXPECT_TRUE(Child<Date_Picker>(*Form, "DTP_Start")->hasFocus());
  auto* called = Child<QCheckBox>(*Form, "CB_G_LineI");
  called->setFocus();
  QTest::keyClick(called, Qt::Key_Tab);
  EXPECT_TRUE(Child<Call_Grid>(*Form, "SG_Call")->hasFocus());
}

TEST_F(Main_Window, Module_Edit_Upper_Cases) {
  Open();
  auto* module = Child<Masked_Edit>(*Form, "ME_F_Module");
  module->setFocus();
  module->setCursorPosition(0);
  QTest::keyClicks(module, "a1");
  EXPECT_EQ(module->Edit_Text(), Q("A1"));
  EXPECT_EQ(Filter_Values().ME_F_Module, "A1");
}

TEST_F(Main_Window, Empty_Minute_Digit_Is_Read_With_The_Dot_And_Refused_On_Leaving) {
  Open();
  auto* end = Child<Masked_Edit>(*Form, "ME_F_ETime");
  end->setFocus();
  // Position 3 in 23:59:59 is the tens digit of the minutes; Delete leaves a blank there, read as
  // a dot.
  end->setCursorPosition(3);
  QTest::keyClick(end, Qt::Key_Delete);
  // Pressing a speed button does not take the focus, so the text is read as shown.
  EXPECT_EQ(Filter_Values().ME_F_ETime, "23:.9:59");
  Child<QCheckBox>(*Form, "CB_F_Time")->setFocus(Qt::MouseFocusReason);
  // Gives the event loop time to bring the focus back to the refused edit before it is checked.
  QTest::qWait(20);
  EXPECT_TRUE(end->hasFocus());
  // Escape restores the valid text, after which the edit can be left again.
  QTest::keyClick(end, Qt::Key_Escape);
  EXPECT_EQ(end->Edit_Text(), Q("23:59:59"));
}

TEST_F(Main_Window, Cannot_Shrink_Below_The_Table_Title_Strip) {
  Open();
  const auto* table = Child<Click_Panel>(*Form, "P_Table");
  // The other panels take 46 + 166 + 55 + 100 = 367 pixels, so a client height of 405 leaves 38
  // for the table.
  Form->Set_Client_Size(1016, 405);  // a table panel of exactly 38 stays
  QApplication::processEvents();
  EXPECT_EQ(Form->centralWidget()->height(), 405);
  EXPECT_EQ(table->height(), 38);
  Form->Set_Client_Size(1016, 400);  // room 33: down to the title strip
  QApplication::processEvents();
  // A room of 33 is under 38, so the table does not stay at 33 but drops to its 19-pixel strip,
  // and the window becomes 367 + 19 = 386 high.
  EXPECT_EQ(Form->centralWidget()->height(), 386);
  EXPECT_EQ(table->height(), 19);
  Form->Set_Client_Size(1016, 100);
  QApplication::processEvents();
  EXPECT_EQ(Form->centralWidget()->height(), 386);
  EXPECT_EQ(table->height(), 19);
  // The statistics still end at the bottom edge: 386 - 100 = 286.
  EXPECT_EQ(Child<Click_Panel>(*Form, "P_Stat")->y(), 286);
}

TEST_F(Main_Window, Exit_During_A_Running_Job_Ends_Cleanly) {
  for (int d = 1; d <= 5; ++d) Write_Records(2024, 7, d, {Record_Fields{}});
  Open();
  Period(2024, 7, 1, 2024, 7, 5);
  QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Update"), Qt::LeftButton);
  Form->Timer_Do_Timer();
  // The date the job has reached; it must stay the same after the exit, which shows that a late
  // tick reads nothing more.
  const double cursor = Form->Core().Cur_Date();
  Child<QAction>(*Form, "N20")->trigger();
  EXPECT_TRUE(Form->Closed());
  EXPECT_FALSE(Form->isVisible());
  EXPECT_FALSE(Child<QTimer>(*Form, "Timer_Do")->isActive());
  Form->Timer_Do_Timer();  // a tick already queued does nothing
  EXPECT_EQ(Form->Core().Cur_Date(), cursor);
  // Destroyed here and not in the fixture's teardown, so that taking down a window with an
  // unfinished job is part of the test.
  Form.reset();
}

TEST_F(Main_Window, Exit_During_A_Sort_Job_Ends_Cleanly) {
  Write_Records(2024, 7, 1, {Record_Fields{}, Record_Fields{}});
  Open();
  Period(2024, 7, 1, 2024, 7, 1);
  QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Update"), Qt::LeftButton);
  Tick_To_Idle();
  // Atomic because the sort's thread sets it while the test's thread polls it.
  std::atomic<bool> held{false};
  // Set before the sort starts. The hook keeps the worker busy until it is cancelled, so the sort
  // cannot end by itself, and the join at the end would wait forever if nothing raised the flag.
  Form->Core().Sort_Job_Worker().Hook = [&](Sort_Worker::Stage, const std::atomic<bool>& cancel) {
    held = true;
    while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a sort that takes long
  };
  Child<QCheckBox>(*Form, "CB_G_Module")->setChecked(true);
  QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Sort"), Qt::LeftButton);
  // Waits at most 500 times 10 ms for the worker to enter the hook; exiting earlier would not test
  // a sort under way.
  for (int i = 0; i < 500 && !held; ++i) QTest::qWait(10);  // ticks run: the window stays usable
  ASSERT_TRUE(held);
  EXPECT_EQ(Form->Core().Job_State(), jsSort);
  EXPECT_TRUE(Child<Speed_Button>(*Form, "SB_Stop")->isEnabled());
  Child<QAction>(*Form, "N20")->trigger();
  EXPECT_TRUE(Form->Closed());
  Form.reset();  // joins the worker
}

TEST_F(Main_Window, Exit_While_A_Message_Box_Of_A_Tick_Is_Open_Ends_Cleanly) {
  Write_Records(2024, 8, 1, {Record_Fields{}, Record_Fields{}});
  Write_Records(2024, 8, 2, {Record_Fields{}});
  Open();
  Form->Core().Fail_Appends_After(0);  // the first record: the memory message inside the tick
  Period(2024, 8, 1, 2024, 8, 2);
  QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Update"), Qt::LeftButton);
  bool box_seen = false;
  // Armed before the tick because Timer_Do_Timer does not return while the box is open; the shot
  // is delivered by the box's own event loop.
  QTimer::singleShot(50, Form.get(), [&] {
    QMessageBox* box = Form->Open_Message_Box();
    box_seen = box != nullptr;
    if (box) {
      EXPECT_EQ(box->windowTitle(), Q("Error"));
      EXPECT_EQ(box->icon(), QMessageBox::Critical);
    }
    // Triggered whatever the checks above found: with the box left open, the tick would never
    // return and the test would hang.
    Child<QAction>(*Form, "N20")->trigger();
  });
  Form->Timer_Do_Timer();  // returns once the box has been closed by "Выход"
  EXPECT_TRUE(box_seen);
  EXPECT_TRUE(Form->Closed());
  EXPECT_EQ(Form->Open_Message_Box(), nullptr);
  EXPECT_FALSE(Child<QTimer>(*Form, "Timer_Do")->isActive());
  Form->Timer_Do_Timer();
  Form.reset();
}

// The program's own path: the application's event loop runs the job by the 20 ms
// timer, a tick opens a message box (its nested loop), "Выход" is chosen inside it;
// both loops end, the tick returns, and the application's loop returns 0.
TEST_F(Main_Window, Exit_Inside_A_Tick_Ends_The_Application_Loop) {
  Record_Fields bad;
  // The days part is not a number, and this is what makes a tick open its message box.
  bad.Talk_Dur = "xx:00:01:05";
  for (int d = 1; d <= 3; ++d) Write_Records(2024, 9, d, {bad});
  Open();
  // Lets the closing of the window end the application's loop; otherwise exec below would run
  // until the 20-second guard.
  Form->Set_Quit_On_Close(true);
  Period(2024, 9, 1, 2024, 9, 3);
  bool box_seen = false;
  // The click is queued, so the job starts inside exec as it does for an operator, not before the
  // loop runs.
  QTimer::singleShot(0, Form.get(),
                     [&] { QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Update"), Qt::LeftButton); });
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, Form.get(), [&] {
    // The watcher also fires in the box's nested loop, every 10 ms. The flag makes sure that the
    // exit is chosen once, even if the box is still there at the next shot.
    if (Form->Open_Message_Box() && !box_seen) {
      box_seen = true;
      Child<QAction>(*Form, "N20")->trigger();
    }
  });
  watcher.start(10);
  // The code 1 makes a loop that was not ended by the exit fail the check for 0 below.
  QTimer::singleShot(20000, [] { QCoreApplication::exit(1); });  // never hang
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_TRUE(box_seen);
  EXPECT_TRUE(Form->Closed());
  EXPECT_EQ(Form->Open_Message_Box(), nullptr);
  EXPECT_FALSE(Child<QTimer>(*Form, "Timer_Do")->isActive());
  Form.reset();
}

}  // namespace
}  // namespace main_window_test
