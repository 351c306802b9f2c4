// The window as a daily tool: dates typed with their separators, a sort by a click on a
// column title, whole rows selected and copied as tab-separated text, and the find bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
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
#include "windows/shared/speed_button.h"

using namespace test_files;

namespace call_grid_test {
namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Types text, Cyrillic letters too, as key presses with their texts.
void Type(QWidget* widget, const QString& text) {
  for (const QChar c : text)
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

class Call_Grid_Test : public Main_Window_Test {
 protected:
  // One day of these records (one each), read by an update job.
  void Open_With(const std::vector<Record_Fields>& records) {
    std::string bytes;
    for (const Record_Fields& r : records) bytes += Make_Record(r) + "\r\n";
    Write_File(Days + Stamp(2024, 3, 1) + ".txt", bytes);
    Open();
    Child<Date_Picker>(*Form, "DTP_Start")->Set_Value(Encode_Date(2024, 3, 1));
    Child<Date_Picker>(*Form, "DTP_End")->Set_Value(Encode_Date(2024, 3, 1));
    QTest::mouseClick(Child<Speed_Button>(*Form, "SB_Update"), Qt::LeftButton);
    Wait_For_Idle();
  }

  // Records that differ in their module, numbered by the list given.
  void Open_With_Modules(const std::vector<const char*>& modules) {
    std::vector<Record_Fields> records(modules.size());
    for (size_t i = 0; i < modules.size(); ++i) records[i].Module = modules[i];
    Open_With(records);
  }

  void Wait_For_Idle() {
    for (int i = 0; i < 4000 && Form->Core().Job_State() != jsIdle; ++i) QTest::qWait(5);
    ASSERT_EQ(Form->Core().Job_State(), jsIdle);
  }

  Call_Grid* Grid() const { return Child<Call_Grid>(*Form, "SG_Call"); }
  QString Cell(int column, int row) const { return Form->Table_Model().Cell_Text(column, row); }
  QModelIndex Current() const { return Grid()->currentIndex(); }
  // The modules of the table's rows, top to bottom.
  std::vector<std::string> Modules() const {
    std::vector<std::string> modules;
    for (int row = 1; row < Form->Table_Model().Row_Count_M(); ++row) modules.push_back(Cell(1, row).toStdString());
    return modules;
  }
  // The nine grouping boxes that are checked, by name.
  std::vector<std::string> Checked_Boxes() const {
    std::vector<std::string> checked;
    for (const char* name : {"CB_G_Index", "CB_G_Module", "CB_G_Type", "CB_G_Do", "CB_G_Break", "CB_G_DataT",
                             "CB_G_TimeT", "CB_G_LineO", "CB_G_LineI"})
      if (Child<QCheckBox>(*Form, name)->isChecked()) checked.push_back(name);
    return checked;
  }
  // A click on the title of a column (the number column's title lies on the fixed column).
  void Click_Title(int column) {
    QHeaderView* header = (column == 0 ? Grid()->Fixed_Column() : Grid())->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  }
  // A click on the number of record row `row` (table numbering).
  void Click_Number(int row, Qt::KeyboardModifiers keys = {}) {
    QTableView* numbers = Grid()->Fixed_Column();
    const QModelIndex index = Form->Table_Model().index(row - 1, 0);
    QTest::mouseClick(numbers->viewport(), Qt::LeftButton, keys, numbers->visualRect(index).center());
  }
  // The record rows (table numbering) selected whole.
  std::vector<int> Selected_Rows() const {
    std::vector<int> rows;
    for (int row = 1; row < Form->Table_Model().Row_Count_M(); ++row)
      if (Grid()->selectionModel()->isRowSelected(row - 1, {})) rows.push_back(row);
    return rows;
  }
};

// The copied line of a record row of default fields with this module: sixteen cells.
QString Copied_Line(int row, const char* module) {
  return QString::number(row) + Q("\t") + Q(module) +
         Q("\tвн\t-\t1\t01.02.2024\t10:00:00\t00:00:00:05\t01.02.2024\t10:00:05\t00:00:01:05\tАК123\t1234567\t1"
           "\tИК456\t12345678901234567890123456\n");
}

// ---------------------------------------------------------------- typing a date

TEST_F(Call_Grid_Test, A_Date_Is_Typed_With_Its_Separators_And_Only_Tab_Leaves_The_Picker) {
  Open();
  auto* from = Child<Date_Picker>(*Form, "DTP_Start");
  auto* to = Child<Date_Picker>(*Form, "DTP_End");
  const struct {
    const char* keys;
    QDate expected;
    bool left;  // the focus went on to DTP_End
  } cases[] = {
      {"01.10.2026", QDate(2026, 10, 1), false},  //
      {"1/2/2025", QDate(2025, 2, 1), false},     //
      {"15-3-2024", QDate(2024, 3, 15), false},   //
      {"4.5.2023", QDate(2023, 5, 4), false},     // 4 moves on by itself, the dot only confirms
      {".12.2027", QDate(2027, 12, 10), false},   // the day is kept
      {"07.08.2029..-/", QDate(2029, 8, 7), false}, {"01.10.2026\t", QDate(2026, 10, 1), true},
      {"31.12.2026", QDate(2026, 12, 31), false},   // a 31st typed while the month has 30 days
      {"31.02.2026", QDate(2020, 6, 10), false},    // no such day: refused, the date of before stays
      {"31.04.2025\t", QDate(2020, 6, 10), true},   // refused also when typing ends by leaving
      {"01.12.26\t", QDate(2020, 6, 10), true},     // a year of the second century is none
      {"0x1 .12.2026", QDate(2026, 12, 1), false},  // letters and blanks change nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    from->Set_Value(Encode_Date(2020, 6, 10));
    Child<Masked_Edit>(*Form, "ME_F_ETalk")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(from->hasFocus());
    QTest::keyClicks(from, QString::fromLatin1(c.keys));
    EXPECT_EQ(from->date().toString(Qt::ISODate).toStdString(), c.expected.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(to->hasFocus(), c.left);
    EXPECT_EQ(from->hasFocus(), !c.left);
  }
  // Shift pressed alone (for a separator on some layouts) does not end the typing.
  Child<Masked_Edit>(*Form, "ME_F_ETalk")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClicks(from, QStringLiteral("31"));
  QTest::keyClick(from, Qt::Key_Shift);
  QTest::keyClicks(from, QStringLiteral(".12.2026"));
  EXPECT_EQ(from->date(), QDate(2026, 12, 31));
}

// ---------------------------------------------------------------- a click on a title

TEST_F(Call_Grid_Test, A_Click_On_A_Title_Sorts_By_That_Column_Alone) {
  Open_With_Modules({"03", "01", "02"});
  Child<QCheckBox>(*Form, "CB_G_Type")->setChecked(true);
  Child<QCheckBox>(*Form, "CB_G_LineI")->setChecked(true);

  Click_Title(1);  // "Модуль": the grouping sort with only "модуль" checked
  EXPECT_EQ(Checked_Boxes(), std::vector<std::string>{"CB_G_Module"});
  EXPECT_TRUE(Child<Speed_Button>(*Form, "SB_Stop")->isEnabled());
  Click_Title(0);  // while the job runs: nothing
  EXPECT_EQ(Checked_Boxes(), std::vector<std::string>{"CB_G_Module"});
  Wait_For_Idle();
  const std::vector<std::string> sorted{"01", "02", "03"};
  EXPECT_EQ(Modules(), sorted);

  Click_Title(1);  // once more: the same order
  Wait_For_Idle();
  EXPECT_EQ(Modules(), sorted);

  Click_Title(5);  // "Дата набора" has no box: nothing
  EXPECT_EQ(Form->Core().Job_State(), jsIdle);
  EXPECT_EQ(Checked_Boxes(), std::vector<std::string>{"CB_G_Module"});

  Click_Title(0);  // "№": the read order
  EXPECT_EQ(Checked_Boxes(), std::vector<std::string>{"CB_G_Index"});
  Wait_For_Idle();
  EXPECT_EQ(Modules(), (std::vector<std::string>{"03", "01", "02"}));

  // Dragging a title's border widens the column and sorts nothing.
  QHeaderView* header = Grid()->horizontalHeader();
  const int width = header->sectionSize(5);
  const QPoint border(header->sectionViewportPosition(6) - 1, header->height() / 2);
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, border);
  QTest::mouseMove(header->viewport(), border + QPoint(30, 0));
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, border + QPoint(30, 0));
  EXPECT_EQ(header->sectionSize(5), width + 30);
  EXPECT_EQ(Form->Core().Job_State(), jsIdle);
  EXPECT_EQ(Checked_Boxes(), std::vector<std::string>{"CB_G_Index"});
}

// ---------------------------------------------------------------- selecting and copying

TEST_F(Call_Grid_Test, Rows_Are_Selected_By_Their_Numbers_And_Copied_As_Tab_Separated_Text) {
  Open_With_Modules({"01", "02", "03", "04", "05"});
  Click_Number(2);
  EXPECT_EQ(Selected_Rows(), std::vector<int>{2});
  EXPECT_EQ(Current().row(), 1);
  EXPECT_TRUE(Grid()->hasFocus());
  Click_Number(4, Qt::ShiftModifier);
  EXPECT_EQ(Selected_Rows(), (std::vector<int>{2, 3, 4}));
  Click_Number(3, Qt::ControlModifier);
  EXPECT_EQ(Selected_Rows(), (std::vector<int>{2, 4}));

  QTest::keyClick(Grid(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), Copied_Line(2, "02") + Copied_Line(4, "04"));

  QTest::keyClick(Grid(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Selected_Rows(), (std::vector<int>{1, 2, 3, 4, 5}));
  QTest::keyClick(Grid(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().count(u'\n'), 5);

  // Shift and the keys extend whole rows by rows.
  Click_Number(1);
  QTest::keyClick(Grid(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Selected_Rows(), (std::vector<int>{1, 2}));

  // A block of cells copies its cells.
  const Call_Table_Model& model = Form->Table_Model();
  QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->visualRect(model.index(2, 1)).center());
  QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    Grid()->visualRect(model.index(3, 2)).center());
  EXPECT_TRUE(Selected_Rows().empty());
  QTest::keyClick(Grid(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), Q("03\tвн\n04\tвн\n"));
}

// ---------------------------------------------------------------- finding

TEST_F(Call_Grid_Test, The_Find_Bar_Finds_Rows_Forward_And_Back_Round_The_End) {
  std::vector<Record_Fields> records(5);
  const char* lines[] = {"АК100", "ВК200", "АК300", "ВК400", "АК500"};
  for (size_t i = 0; i < records.size(); ++i) records[i].Line_Out = lines[i];
  Open_With(records);
  Grid()->setFocus();
  QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier);
  auto* text = Child<QLineEdit>(*Form, "E_Find");
  ASSERT_TRUE(Child<QWidget>(*Form, "P_Find")->isVisible());
  ASSERT_TRUE(text->hasFocus());
  Type(text, Q("вк"));  // while typing: from the current row on, any case
  EXPECT_EQ(Current().row() + 1, 2);
  EXPECT_EQ(Current().column(), 11);  // where the text begins
  EXPECT_EQ(Selected_Rows(), std::vector<int>{2});

  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers keys;
    int row;
  } steps[] = {{Qt::Key_Return, {}, 4},
               {Qt::Key_Return, {}, 2},  // round the end
               {Qt::Key_F3, Qt::ShiftModifier, 4},
               {Qt::Key_F3, {}, 2},  //
               {Qt::Key_Return, Qt::ShiftModifier, 4}};
  for (const auto& step : steps) {
    QTest::keyClick(text, step.key, step.keys);
    EXPECT_EQ(Current().row() + 1, step.row) << QTest::toString(step.key);
    EXPECT_EQ(Child<QLabel>(*Form, "L_Find_State")->text(), QString());
  }
  QTest::keyClick(text, Qt::Key_Backspace);
  Type(text, Q("Я"));  // "вя": no row holds it
  EXPECT_EQ(Child<QLabel>(*Form, "L_Find_State")->text(), Q("Не найдено"));
  EXPECT_EQ(Current().row() + 1, 4);
  QTest::keyClick(text, Qt::Key_Escape);
  EXPECT_FALSE(Child<QWidget>(*Form, "P_Find")->isVisible());
  EXPECT_TRUE(Grid()->hasFocus());
}

TEST_F(Call_Grid_Test, The_Find_Commands_Show_Their_Keys) {
  Open();
  EXPECT_EQ(Child<QAction>(*Form, "N41")->text(), Q("&Найти..."));
  EXPECT_EQ(Child<QAction>(*Form, "N41")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
  EXPECT_EQ(Child<QAction>(*Form, "N42")->shortcut(), QKeySequence(Qt::Key_F3));
  EXPECT_EQ(Child<QAction>(*Form, "N43")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));
  for (const char* name : {"N21", "N20"}) EXPECT_TRUE(Child<QAction>(*Form, name)->shortcut().isEmpty()) << name;
}

}  // namespace
}  // namespace call_grid_test
