// The main window's details as an operator meets them: Qt's own texts in Russian,
// the table's title font, the dates in Russian formats under any locale, one Tab stop
// per date picker, the focus at start, the current cell outside the number column
// and the wait cursor during long operations.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "common/day_files.h"
#include "common/find_child.h"
#include "common/main_window_test.h"
#include "data/date_time.h"
#include "edge/call_table_model.h"
#include "windows/main/call_grid.h"
#include "windows/main/unit_main.h"
#include "windows/shared/date_picker.h"
#include "windows/shared/masked_edit.h"
#include "windows/shared/qt_translation.h"
#include "windows/shared/speed_button.h"

using namespace test_files;

namespace window_details_test {
namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

class Window_Details : public Main_Window_Test {
 protected:
  QLocale Old_Locale;

  void TearDown() override {
    Form.reset();
    QLocale::setDefault(Old_Locale);
    Main_Window_Test::TearDown();
  }

  // Three days of records, read by an update job driven tick by tick.
  void Open_With_Records(int per_day = 3) {
    std::string bytes;
    for (int i = 0; i < per_day; ++i) bytes += Make_Record(Record_Fields{}) + "\r\n";
    for (int d = 1; d <= 3; ++d) Write_File(Days + Stamp(2024, 3, d) + ".txt", bytes);
    Open();
    Child<Date_Picker>(*Form, "DTP_Start")->Set_Value(Encode_Date(2024, 3, 1));
    Child<Date_Picker>(*Form, "DTP_End")->Set_Value(Encode_Date(2024, 3, 3));
    QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Update"), Qt::LeftButton);
    Child<QTimer>(*Form, "Timer_Do")->stop();
    for (int i = 0; i < 10 && Form->Core().Job_State() != jsIdle; ++i) Form->Timer_Do_Timer();
    ASSERT_EQ(Form->Core().Job_State(), jsIdle);
  }

  QModelIndex Current() const { return Child<Call_Grid>(*Form, "SG_Call")->currentIndex(); }
  QModelIndex Cell(int row, int column) const { return Form->Table_Model().index(row, column); }
};

// ---------------------------------------------------------------- Qt's texts

TEST_F(Window_Details, Qt_Dialogs_And_Menus_Speak_Russian_Once_The_Translation_Is_Installed) {
  if (!QFile::exists(Qt_Translation_File()))
    GTEST_SKIP() << "no Qt translation at " << Qt_Translation_File().toStdString();
  QTranslator* translator = Install_Qt_Translation();
  ASSERT_NE(translator, nullptr);

  QMessageBox box(QMessageBox::Question, Q("Error"), Q("x"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), Q("Отмена"));
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), Q("&Да"));
  EXPECT_EQ(box.windowTitle(), Q("Error"));  // the program's own texts stay

  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  EXPECT_EQ(dialog.labelText(QFileDialog::FileName), Q("&Имя файла:"));
  EXPECT_EQ(dialog.labelText(QFileDialog::Reject), Q("Отмена"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?"),
            Q("%1 уже существует.\nЗаменить его?"));

  QLineEdit edit;
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  EXPECT_TRUE(menu->actions().first()->text().startsWith(Q("&Отменить")))
      << menu->actions().first()->text().toStdString();

  QCoreApplication::removeTranslator(translator);
  delete translator;
  EXPECT_EQ(
      QMessageBox(QMessageBox::Question, Q("Error"), Q("x"), QMessageBox::Cancel).button(QMessageBox::Cancel)->text(),
      Q("Cancel"));
}

// ---------------------------------------------------------------- the table's font

