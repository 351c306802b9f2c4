// The report view's input: the keys (caret moves, selection, editing, the clipboard),
// the mouse (click, drag, double-click on a word) and the input method.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "windows/report/report_view.h"

namespace {

// A character class for words: letters and digits (Latin, Cyrillic), blanks, others.
int Char_Class(unsigned char b) {
  // Only the space is class 0; a tab falls into class 2 and is not skipped as a blank.
  if (b == ' ') return 0;
  // The bytes are Windows-1251: from 0xC0 up stand the Russian letters А to я, while Ё (0xA8) and
  // ё (0xB8) lie apart. The parameter must stay unsigned, since a signed char would never reach
  // 0xC0.
  if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_' || b >= 0xC0 ||
      b == 0xA8 || b == 0xB8)
    return 1;
  return 2;
}

}  // namespace

// Skips the blanks before the caret, then one run of a single class. In "ab  cd" from column 4 the
// blanks bring c to 2 and the letters to 0. At column 0 it goes to the end of the line before, or
// stays put at the start of the text.
Text_Pos Report_View::Word_Left(Text_Pos p) const {
  if (p.Column == 0) return p.Line > 0 ? Text_Pos{p.Line - 1, Lines.Length(p.Line - 1)} : p;
  const std::string_view l = Lines.Line(p.Line);
  int c = p.Column;
  while (c > 0 && l[size_t(c - 1)] == ' ') --c;
  if (c > 0) {
    const int k = Char_Class(l[size_t(c - 1)]);
    while (c > 0 && Char_Class(l[size_t(c - 1)]) == k) --c;
  }
  return {p.Line, c};
}

// Takes the run first and the blanks after it, the reverse of Word_Left, so it lands on the start
// of the next word: in "ab  cd" from column 0, c goes to 2 and then to 4.
Text_Pos Report_View::Word_Right(Text_Pos p) const {
  const std::string_view l = Lines.Line(p.Line);
  const int n = int(l.size());
  // This also keeps the index below in range, on an empty line too.
  if (p.Column >= n) return p.Line + 1 < Lines.Count() ? Text_Pos{p.Line + 1, 0} : p;
  int c = p.Column;
  const int k = Char_Class(l[size_t(c)]);
  while (c < n && Char_Class(l[size_t(c)]) == k) ++c;
  while (c < n && l[size_t(c)] == ' ') ++c;
  return {p.Line, c};
}

void Report_View::Select_Word(Text_Pos p) {
  const std::string_view l = Lines.Line(p.Line);
  const int n = int(l.size());
  if (n == 0) return Set_Caret(p);
  // A position past the last character takes that character: in "ab cd" column 5 gives at = 4, and
  // the loops widen it to columns 3 to 5.
  const int at = std::min(p.Column, n - 1);
  const int k = Char_Class(l[size_t(at)]);
  int a = at, b = at;
  while (a > 0 && Char_Class(l[size_t(a - 1)]) == k) --a;
  while (b < n && Char_Class(l[size_t(b)]) == k) ++b;
  // The first call drops the anchor at the word's start, the second extends from it, so the caret
  // ends on the right.
  Set_Caret({p.Line, a});
  Set_Caret({p.Line, b}, true);
}

