// The report view in the report window: the text of a fresh report, editing by keys,
// mouse and clipboard, undo, refused characters, selections and a million rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "data/cp1251.h"
#include "report_fixture.h"
#include "windows/report/unit_print.h"

// Positions print as (line, column).
void PrintTo(const Text_Pos& p, std::ostream* os) { *os << "(" << p.Line << ", " << p.Column << ")"; }

namespace report_view_test {
namespace {

// A call table of `Rows` record rows, each with its number in column 0.
struct Rows_Table {
  // Record rows alone: the finished text has 13 + Rows lines, so the fixture's three rows give
  // sixteen.
  int Rows;
  // The rows, read from the start.
  test_files::Cells_Rows Source() const {
    return test_files::Cells_Rows(Rows + 1, [](int row) -> Row_Cells {
      return {
          std::to_string(row), "01",          Utf8_To_1251("вн"),    "+",          "1",           "12.05.2006",
          "14:00:00",          "00:00:00:07", "12.05.2006",          "14:00:07",   "00:00:01:05", Utf8_To_1251("АК123"),
          "4567890",           "7",           Utf8_To_1251("ИК045"), "84951234567"};
    });
  }
};

// Gets the expected lines from the line builder without going through a view, so a test can tell a
// fault of the view from one of the text. The string_view is copied into a string, since it need
// not outlive the callback.
std::vector<std::string> Lines_Of(const Rows_Table& table) {
  std::vector<std::string> lines;
  test_files::Cells_Rows rows = table.Source();
  Report_Build_Lines(Snapshot(), rows, [&](std::string_view l) { lines.emplace_back(l); });
  return lines;
}

// Fills the form from the same snapshot and an equal table as Lines_Of, which is what makes the
// two results comparable.
void Build(const Rows_Table& table, TForm_Print& form) {
  test_files::Cells_Rows rows = table.Source();
  Report_Build(Snapshot(), rows, form);
}

// Copies the lines as the view stores them, in Windows-1251 bytes, so they compare directly with
// Lines_Of and are not touched by later edits.
std::vector<std::string> View_Lines(const Report_View& view) {
  std::vector<std::string> lines;
  for (int i = 0; i < view.Line_Count(); ++i) lines.emplace_back(view.Text_Lines().Line(i));
  return lines;
}

// Q makes the text that goes into Qt, B the bytes expected back. "Жx1" is three QChars in the one
// and three bytes in the other, so columns count the same in both, while its UTF-8 literal has
// four bytes.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
std::string B(const char* utf8) { return Utf8_To_1251(utf8); }

// A key as the keyboard sends it, with the text it types (any layout).
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
  // sendEvent delivers at once and does not take ownership, so the events can live on the stack
  // and the edit is done when Key returns.
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(w, &release);
}

// Sends one event per QChar with an unknown key code, so only the event's text can tell the view
// what was typed. A character outside the basic plane would be split into two halves; such a text
// has to go through Key whole.
void Type(QWidget* w, const QString& text) {
  for (QChar c : text) Key(w, Qt::Key_unknown, Qt::NoModifier, QString(c));
}

struct View_Fixture : testing::Test {
  // Owner is declared before Form, so Form is destroyed first, while the widget it was given still
  // exists.
  QWidget Owner;
  TForm_Print Form{&Owner};
  Report_View* View = Form.RE_Print;
  Rows_Table Table{3};
  std::vector<std::string> Fresh;  // the lines of the fresh report
  // Collects the messages of the form's error box, so that a failure can be checked by a test
  // instead of waiting for someone to close a box.
  std::vector<QString> Errors;
  QTemporaryDir Dir;
  View_Fixture() {
    Form.Error_Box = [this](const QString& m) { Errors.push_back(m); };
    Build(Table, Form);
    Fresh = Lines_Of(Table);
    View->setFocus();
  }
  // The saved file, split back into lines at CR LF.
  std::vector<std::string> Saved() {
    // Each call writes the same name again, so only the latest save can be read back. The
    // directory goes away with the fixture.
    const QString path = Dir.filePath("r.txt");
    EXPECT_TRUE(Form.Save_Text(path));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    std::vector<std::string> lines;
    // The last line ends in CR LF too; without chopped(2) the split would yield one piece too
    // many. Splitting at CR leaves the LF at the head of every piece but the first: "a\r\nb\r\n"
    // becomes "a" and "\nb", and the check below proves the LF is there before it is cut off. An
    // empty line arrives as "\n" and ends as "".
    for (const QByteArray& l : bytes.chopped(2).split('\r')) {
      std::string s(l.constData(), size_t(l.size()));
      if (!lines.empty()) {
        EXPECT_EQ(s.front(), '\n');
        s.erase(0, 1);
      }
      lines.push_back(s);
    }
    return lines;
  }
};

using Report_View_Test = View_Fixture;

TEST_F(Report_View_Test, Fresh_Report_Equals_The_Built_Lines_And_Starts_At_The_Top) {
  EXPECT_EQ(View_Lines(*View), Fresh);
  EXPECT_EQ(View->Caret(), (Text_Pos{0, 0}));
  EXPECT_FALSE(View->Has_Selection());
  EXPECT_EQ(View->verticalScrollBar()->value(), 0);
  EXPECT_EQ(View->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(Saved(), Fresh);
}

// Edits by keys, mouse-free, each saved and compared with the expected lines.
struct Edit_Case {
  // Also becomes the test's name, so it must be unique among the cases and made of letters, digits
  // and underscores.
  const char* Name;
  std::function<void(Report_View*)> Act;
  // Makes the same change on a plain list of lines that starts as a copy of the fresh report,
  // independently of the view's own editing code.
  std::function<void(std::vector<std::string>&)> Expect;
};

const Edit_Case Edit_Cases[] = {
    {"typing_into_a_line",
     [](Report_View* v) {
       v->Set_Caret({13, 3});
       Type(v, Q("Жx1"));
     },
     [](std::vector<std::string>& l) { l[13].insert(3, B("Жx1")); }},
    {"enter_in_the_middle_of_a_line",
     [](Report_View* v) {
       v->Set_Caret({0, 5});
       // The key carries the text "\r" as a real keyboard does. The expected lines have no CR in
       // them, so the key must split the line and its text must not be inserted as well.
       Key(v, Qt::Key_Return, Qt::NoModifier, "\r");
     },
     [](std::vector<std::string>& l) {
       // The tail is copied before the resize cuts it off.
       const std::string rest = l[0].substr(5);
       l[0].resize(5);
       l.insert(l.begin() + 1, rest);
     }},
    {"backspace_at_the_start_of_a_line_joins",
     [](Report_View* v) {
       v->Set_Caret({2, 0});
       Key(v, Qt::Key_Backspace);
     },
     [](std::vector<std::string>& l) {
       l[1] += l[2];
       l.erase(l.begin() + 2);
     }},
    {"delete_at_the_end_of_a_line_joins",
     [](Report_View* v) {
       v->Set_Caret({0, 0});
       Key(v, Qt::Key_End);
       Key(v, Qt::Key_Delete);
     },
     [](std::vector<std::string>& l) {
       l[0] += l[1];
       l.erase(l.begin() + 1);
     }},
    {"paste_of_three_lines",
     [](Report_View* v) {
       QApplication::clipboard()->setText(Q("один\r\nдва\nтри"));
       v->Set_Caret({2, 4});
       Key(v, Qt::Key_V, Qt::ControlModifier);
     },
     [](std::vector<std::string>& l) {
       const std::string head = l[2].substr(0, 4), tail = l[2].substr(4);
       l[2] = head + B("один");
       l.insert(l.begin() + 3, {B("два"), B("три") + tail});
     }},
    {"selection_typed_over_across_lines",
     [](Report_View* v) {
       v->Set_Caret({11, 2});
       Key(v, Qt::Key_Down, Qt::ShiftModifier);
       Key(v, Qt::Key_Down, Qt::ShiftModifier);
       Type(v, "Z");
     },
     [](std::vector<std::string>& l) {
       l[11] = l[11].substr(0, 2) + "Z" + l[13].substr(2);
       l.erase(l.begin() + 12, l.begin() + 14);
     }},
    {"cyrillic_from_an_input_method",
     [](Report_View* v) {
       v->Set_Caret({14, 0});
       // An input method commits its text without a key press, so this goes past the key handler.
       // All three letters have a Windows-1251 byte.
       QInputMethodEvent e;
       e.setCommitString(Q("ёЁ№"));
       QApplication::sendEvent(v, &e);
     },
     [](std::vector<std::string>& l) { l[14].insert(0, B("ёЁ№")); }},
    {"undo_brings_back_the_exact_text",
     [](Report_View* v) {
       v->Set_Caret({13, 10});
       Type(v, "abc");
       Key(v, Qt::Key_Return);
       Key(v, Qt::Key_Backspace);
       Key(v, Qt::Key_Backspace);
       Key(v, Qt::Key_A, Qt::ControlModifier);
       Key(v, Qt::Key_Delete);
       // The edits are the typed "abc", Enter, two Backspaces and the Delete of everything. Five
       // undos are enough only if "abc" is one step; with a step for each letter there would be
       // seven, and "ab" would remain. Selecting all is no edit and must not use up a step.
       for (int i = 0; i < 5; ++i) Key(v, Qt::Key_Z, Qt::ControlModifier);
     },
     [](std::vector<std::string>&) {}},
    {"redo_after_undo",
     [](Report_View* v) {
       v->Set_Caret({13, 0});
       Type(v, "ab");
       Key(v, Qt::Key_Z, Qt::ControlModifier);
       Key(v, Qt::Key_Y, Qt::ControlModifier);
     },
     [](std::vector<std::string>& l) { l[13].insert(0, "ab"); }},
};

// Each case gets a fixture of its own, so no edit, undo step or error message passes from one case
// to the next.
class Report_Edit : public View_Fixture, public testing::WithParamInterface<Edit_Case> {};

TEST_P(Report_Edit, Saves_The_Edited_Text) {
  GetParam().Act(View);
  // One expected list is held against both the view and the saved file, so a correct screen with a
  // wrong file still fails.
  std::vector<std::string> expected = Fresh;
  GetParam().Expect(expected);
  EXPECT_EQ(View_Lines(*View), expected);
  EXPECT_EQ(Saved(), expected);
  EXPECT_TRUE(Errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Report_Edit, testing::ValuesIn(Edit_Cases),
                         [](const testing::TestParamInfo<Edit_Case>& i) { return std::string(i.param.Name); });

TEST_F(Report_View_Test, Typed_Characters_Without_A_Windows1251_Byte_Are_Refused) {
  QSignalSpy refused(View, &Report_View::Input_Refused);
  View->Set_Caret({13, 0});
  // The emoji is two QChars but comes in one event, so it counts as one refusal.
  const char* refused_texts[] = {"中", "ĉ", "😀"};
  for (const char* t : refused_texts) Key(View, Qt::Key_unknown, Qt::NoModifier, Q(t));
  QApplication::clipboard()->setText(Q("ok\nи 中"));
  Key(View, Qt::Key_V, Qt::ControlModifier);
  // Three keys and one paste make four. The paste is refused whole and signals once: its "ok" and
  // "и" have bytes, yet the text must still equal the fresh report below.
  EXPECT_EQ(refused.count(), 4);
  // A control character from a key (Ctrl with a letter) is no text: ignored, no beep.
  Key(View, Qt::Key_unknown, Qt::NoModifier, QString(QChar(1)));
  EXPECT_EQ(refused.count(), 4);
  EXPECT_EQ(View_Lines(*View), Fresh);
  Type(View, Q("€Ё"));  // both have a byte
  EXPECT_EQ(refused.count(), 4);
  // Windows-1251 has the euro sign at 0x88 and Ё at 0xA8, one byte each, so two columns hold both.
  EXPECT_EQ(View->Text_Lines().Line(13).substr(0, 2), "\x88\xA8");
}

TEST_F(Report_View_Test, Shift_End_And_Mouse_Drag_Select_Exactly_That_Text) {
  Form.show();
  View->Set_Caret({0, 4});
  Key(View, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_TRUE(Form.EditCopy1->isEnabled());
  Form.EditCopy1->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(Cp1251_To_Utf8(Fresh[0].substr(4))));

  // Drag from line 11, column 7 to line 13, column 12.
  QWidget* vp = View->viewport();
  // Turns a line and column into a viewport point: the column's left edge rounded to a pixel, and
  // half way down the line. With a character width of 7.5, column 7 lies at 52.5 and gives 53. The
  // scroll position is not taken into account, so it holds only while the view is at its top left.
  const auto at = [&](int line, int col) {
    return QPoint(int(col * View->Char_Width() + 0.5), line * View->Line_Height() + View->Line_Height() / 2);
  };
  QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, at(11, 7));
  // A move has no button of its own, but the left one must be among those held down, or it would
  // be no drag.
  QMouseEvent move(QEvent::MouseMove, at(13, 12), vp->mapToGlobal(at(13, 12)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(vp, &move);
  QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at(13, 12));
  EXPECT_EQ(View->Anchor(), (Text_Pos{11, 7}));
  EXPECT_EQ(View->Caret(), (Text_Pos{13, 12}));
  Key(View, Qt::Key_C, Qt::ControlModifier);
  const std::string expected = Fresh[11].substr(7) + "\n" + Fresh[12] + "\n" + Fresh[13].substr(0, 12);
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(Cp1251_To_Utf8(expected)));

  // A double click selects the word under the pointer.
  QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, at(0, 2));
  EXPECT_EQ(View->Selected_Text(), Q("Тарификация"));
}

// Keys are pressed in order from (0, 0). Equal Caret and Anchor mean that nothing is selected.
struct Move_Case {
  const char* Name;
  std::vector<std::pair<int, Qt::KeyboardModifiers>> Keys;
  Text_Pos Caret;
  Text_Pos Anchor;
};

TEST_F(Report_View_Test, Keys_Move_The_Caret_As_In_A_Plain_Editor) {
  Rows_Table big{1000};
  Build(big, Form);
  const int last = View->Line_Count() - 1;
  // Whole lines only: the division drops a line cut off by the lower edge.
  const int page = View->viewport()->height() / View->Line_Height();
  ASSERT_GT(page, 5);
  const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
  const Move_Case cases[] = {
      {"ctrl_end", {{Qt::Key_End, ctrl}}, {last, 110}, {last, 110}},
      {"ctrl_shift_end", {{Qt::Key_End, ctrl | shift}}, {last, 110}, {0, 0}},
      {"end_then_home", {{Qt::Key_End, none}, {Qt::Key_Home, none}}, {0, 0}, {0, 0}},
      {"right_past_a_line_end", {{Qt::Key_End, none}, {Qt::Key_Right, none}}, {1, 0}, {1, 0}},
      {"left_from_a_line_start",
       {{Qt::Key_Down, none}, {Qt::Key_Left, none}},
       {0, int(Fresh[0].size())},
       {0, int(Fresh[0].size())}},
      // through the empty line 3 and back to the column of the start
      {"down_keeps_the_column",
       {{Qt::Key_End, none},
        {Qt::Key_Down, none},
        {Qt::Key_Down, none},
        {Qt::Key_Down, none},
        {Qt::Key_Down, none},
        {Qt::Key_Down, none}},
       {5, int(Fresh[0].size())},
       {5, int(Fresh[0].size())}},
      {"page_down_twice", {{Qt::Key_PageDown, none}, {Qt::Key_PageDown, shift}}, {2 * page, 0}, {page, 0}},
      {"page_up_at_the_top", {{Qt::Key_PageUp, none}}, {0, 0}, {0, 0}},
      {"ctrl_right_by_words", {{Qt::Key_Right, ctrl}}, {0, 12}, {0, 12}},
  };
  for (const Move_Case& c : cases) {
    View->Set_Caret({0, 0});
    for (const auto& [key, mods] : c.Keys) Key(View, key, mods);
    EXPECT_EQ(View->Caret(), c.Caret) << c.Name;
    EXPECT_EQ(View->Anchor(), c.Anchor) << c.Name;
    // The caret is on the screen.
    const int top = View->verticalScrollBar()->value();
    EXPECT_GE(View->Caret().Line, top) << c.Name;
    // Line top + page is the first one not wholly shown, hence the strict comparison.
    EXPECT_LT(View->Caret().Line, top + page) << c.Name;
  }
}

TEST_F(Report_View_Test, Select_All_Of_A_Million_Rows_Copies_The_Whole_Report) {
  Rows_Table big{1000000};
  Build(big, Form);
  ASSERT_EQ(View->Line_Count(), 13 + 1000000);
  int64_t length = 0;
  test_files::Cells_Rows rows = big.Source();
  // Adds up the lengths as the lines pass, without storing a million strings. Each line counts one
  // more for its line feed: lines of 3 and 2 characters give 4 + 3, less the last feed 6. A byte
  // of Windows-1251 becomes one QChar, so the sum equals the copied size.
  Report_Build_Lines(Snapshot(), rows, [&](std::string_view l) { length += int64_t(l.size()) + 1; });
  --length;  // no line feed after the last line
  Form.EditSelectAll1->trigger();
  Form.EditCopy1->trigger();
  const QString copied = QApplication::clipboard()->text();
  EXPECT_EQ(copied.size(), length);
  EXPECT_TRUE(copied.endsWith(View->Line_Text(View->Line_Count() - 1)));
  EXPECT_TRUE(copied.startsWith(View->Line_Text(0) + u'\n'));
  EXPECT_EQ(copied.count(u'\n'), View->Line_Count() - 1);
  // The text runs to some hundred million characters; clearing it keeps it from staying in memory
  // for the tests that follow.
  QApplication::clipboard()->clear();
}

TEST_F(Report_View_Test, The_Next_Report_Discards_The_Edits_And_Their_Undo) {
  View->Set_Caret({13, 0});
  Type(View, "edited");
  Key(View, Qt::Key_Return);
  Build(Table, Form);
  EXPECT_EQ(View_Lines(*View), Fresh);
  EXPECT_EQ(View->Caret(), (Text_Pos{0, 0}));
  // The undo steps belong to the replaced text, so after a new build Ctrl+Z must have nothing to
  // take back.
  Key(View, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(View_Lines(*View), Fresh);
}

TEST_F(Report_View_Test, Empty_Text_Has_Nothing_To_Select_Or_Save) {
  // No line is added between Clear and Built, so the view ends up with an empty text.
  View->Clear();
  View->Built();
  EXPECT_TRUE(View->Is_Empty());
  EXPECT_FALSE(Form.EditSelectAll1->isEnabled());
  const QString path = Dir.filePath("empty.txt");
  EXPECT_TRUE(Form.Save_Text(path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // An empty text saves successfully as zero bytes, without the CR LF that closes the last line of
  // other reports.
  EXPECT_EQ(f.readAll(), QByteArray());
  // The action must follow every edit, not just a build: one letter enables it and removing that
  // letter disables it again.
  Type(View, "x");
  EXPECT_TRUE(Form.EditSelectAll1->isEnabled());
  Key(View, Qt::Key_Backspace);
  EXPECT_TRUE(View->Is_Empty());
  EXPECT_FALSE(Form.EditSelectAll1->isEnabled());
}

TEST_F(Report_View_Test, Scroll_Bars_Show_Only_While_The_Text_Needs_Them) {
  // Sixteen lines of at most 110 characters fit the window.
  EXPECT_EQ(View->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(View->horizontalScrollBar()->maximum(), 0);
  // A line wider than the window brings the horizontal bar; taking it back removes it.
  View->Set_Caret({13, 0});
  // Goes in as a single edit, so the one Ctrl+Z below removes all 200 characters.
  ASSERT_TRUE(View->Insert_Text(QString(200, u'x')));
  EXPECT_GT(View->horizontalScrollBar()->maximum(), 0);
  EXPECT_GT(View->horizontalScrollBar()->value(), 0);  // the caret stays in sight
  Key(View, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(View->horizontalScrollBar()->maximum(), 0);
  // More lines than fit bring the vertical bar.
  Rows_Table big{200};
  Build(big, Form);
  const int page = View->viewport()->height() / View->Line_Height();
  // At its maximum the bar shows the last line at the bottom of the window: 213 lines with a page
  // of 40 would give 173.
  EXPECT_EQ(View->verticalScrollBar()->maximum(), View->Line_Count() - page);
  EXPECT_EQ(View->verticalScrollBar()->pageStep(), page);
  // The wheel scrolls by lines.
  const QPoint at(20, 20);
  // An angle of -120 is one notch of the wheel towards the user. The new report starts at the top,
  // so the bar's value afterwards is the distance scrolled.
  QWheelEvent wheel(at, View->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(View->viewport(), &wheel);
  EXPECT_EQ(View->verticalScrollBar()->value(), QApplication::wheelScrollLines());
}

}  // namespace
}  // namespace report_view_test
