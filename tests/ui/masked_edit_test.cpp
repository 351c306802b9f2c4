// The masked edit: the mask translation, what it shows and yields, upper-casing,
// the required positions checked on leaving and Escape.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "edge/code_page.h"
#include "edge/filter_panel.h"
#include "windows/shared/masked_edit.h"

TEST(Masked_Edit, Translates_The_Layout_Masks_To_Qt) {
  const struct {
    const char* layout;
    const char* qt;
  } cases[] = {
      {">aa;1;.", ">nn;."},
      {">aaa;1;.", ">nnn;."},
      {">9999999;1;.", ">0000000;."},
      {"!90:00:00;1;.", "09:99:99;."},
      {"!00:00:00:00;1;.", "99:99:99:99;."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Masked_Edit::Qt_Mask(QString::fromUtf8(c.layout)), QString::fromUtf8(c.qt)) << c.layout;
}

TEST(Masked_Edit, Shows_And_Yields_Every_Position) {
  const struct {
    const char* mask;
    const char* start;
    const char* typed;
    const char* yields;
  } cases[] = {
      {">aa;1;.", "..", "a1", "A1"},
      {">aaa;1;.", "...", "12", "12."},
      {">9999999;1;.", ".......", "42", "42....."},
      {">99999999999999999999999999;1;.", "..........................", "", ".........................."},
      {"!90:00:00;1;.", "..:..:..", "123456", "12:34:56"},
  };
  for (const auto& c : cases) {
    Masked_Edit edit(QString::fromUtf8(c.mask));
    EXPECT_EQ(edit.Edit_Text(), QString::fromUtf8(c.start)) << c.mask;
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
    EXPECT_EQ(edit.Edit_Text(), QString::fromUtf8(c.yields)) << c.mask << " " << c.typed;
  }
}

// A click into an edit with every position empty types from its first position,
// wherever it lands; in an edit with something typed, from where the click lands.
TEST(Masked_Edit, A_Click_Into_An_Empty_Edit_Types_From_Its_First_Position) {
  Masked_Edit edit(Filter_Panel::Calling_List_Mask());
  edit.resize(120, 22);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  const QFontMetrics metrics(edit.font());
  const auto at = [&](int index) {
    return QPoint(edit.contentsRect().left() + 2 + metrics.horizontalAdvance(edit.displayText().left(index)) +
                      metrics.horizontalAdvance(u'0') / 2,
                  edit.height() / 2);
  };
  QTest::mouseClick(&edit, Qt::LeftButton, {}, at(4));
  EXPECT_EQ(edit.cursorPosition(), 0);
  QTest::keyClicks(&edit, QStringLiteral("2152"));
  EXPECT_EQ(edit.Edit_Text(), QStringLiteral("2152..."));
  QTest::mouseClick(&edit, Qt::LeftButton, {}, at(1));
  QTest::keyClicks(&edit, QStringLiteral("9"));
  EXPECT_EQ(edit.Edit_Text(), QStringLiteral("2952..."));
}

TEST(Masked_Edit, Upper_Cases_Cyrillic_Letters) {
  Masked_Edit edit(QStringLiteral(">aaa;1;."));
  edit.setCursorPosition(0);
  for (const QString& letter : {QStringLiteral("ж"), QStringLiteral("б")}) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, letter);
    QApplication::sendEvent(&edit, &press);
  }
  EXPECT_EQ(edit.Edit_Text(), QStringLiteral("ЖБ."));
}

TEST(Masked_Edit, Set_Edit_Text_Keeps_Dots_As_Empty_Positions) {
  Masked_Edit edit(QStringLiteral("!90:00:00;1;."));
  edit.Set_Edit_Text(QStringLiteral("23:.9:59"));
  EXPECT_EQ(edit.Edit_Text(), QStringLiteral("23:.9:59"));
  EXPECT_FALSE(edit.hasAcceptableInput());
  edit.Set_Edit_Text(QStringLiteral(".0:00:00"));
  EXPECT_EQ(edit.Edit_Text(), QStringLiteral(".0:00:00"));
  EXPECT_TRUE(edit.hasAcceptableInput());  // the first hour digit is optional
}

