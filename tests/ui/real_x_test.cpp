// Typing into the window as an X server delivers it: clicks and keys made by xdotool
// (XTEST) reach the window through the window manager, so the text cursor lands
// where the mouse is, as for an operator. Run by real_x_test.sh under Xvfb and
// openbox; skipped under any other platform or without xdotool.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <string>

#include "common/find_child.h"
#include "common/main_window_test.h"
#include "data/date_time.h"
#include "windows/shared/date_picker.h"
#include "windows/shared/masked_edit.h"

namespace real_x_test {
namespace {

// Counts the key presses that reach one widget.
class Key_Counter : public QObject {
 public:
  int Count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) ++Count;
    return QObject::eventFilter(watched, event);
  }
};

class Real_X : public Main_Window_Test {
 protected:
  QString Xdotool;

  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      GTEST_SKIP() << "needs a real X server (platform xcb, here " << QGuiApplication::platformName().toStdString()
                   << "); real_x_test.sh runs it under Xvfb";
    Xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (Xdotool.isEmpty()) GTEST_SKIP() << "no xdotool";
    Main_Window_Test::SetUp();
    Open_Form();
    Form->show();
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }

  // xdotool with these arguments, to its end.
  void Xdo(const QStringList& arguments) {
    QProcess xdo;
    xdo.start(Xdotool, arguments);
    ASSERT_TRUE(xdo.waitForFinished(10000)) << arguments.join(u' ').toStdString();
    ASSERT_EQ(xdo.exitCode(), 0) << xdo.readAllStandardError().toStdString();
  }

  // Moves the mouse to a point of a widget and clicks there (twice for a double-click).
  void Click(QWidget* widget, QPoint at, int clicks = 1) {
    const QPoint global = widget->mapToGlobal(at);
    Xdo({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()), "click", "--repeat",
         QString::number(clicks), "--delay", "50", "1"});
  }

  // Types text into the window and waits until every key has reached target.
  void Type(QWidget* target, const QString& text) {
    Key_Counter counter;
    target->installEventFilter(&counter);
    Xdo({"type", "--delay", "20", text});
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.Count >= text.size(); }, 10000)) << text.toStdString();
    target->removeEventFilter(&counter);
  }

  void Key(const char* key) {
    Xdo({"key", key});
    QApplication::processEvents();
  }

  // Where the text's character at index begins in the field (past its end for the
  // text's length), half a character in.
  static QPoint Char_Point(const QLineEdit* edit, int index) {
    const QFontMetrics metrics(edit->font());
    const QString text = edit->displayText();
    const int left = edit->contentsRect().left() + edit->textMargins().left() + 2;
    return {left + metrics.horizontalAdvance(text.left(index)) + metrics.horizontalAdvance(u'0') / 2,
            edit->height() / 2};
  }
};

// However the operator enters a picker, a whole date typed with its separators is
// exactly that date; one that does not exist is refused and the date of before stays.
TEST_F(Real_X, A_Date_Typed_After_Any_Way_Into_The_Picker_Is_That_Date) {
  auto* from = Child<Date_Picker>(*Form, "DTP_Start");
  auto* edit = from->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  const struct {
    const char* How;  // a character index of the field to click at, or a key into it
    int At;
    const char* Typed;
    QDate Expected;  // null: refused, the date of before stays
  } cases[] = {
      {"click", 0, "01.12.2026", {2026, 12, 1}},   // on the day's first digit
      {"click", 1, "27.12.2026", {2026, 12, 27}},  // inside the day
      {"click", 4, "31.12.2026", {2026, 12, 31}},  // inside the month (June has 30 days)
      {"click", 8, "29.02.2024", {2024, 2, 29}},   // inside the year
      {"click", 10, "4.5.2023", {2023, 5, 4}},     // past the text
      {"double", 4, "15.03.2025", {2025, 3, 15}},  // a double-click on the month
      {"tab", 0, "07.08.2029", {2029, 8, 7}},      // Tab from the last filter edit
      {"backtab", 0, "02.01.2027", {2027, 1, 2}},  // Shift+Tab from the other picker
      {"focused", 8, "2027", {2027, 6, 10}},       // a click into the focused picker: that part
      {"click", 1, "31.02.2026", {}},              // no such day
      {"click", 6, "29.02.2023", {}},              // not a leap year
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.How) + " " + std::to_string(c.At) + " " + c.Typed);
    from->Set_Value(Encode_Date(2020, 6, 10));
    Child<QWidget>(*Form, "SG_Call")->setFocus();
    QApplication::processEvents();
    const std::string how = c.How;
    if (how == "tab" || how == "focused") {
      Child<QWidget>(*Form, "ME_F_ETalk")->setFocus();
      Key("Tab");
      if (how == "focused") Click(edit, Char_Point(edit, c.At));
    } else if (how == "backtab") {
      Child<QWidget>(*Form, "DTP_End")->setFocus();
      Key("shift+Tab");
    } else {
      Click(edit, Char_Point(edit, c.At), how == "double" ? 2 : 1);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return from->hasFocus(); }, 5000));
    Type(from, QString::fromLatin1(c.Typed));
    const QDate expected = c.Expected.isNull() ? QDate(2020, 6, 10) : c.Expected;
    EXPECT_EQ(from->date().toString(Qt::ISODate).toStdString(), expected.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(from->text(), expected.toString(QStringLiteral("dd.MM.yyyy")));
    if (c.Expected.isNull()) {
      EXPECT_TRUE(from->Refused_Text().contains(QString::fromLatin1(c.Typed)));
    }
  }
}

// A click into the middle of an untouched pattern types from its first position; in a
// pattern already typed, the text cursor stays where the click lands.
TEST_F(Real_X, A_Click_Into_An_Untouched_Pattern_Types_From_Its_Start) {
  auto* list = Child<Masked_Edit>(*Form, "ME_F_ListOut");
  Click(list, Char_Point(list, 3));
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 5000));
  Type(list, QStringLiteral("2152"));
  EXPECT_EQ(list->Edit_Text(), QStringLiteral("2152..."));
  Click(list, Char_Point(list, 1));
  Type(list, QStringLiteral("9"));
  EXPECT_EQ(list->Edit_Text(), QStringLiteral("2952..."));
}

}  // namespace
}  // namespace real_x_test