TEST_F(Window_Details, The_Title_Row_Uses_The_Grid_Font) {
  Open();
  const Call_Grid* table = Child<Call_Grid>(*Form, "SG_Call");
  const QFontInfo grid(table->font());
  EXPECT_TRUE(grid.fixedPitch());
  EXPECT_EQ(table->font().pointSize(), 8);
  // The titles are drawn on the headers' viewports, in the fixed column's header too.
  for (QHeaderView* header : {table->horizontalHeader(), table->Fixed_Column()->horizontalHeader()}) {
    const QFontInfo title(header->viewport()->font());
    EXPECT_EQ(title.family().toStdString(), grid.family().toStdString());
    EXPECT_EQ(title.pixelSize(), grid.pixelSize());
    EXPECT_NE(title.family().toStdString(), QFontInfo(Form->font()).family().toStdString());
    EXPECT_EQ(header->height(), 18);
  }
}

// ---------------------------------------------------------------- dates

// The pickers and their calendar are Russian under every locale, and the date fits
// the field beside the drop-down button.
TEST_F(Window_Details, Date_Pickers_Write_Russian_Dates_That_Fit_Their_Field) {
  const char* locales[] = {"C", "en_US", "de_DE", "ja_JP", "ru_RU", "ru_UA"};
  for (const char* name : locales) {
    SCOPED_TRACE(name);
    QLocale::setDefault(QLocale(QString::fromLatin1(name)));
    Open();
    for (Date_Picker* picker : {Child<Date_Picker>(*Form, "DTP_Start"), Child<Date_Picker>(*Form, "DTP_End")}) {
      EXPECT_EQ(picker->locale().language(), QLocale::Russian);
      EXPECT_EQ(picker->calendarWidget()->locale().language(), QLocale::Russian);
      EXPECT_EQ(picker->calendarWidget()->firstDayOfWeek(), Qt::Monday);
      EXPECT_EQ(picker->displayFormat(), Q("dd.MM.yyyy"));
      picker->Set_Value(Encode_Date(2026, 12, 10));
      EXPECT_EQ(picker->text(), Q("10.12.2026"));
      const auto* field = picker->findChild<QLineEdit*>();
      ASSERT_NE(field, nullptr);
      const QMargins margins = field->textMargins();
      const int room = field->contentsRect().width() - margins.left() - margins.right() - 2 * 2;  // 2 px each side
      EXPECT_LE(QFontMetrics(field->font()).horizontalAdvance(field->text()), room);
      EXPECT_LE(field->geometry().right(), picker->width());
    }
    Form.reset();
  }
}

// ---------------------------------------------------------------- focus

TEST_F(Window_Details, The_Call_Table_Has_The_Focus_At_Start) {
  Open();
  EXPECT_TRUE(Child<Call_Grid>(*Form, "SG_Call")->hasFocus());
  EXPECT_EQ(QApplication::focusWidget(), Child<Call_Grid>(*Form, "SG_Call"));
  EXPECT_EQ(Current(), Cell(0, 1));  // the empty record row, first column after the number
}