// Above the complexity limit on purpose: one flat table of keys.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void Report_View::keyPressEvent(QKeyEvent* e) {
  if (e == QKeySequence::SelectAll) return Select_All();
  if (e == QKeySequence::Copy) return Copy();
  if (e == QKeySequence::Cut) return Cut();
  if (e == QKeySequence::Paste) return Paste();
  if (e == QKeySequence::Undo) return Undo();
  if (e == QKeySequence::Redo) return Redo();

  const bool shift = e->modifiers() & Qt::ShiftModifier;
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  const Text_Pos c = Caret_Pos;
  // A negative Wanted_Column means none is kept. If it is 40 and the caret stands at column 10 of
  // a short line, the next vertical move aims for 40 again.
  const int column = Wanted_Column >= 0 ? Wanted_Column : c.Column;
  // The line is passed unchecked: Up on the first line asks for line -1, so Move has to cope with
  // positions outside the text.
  const auto vertical = [&](int line) {
    Wanted_Column = column;
    Move({line, column}, shift, true);
  };
  switch (e->key()) {
    case Qt::Key_Left:
      // A plain arrow with a selection goes to the selection's near end instead of one step from
      // the caret.
      if (!shift && Has_Selection() && !ctrl) return Move(std::min(c, Anchor_Pos), false);
      if (ctrl) return Move(Word_Left(c), shift);
      return Move(c.Column > 0 ? Text_Pos{c.Line, c.Column - 1}
                  : c.Line > 0 ? Text_Pos{c.Line - 1, Lines.Length(c.Line - 1)}
                               : c,
                  shift);
    case Qt::Key_Right:
      if (!shift && Has_Selection() && !ctrl) return Move(std::max(c, Anchor_Pos), false);
      if (ctrl) return Move(Word_Right(c), shift);
      return Move(c.Column < Lines.Length(c.Line) ? Text_Pos{c.Line, c.Column + 1}
                  : c.Line + 1 < Lines.Count()    ? Text_Pos{c.Line + 1, 0}
                                                  : c,
                  shift);
    case Qt::Key_Up:
      if (ctrl) return verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
      return vertical(c.Line - 1);
    case Qt::Key_Down:
      if (ctrl) return verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      return vertical(c.Line + 1);
    case Qt::Key_PageUp:
      // The view scrolls by as many lines as the caret then moves, so away from the text's ends
      // the caret keeps its row on the screen.
      verticalScrollBar()->setValue(verticalScrollBar()->value() - Page_Lines());
      return vertical(c.Line - Page_Lines());
    case Qt::Key_PageDown:
      verticalScrollBar()->setValue(verticalScrollBar()->value() + Page_Lines());
      return vertical(c.Line + Page_Lines());
    case Qt::Key_Home:
      return Move(ctrl ? Text_Pos{} : Text_Pos{c.Line, 0}, shift);
    case Qt::Key_End:
      return Move(ctrl ? Lines.End() : Text_Pos{c.Line, Lines.Length(c.Line)}, shift);
    case Qt::Key_Backspace:
      // The anchor may lie before or after the caret, so Delete_Range gets its ends in either
      // order.
      if (Has_Selection()) return Delete_Range(Anchor_Pos, c);
      if (ctrl) return Delete_Range(Word_Left(c), c);
      if (c.Column > 0) return Delete_Range({c.Line, c.Column - 1}, c);
      // The range from the end of the line above to column 0 holds just the line break, so
      // deleting it joins the two lines.
      if (c.Line > 0) return Delete_Range({c.Line - 1, Lines.Length(c.Line - 1)}, c);
      return;
    case Qt::Key_Delete:
      if (Has_Selection()) return Delete_Range(Anchor_Pos, c);
      if (ctrl) return Delete_Range(c, Word_Right(c));
      if (c.Column < Lines.Length(c.Line)) return Delete_Range(c, {c.Line, c.Column + 1});
      if (c.Line + 1 < Lines.Count()) return Delete_Range(c, {c.Line + 1, 0});
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter needs its own case: its text is a carriage return, which the control character test
      // below would refuse.
      Insert_Text(QStringLiteral("\n"));
      return;
    default:
      break;
  }
  const QString text = e->text();
  if (!text.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
      std::none_of(text.begin(), text.end(), [](QChar ch) { return ch.category() == QChar::Other_Control; })) {
    Insert_Text(text, true);
    return;
  }
  // Keys with no use here, such as Escape, go on to the parent widget.
  e->ignore();
}

void Report_View::inputMethodEvent(QInputMethodEvent* event) {
  // Text still being composed is not inserted, only what the input method commits.
  if (!event->commitString().isEmpty()) Insert_Text(event->commitString(), true);
  event->accept();
}

QVariant Report_View::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
      return Caret_Rect().translated(viewport()->pos());
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return Caret_Pos.Column;
    case Qt::ImAnchorPosition:
      // The surrounding text given out is the caret's line alone, so an anchor on another line has
      // no column in it; the caret's own is given, which reads as no selection.
      return Anchor_Pos.Line == Caret_Pos.Line ? Anchor_Pos.Column : Caret_Pos.Column;
    case Qt::ImSurroundingText:
      return Line_Text(Caret_Pos.Line);
    case Qt::ImCurrentSelection:
      return Anchor_Pos.Line == Caret_Pos.Line ? Selected_Text() : QString();
    case Qt::ImHints:
      return int(Qt::ImhMultiLine);
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// ---------------------------------------------------------------- mouse

void Report_View::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  Wanted_Column = -1;
  Set_Caret(Position_At(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
  Dragging = true;
}

void Report_View::Drag_To(const QPoint& p) {
  Drag_Point = p;
  Set_Caret(Position_At(p), true);
  Ensure_Caret_Visible();
  // A mouse held still outside the viewport sends no moves, so a 50 ms timer takes over there. It
  // is not restarted while active, or steady moves would keep putting off its next tick.
  if (viewport()->rect().contains(p))
    Auto_Scroll.stop();
  else if (!Auto_Scroll.isActive())
    Auto_Scroll.start(50, this);
}

void Report_View::mouseMoveEvent(QMouseEvent* event) {
  if (Dragging && (event->buttons() & Qt::LeftButton)) Drag_To(event->position().toPoint());
}

void Report_View::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    Dragging = false;
    Auto_Scroll.stop();
  }
}

void Report_View::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Dragging stays false here, as the first click's release cleared it, so small moves before the
  // second release do not spoil the word selection.
  Select_Word(Position_At(event->position().toPoint()));
}
