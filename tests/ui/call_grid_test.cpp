// The window as a daily tool: dates typed with their separators, a sort by a click on a
// column title, whole rows selected and copied as tab-separated text, and the find bar.
#include <gtest/gtest.h>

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
#include "common/window_workdir.h"
#include "data/date_time.h"
#include "ui/forms/call_grid.h"
#include "ui/forms/date_picker.h"
#include "ui/forms/masked_edit.h"
#include "ui/forms/speed_button.h"
#include "ui/forms/unit_main.h"
#include "ui/qt/call_table_model.h"

using namespace test_files;

namespace {

[[maybe_unused]] QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

class Call_Grid_Test : public Window_Workdir_Test {
 protected:
  std::unique_ptr<TForm_Main> Form;

  void TearDown() override {
    Form.reset();
    Window_Workdir_Test::TearDown();
  }

  void Open() {
    Form = std::make_unique<TForm_Main>();
    Form->Set_Quit_On_Close(false);
    Form->show();
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Form->Set_Client_Size(1016, 711);
    QApplication::processEvents();
  }
};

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
}

}  // namespace