TEST_F(Window_Details, A_Date_Picker_Is_One_Tab_Stop_And_The_Arrows_Move_Between_Its_Parts) {
  Open();
  auto* from = Child<Date_Picker>(*Form, "DTP_Start");
  auto* to = Child<Date_Picker>(*Form, "DTP_End");
  Child<Masked_Edit>(*Form, "ME_F_ETalk")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(from->hasFocus());
  EXPECT_EQ(from->currentSection(), QDateTimeEdit::DaySection);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  EXPECT_EQ(from->currentSection(), QDateTimeEdit::MonthSection);
  EXPECT_TRUE(from->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // from the middle section
  ASSERT_TRUE(to->hasFocus());
  for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  EXPECT_EQ(to->currentSection(), QDateTimeEdit::YearSection);  // stops at the last
  EXPECT_TRUE(to->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_EQ(to->currentSection(), QDateTimeEdit::MonthSection);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_TRUE(from->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(Child<QCheckBox>(*Form, "CB_G_Index")->hasFocus());
  // Up still changes the selected part.
  from->Set_Value(Encode_Date(2026, 12, 10));
  from->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(from->date(), QDate(2026, 12, 11));
}

// ---------------------------------------------------------------- the current cell

TEST_F(Window_Details, The_Current_Cell_Stays_Out_Of_The_Number_Column) {
  Open_With_Records();
  Call_Grid* grid = Child<Call_Grid>(*Form, "SG_Call");
  grid->setFocus();
  grid->setCurrentIndex(Cell(2, 2));
  const struct {
    Qt::Key key;
    int row, column;
  } keys[] = {{Qt::Key_Left, 2, 1}, {Qt::Key_Left, 2, 1}, {Qt::Key_End, 2, 15},
              {Qt::Key_Home, 2, 1}, {Qt::Key_Down, 3, 1}, {Qt::Key_Left, 3, 1}};
  for (const auto& k : keys) {
    QTest::keyClick(grid, k.key);
    EXPECT_EQ(Current(), Cell(k.row, k.column)) << QTest::toString(k.key);
  }
  // A click on a number makes its row current, the current cell keeping its column
  // (the row is selected whole); the grid has the focus.
  Child<QCheckBox>(*Form, "CB_F_Out")->setFocus();
  QTableView* numbers = grid->Fixed_Column();
  grid->setCurrentIndex(Cell(3, 2));
  QTest::mouseClick(numbers->viewport(), Qt::LeftButton, {}, numbers->visualRect(Cell(5, 0)).center());
  EXPECT_EQ(Current(), Cell(5, 2));
  EXPECT_TRUE(grid->hasFocus());
  QTest::mouseDClick(numbers->viewport(), Qt::LeftButton, {}, numbers->visualRect(Cell(6, 0)).center());
  EXPECT_EQ(Current(), Cell(6, 2));
  // Whatever else makes a number current moves on to column 1 of its row.
  grid->setCurrentIndex(Cell(4, 0));
  EXPECT_EQ(Current(), Cell(4, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(Cell(7, 0)).center());
  EXPECT_EQ(Current(), Cell(7, 1));
  // A click on another cell still makes it current.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(Cell(1, 3)).center());
  EXPECT_EQ(Current(), Cell(1, 3));
}

TEST_F(Window_Details, After_A_Fill_The_Keys_Start_In_Column_1) {
  Open_With_Records();  // the fill leaves no current cell
  auto* grid = Child<Call_Grid>(*Form, "SG_Call");
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Right);
  EXPECT_EQ(Current().column(), 1);
}

// ---------------------------------------------------------------- the wait cursor

// The cursor shape at moments inside the operations, nothing when none is set.
std::optional<Qt::CursorShape> Cursor_Now() {
  const QCursor* cursor = QApplication::overrideCursor();
  if (!cursor) return std::nullopt;
  return cursor->shape();
}

TEST_F(Window_Details, Starting_And_Ending_A_Job_Run_Under_The_Wait_Cursor) {
  Open_With_Records();
  std::vector<std::optional<Qt::CursorShape>> seen;
  QObject::connect(&Form->Table_Model(), &QAbstractItemModel::modelReset, Form.get(),
                   [&] { seen.push_back(Cursor_Now()); });
  QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Update"), Qt::LeftButton);  // empties the table
  Child<QTimer>(*Form, "Timer_Do")->stop();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], Qt::WaitCursor);
  EXPECT_EQ(Cursor_Now(), std::nullopt);
  Form->Timer_Do_Timer();
  QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Stop"), Qt::LeftButton);  // fills the table
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], Qt::WaitCursor);
  EXPECT_EQ(Cursor_Now(), std::nullopt);
}