class Masked_Edit_Focus : public testing::Test {
 protected:
  QWidget Window;
  Masked_Edit* Time = new Masked_Edit(QStringLiteral("!90:00:00;1;."), &Window);
  QCheckBox* Other = new QCheckBox(QStringLiteral("other"), &Window);

  void SetUp() override {
    auto* layout = new QVBoxLayout(&Window);
    layout->addWidget(Time);
    layout->addWidget(Other);
    Time->Set_Edit_Text(QStringLiteral("23:59:59"));
    Window.show();
    QApplication::setActiveWindow(&Window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    Time->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(Time->hasFocus());
  }

  // Deletes the first minute digit (position 3).
  void Delete_Minute_Digit() {
    Time->setCursorPosition(3);
    QTest::keyClick(Time, Qt::Key_Delete);
    ASSERT_EQ(Time->Edit_Text(), QStringLiteral("23:.9:59"));
  }
};

TEST_F(Masked_Edit_Focus, A_Required_Position_Left_Empty_Keeps_The_Focus) {
  Delete_Minute_Digit();
  Other->setFocus(Qt::MouseFocusReason);
  QTest::qWait(20);
  EXPECT_TRUE(Time->hasFocus());
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), Masked_Edit::Invalid_Message());
  // Tab is refused the same way.
  QTest::keyClick(Time, Qt::Key_Tab);
  EXPECT_TRUE(Time->hasFocus());
  EXPECT_EQ(Time->Edit_Text(), QStringLiteral("23:.9:59"));
}

TEST_F(Masked_Edit_Focus, Escape_Brings_Back_The_Text_At_Focus_And_Lets_Go) {
  Delete_Minute_Digit();
  QTest::keyClick(Time, Qt::Key_Escape);
  EXPECT_EQ(Time->Edit_Text(), QStringLiteral("23:59:59"));
  Other->setFocus(Qt::MouseFocusReason);
  QTest::qWait(20);
  EXPECT_TRUE(Other->hasFocus());
}

TEST_F(Masked_Edit_Focus, An_Empty_Optional_Position_Is_Accepted) {
  Time->setCursorPosition(0);
  QTest::keyClick(Time, Qt::Key_Delete);
  EXPECT_EQ(Time->Edit_Text(), QStringLiteral(".3:59:59"));
  Other->setFocus(Qt::MouseFocusReason);
  QTest::qWait(20);
  EXPECT_TRUE(Other->hasFocus());
}

// The command line fills a filter edit from an option value with Filter_Panel's rules;
// typing the same value into the window's edit must give the same text.
TEST(Masked_Edit, Typing_Gives_What_The_Command_Line_Reads_From_The_Same_Value) {
  const struct {
    QString mask;
    const char* typed;
  } cases[] = {
      {Filter_Panel::Module_Mask(), "a1"},        {Filter_Panel::Module_Mask(), "ж"},
      {Filter_Panel::Module_Mask(), "7"},         {Filter_Panel::Line_Mask(), "ab1"},
      {Filter_Panel::Calling_List_Mask(), "123"}, {Filter_Panel::Called_List_Mask(), "84951234567"},
      {Filter_Panel::Time_Mask(), "10:20:30"},    {Filter_Panel::Talk_Mask(), "01:02:03:04"},
  };
  for (const auto& c : cases) {
    const QString value = QString::fromUtf8(c.typed);
    QString why;
    const auto expected = Filter_Panel::Edit_Text_Of(value, c.mask, why);
    ASSERT_TRUE(expected.has_value()) << c.typed << ": " << why.toStdString();
    Masked_Edit edit(c.mask);
    edit.setCursorPosition(0);
    QString keys = value;
    keys.remove(u':');     // the edit steps over its separators
    for (QChar ch : keys)  // as text events, so that letters beyond ASCII are typed too
      QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    EXPECT_EQ(To_1251(edit.Edit_Text()), *expected) << c.typed;
  }
}