// A tick that reads day files runs under the wait cursor when it is the job's first
// such tick or the one before took long.
TEST_F(Window_Details, Working_Ticks_Run_Under_The_Wait_Cursor_When_The_Last_Was_Slow) {
  for (int d = 1; d <= 8; ++d) Write_File(Days + Stamp(2024, 3, d) + ".txt", Make_Record(Record_Fields{}) + "\r\n");
  Open();
  Child<Date_Picker>(*Form, "DTP_Start")->Set_Value(Encode_Date(2024, 3, 1));
  Child<Date_Picker>(*Form, "DTP_End")->Set_Value(Encode_Date(2024, 3, 8));
  std::vector<std::optional<Qt::CursorShape>> seen;
  QObject::connect(Child<QProgressBar>(*Form, "PB_Do"), &QProgressBar::valueChanged, Form.get(),
                   [&] { seen.push_back(Cursor_Now()); });
  Form->Core().Set_Tick_Budget(std::chrono::microseconds(0));  // one day a tick
  QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Update"), Qt::LeftButton);
  Child<QTimer>(*Form, "Timer_Do")->stop();
  seen.clear();
  Form->Timer_Do_Timer();     // the first day: the wait cursor
  Form->Timer_Do_Timer();     // after a quick day: none
  Form->Set_Slow_Tick_Ms(0);  // every tick counts as slow from now on
  Form->Timer_Do_Timer();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], Qt::WaitCursor);
  EXPECT_EQ(seen[1], std::nullopt);
  EXPECT_EQ(seen[2], Qt::WaitCursor);
  for (int i = 0; i < 10 && Form->Core().Job_State() != jsIdle; ++i) Form->Timer_Do_Timer();
  ASSERT_EQ(Form->Core().Job_State(), jsIdle);
  EXPECT_EQ(Cursor_Now(), std::nullopt);

  // A sort job's order is worked out by its worker thread: its ticks only show the
  // progress and never take the wait cursor.
  Child<QCheckBox>(*Form, "CB_G_Module")->setChecked(true);
  Child<QCheckBox>(*Form, "CB_G_LineI")->setChecked(true);
  QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Sort"), Qt::LeftButton);
  Child<QTimer>(*Form, "Timer_Do")->stop();
  seen.clear();
  for (int i = 0; i < 2000 && Form->Core().Job_State() == jsSort; ++i) {
    Form->Timer_Do_Timer();
    if (Form->Core().Job_State() == jsSort) QTest::qWait(1);
  }
  ASSERT_EQ(Form->Core().Job_State(), jsIdle);
  for (const auto& cursor : seen) EXPECT_EQ(cursor, std::nullopt);
}

TEST_F(Window_Details, A_Message_Box_Of_A_Slow_Tick_Shows_The_Normal_Cursor) {
  for (int d = 1; d <= 2; ++d) Write_File(Days + Stamp(2024, 8, d) + ".txt", Make_Record({}) + "\r\n");
  Open();
  Form->Core().Fail_Appends_After(0);  // every day's first record: the memory message
  Child<Date_Picker>(*Form, "DTP_Start")->Set_Value(Encode_Date(2024, 8, 1));
  Child<Date_Picker>(*Form, "DTP_End")->Set_Value(Encode_Date(2024, 8, 2));
  Form->Core().Set_Tick_Budget(std::chrono::microseconds(0));  // one day, one box a tick
  QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Update"), Qt::LeftButton);
  Child<QTimer>(*Form, "Timer_Do")->stop();
  Form->Set_Slow_Tick_Ms(0);
  std::optional<Qt::CursorShape> in_box;
  bool box_seen = false;
  QTimer::singleShot(0, Form.get(), [&] {  // the first box: quick tick
    if (QMessageBox* box = Form->Open_Message_Box()) box->done(QMessageBox::Ok);
  });
  Form->Timer_Do_Timer();
  QTimer::singleShot(0, Form.get(), [&] {  // the second box: under the wait cursor
    QMessageBox* box = Form->Open_Message_Box();
    box_seen = box != nullptr;
    in_box = Cursor_Now();
    if (box) box->done(QMessageBox::Ok);
  });
  Form->Timer_Do_Timer();
  EXPECT_TRUE(box_seen);
  EXPECT_EQ(in_box, Qt::ArrowCursor);
  EXPECT_EQ(Cursor_Now(), std::nullopt);
}

}  // namespace
}  // namespace window_details_test