// A refused leave towards another control leaves that control untouched, whether the
// click comes through the window (as from the window system) or straight to the
// control; a control that never takes the focus still acts.
class Masked_Edit_Refusal : public Masked_Edit_Focus {
 protected:
  QComboBox* List = new QComboBox(&Window);
  QPushButton* No_Focus = new QPushButton(QStringLiteral("button"), &Window);

  void SetUp() override {
    List->addItems({QStringLiteral(".."), QStringLiteral("АК"), QStringLiteral("ВК")});
    No_Focus->setFocusPolicy(Qt::NoFocus);
    Masked_Edit_Focus::SetUp();
    Window.layout()->addWidget(List);
    Window.layout()->addWidget(No_Focus);
    QApplication::processEvents();
  }

  enum class Route { Window, Widget };
  // A click on the control's left part (a check box reacts on its box and text only).
  void Click(QWidget* target, Route route) {
    const QPoint at(8, target->height() / 2);
    if (route == Route::Window) {
      QTest::mouseClick(Window.windowHandle(), Qt::LeftButton, {}, target->mapTo(&Window, at));
    } else {
      QTest::mouseClick(target, Qt::LeftButton, {}, at);
    }
    QTest::qWait(20);
  }
};

TEST_F(Masked_Edit_Refusal, The_Clicked_Control_Stays_Untouched_And_Escape_Restores) {
  for (Route route : {Route::Window, Route::Widget}) {
    SCOPED_TRACE(route == Route::Window ? "through the window" : "straight to the control");
    Time->Set_Edit_Text(QStringLiteral("23:59:59"));
    Other->setChecked(false);
    Other->setFocus();
    Time->setFocus();  // a new entry: the text to bring back is 23:59:59
    QApplication::processEvents();
    Delete_Minute_Digit();
    QToolTip::hideText();

    Click(Other, route);
    EXPECT_FALSE(Other->isChecked());
    EXPECT_TRUE(Time->hasFocus());
    EXPECT_EQ(QToolTip::text(), Masked_Edit::Invalid_Message());

    Click(List, route);
    EXPECT_FALSE(List->view()->isVisible());
    EXPECT_EQ(List->currentIndex(), 0);
    EXPECT_TRUE(Time->hasFocus());

    // A double-click is refused as a whole.
    QTest::mouseDClick(Other, Qt::LeftButton, {}, QPoint(8, Other->height() / 2));
    QTest::qWait(20);
    EXPECT_FALSE(Other->isChecked());
    EXPECT_TRUE(Time->hasFocus());

    QTest::keyClick(Time, Qt::Key_Escape);
    EXPECT_EQ(Time->Edit_Text(), QStringLiteral("23:59:59"));
    // Accepted now: the next click acts.
    Click(Other, route);
    EXPECT_TRUE(Other->isChecked());
    EXPECT_TRUE(Other->hasFocus());
  }
}

TEST_F(Masked_Edit_Refusal, A_Control_That_Takes_No_Focus_Still_Acts) {
  int clicks = 0;
  QObject::connect(No_Focus, &QPushButton::clicked, [&] { ++clicks; });
  Delete_Minute_Digit();
  Click(No_Focus, Route::Window);
  Click(No_Focus, Route::Widget);
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(Time->hasFocus());
  EXPECT_EQ(Time->Edit_Text(), QStringLiteral("23:.9:59"));  // no message until the edit is left
}

TEST_F(Masked_Edit_Refusal, Escape_Restores_The_Text_Of_The_Entry_After_Any_Refusal_Or_Window_Switch) {
  Delete_Minute_Digit();
  Other->setFocus(Qt::MouseFocusReason);  // refused twice, by a program's focus move
  QTest::qWait(20);
  Other->setFocus(Qt::TabFocusReason);
  QTest::qWait(20);
  ASSERT_TRUE(Time->hasFocus());
  // Another window comes to the front and goes again.
  QWidget other_window;
  other_window.show();
  QApplication::setActiveWindow(&other_window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other_window));
  QApplication::setActiveWindow(&Window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
  ASSERT_TRUE(Time->hasFocus());
  QTest::keyClick(Time, Qt::Key_Escape);
  EXPECT_EQ(Time->Edit_Text(), QStringLiteral("23:59:59"));
}
