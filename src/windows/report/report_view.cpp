// The report view: draws the visible lines of the report and edits them lightly.
#include "windows/report/report_view.h"

#include "edge/code_page.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

// The caller provides room for one QChar per byte. The loop variable is unsigned so that bytes
// from 0x80 up do not turn negative.
void Decode_Into(QChar* out, std::string_view bytes) {
  for (unsigned char b : bytes) *out++ = QChar(Cp1251_Char(b));
}

QString Decode(std::string_view bytes) {
  QString s(qsizetype(bytes.size()), Qt::Uninitialized);
  Decode_Into(s.data(), bytes);
  return s;
}

}  // namespace

Report_View::Report_View(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Comes last, as it also sets the ranges of the scroll bars configured above.
  Measure();
}

// ---------------------------------------------------------------- the text

void Report_View::Clear() {
  // Neither repaints nor emits anything; Built does that once the new lines are in.
  Lines.Clear();
  Caret_Pos = Anchor_Pos = {};
}

void Report_View::Replace_Lines(Report_Store&& lines) noexcept {
  // The swap leaves the old text in the caller's store, which decides when its memory is freed.
  std::swap(Lines, lines);
  Caret_Pos = Anchor_Pos = {};
}

void Report_View::Built() {
  // Resets whatever referred to the previous text. The scroll ranges are set before the values, so
  // that the bars already fit the new line count. Copy_Available(false) goes out even if nothing
  // was selected before.
  Caret_Pos = Anchor_Pos = {};
  Wanted_Column = -1;
  Update_Scroll_Bars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
  Restart_Blink();
  Had_Selection = false;
  emit Copy_Available(false);
  emit Text_Changed();
}

QString Report_View::Line_Text(int index) const { return Decode(Lines.Line(index)); }

QString Report_View::toPlainText() const {
  // Size() counts one separator between lines, which is exactly what the loop writes, so the
  // uninitialized string ends up filled completely.
  QString all(qsizetype(Lines.Size()), Qt::Uninitialized);
  QChar* out = all.data();
  for (int i = 0; i < Lines.Count(); ++i) {
    if (i) *out++ = u'\n';
    const std::string_view l = Lines.Line(i);
    Decode_Into(out, l);
    out += l.size();
  }
  return all;
}

QString Report_View::Selected_Text() const {
  Text_Pos a = std::min(Caret_Pos, Anchor_Pos), b = std::max(Caret_Pos, Anchor_Pos);
  if (a == b) return {};
  if (a.Line == b.Line) return Decode(Lines.Line(a.Line).substr(size_t(a.Column), size_t(b.Column - a.Column)));
  // Counts whole lines, an upper bound that truncate cuts down at the end. From column 4 of a
  // 10-byte line to column 3 of the next, 8 bytes long, room is made for 20 characters and 6 + 1 +
  // 3 = 10 are written.
  qsizetype n = 0;
  for (int i = a.Line; i <= b.Line; ++i) n += Lines.Length(i) + 1;
  QString s(n, Qt::Uninitialized);
  QChar* out = s.data();
  for (int i = a.Line; i <= b.Line; ++i) {
    std::string_view l = Lines.Line(i);
    if (i == b.Line) l = l.substr(0, size_t(b.Column));
    if (i == a.Line) l = l.substr(size_t(a.Column));
    Decode_Into(out, l);
    out += l.size();
    if (i != b.Line) *out++ = u'\n';
  }
  s.truncate(out - s.constData());
  return s;
}

void Report_View::Set_Caret(Text_Pos pos, bool keep_anchor) {
  // A caret placed outright drops the column kept for vertical moves. The view is not scrolled
  // here; callers that need that use Ensure_Caret_Visible.
  Wanted_Column = -1;
  Place(pos, keep_anchor);
}

void Report_View::Place(Text_Pos pos, bool keep_anchor) {
  // Clamping lets callers pass positions beyond the text. The anchor is not clamped here, so after
  // a change of the text it must be set anew.
  Caret_Pos = Lines.Clamp(pos);
  if (!keep_anchor) Anchor_Pos = Caret_Pos;
  // The signal goes out only when a selection appears or vanishes, not each time it grows.
  if (Has_Selection() != Had_Selection) {
    Had_Selection = Has_Selection();
    emit Copy_Available(Had_Selection);
  }
  Restart_Blink();
  viewport()->update();
}

void Report_View::Move(Text_Pos pos, bool select, bool keep_column) {
  // With keep_column the wanted column outlives the move, so passing through a short line does not
  // lose it.
  if (!keep_column) Wanted_Column = -1;
  Place(pos, select);
  Ensure_Caret_Visible();
}

void Report_View::Select_All() {
  // The anchor is set directly, and Set_Caret with keep_anchor then stretches the selection to the
  // end and emits the signals.
  Anchor_Pos = {};
  Set_Caret(Lines.End(), true);
}

void Report_View::Copy() {
  if (Has_Selection()) QApplication::clipboard()->setText(Selected_Text());
}

void Report_View::Cut() {
  if (!Has_Selection()) return;
  // The copy has to come first, as the deletion collapses the selection it reads.
  Copy();
  Delete_Range(Anchor_Pos, Caret_Pos);
}

void Report_View::Paste() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (data && data->hasText()) Insert_Text(data->text());
}

void Report_View::Undo() {
  Text_Pos from, to;
  if (!Lines.Undo(from, to)) return;
  Update_Scroll_Bars();
  // The first call puts the anchor at the start of the restored range, the second stretches the
  // selection to its end. Both come after Lines.Undo, since they clamp to the text as it is now.
  Set_Caret(from);
  Set_Caret(to, true);
  Ensure_Caret_Visible();
  emit Text_Changed();
}

void Report_View::Redo() {
  Text_Pos to;
  if (!Lines.Redo(to)) return;
  // After a redo the caret stands behind the inserted text with nothing selected, as after the
  // original edit.
  Edited(to);
}

bool Report_View::Insert_Text(const QString& text, bool typing) {
  // The whole text is converted before the store is touched, so a refusal halfway leaves text,
  // selection and undo history as they were.
  std::string bytes;
  bytes.reserve(size_t(text.size()));
  // The text will start at the earlier end of the selection, whichever end the caret is on.
  int column = std::min(Caret_Pos, Anchor_Pos).Column;  // for tab stops
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'\r' || c == u'\n') {
      // Skips the '\n' of a "\r\n" pair, which would otherwise give two line breaks.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      bytes += '\n';
      column = 0;
    } else if (c == u'\t') {
      // Writes at least one blank: from column 5 three blanks lead to 8, and from column 8 eight
      // lead to 16.
      do {
        bytes += ' ';
      } while (++column % 8);
    } else if (c < 0x20 || c == 0x7F || Cp1251_Byte(c) < 0) {
      QApplication::beep();
      emit Input_Refused();
      return false;
    } else {
      bytes += char(Cp1251_Byte(c));
      ++column;
    }
  }
  // Empty text without a selection must not reach Edited, which would announce a change that did
  // not happen. With a selection it goes on and deletes it.
  if (bytes.empty() && !Has_Selection()) return true;
  Edited(Lines.Replace(Anchor_Pos, Caret_Pos, bytes, typing));
  return true;
}

void Report_View::Delete_Range(Text_Pos a, Text_Pos b) {
  if (a == b) return;
  Edited(Lines.Replace(a, b, {}));
}

// Common end of an edit. The scroll ranges are updated first, because a scroll bar limits its
// value to its range and could not yet follow the caret to a line just added.
void Report_View::Edited(Text_Pos caret) {
  Wanted_Column = -1;
  Update_Scroll_Bars();
  Set_Caret(caret);
  Ensure_Caret_Visible();
  emit Text_Changed();
}

// ---------------------------------------------------------------- geometry

void Report_View::Measure() {
  const QFontMetricsF m(font());
  // The advance of a long run, so that a column lands where a drawn run puts it.
  Cell_Width = std::max<qreal>(1, m.horizontalAdvance(QString(100, u'0')) / 100);
  Cell_Height = std::max(1, int(std::ceil(m.lineSpacing())));
  Cell_Ascent = int(std::ceil(m.ascent()));
  horizontalScrollBar()->setSingleStep(std::max(1, int(std::lround(Cell_Width))));
  Update_Scroll_Bars();
}

// Counts whole lines only: 100 pixels at a line height of 13 make 7. At least 1, even for a
// viewport lower than a line.
int Report_View::Page_Lines() const { return std::max(1, viewport()->height() / Cell_Height); }

void Report_View::Update_Scroll_Bars() {
  const int page = Page_Lines();
  verticalScrollBar()->setPageStep(page);
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setRange(0, std::max(0, Lines.Count() - page));
  // Room for the caret after the longest line.
  const int width = int(std::ceil((Lines.Max_Length() + 1) * Cell_Width));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
}

Text_Pos Report_View::Position_At(const QPoint& p) const {
  // Plain division rounds towards zero, which would put points just above the viewport on the top
  // line. With a height of 13, y = -1 to -13 gives one line up and -14 gives two.
  const int line = verticalScrollBar()->value() + (p.y() < 0 ? -1 - (-p.y() - 1) / Cell_Height : p.y() / Cell_Height);
  const double x = p.x() + horizontalScrollBar()->value();
  // Rounds to the nearest gap between characters: at a width of 7, x = 10 gives column 1 and x =
  // 11 column 2.
  return Lines.Clamp({line, int(std::lround(std::max(0.0, x) / Cell_Width))});
}

QRect Report_View::Caret_Rect() const {
  // Scrolled out of view, the caret gets a rectangle outside the viewport, even with negative
  // coordinates.
  const int x = int(std::lround(Caret_Pos.Column * Cell_Width)) - horizontalScrollBar()->value();
  const int y = (Caret_Pos.Line - verticalScrollBar()->value()) * Cell_Height;
  return QRect(x, y, 1, Cell_Height);
}

void Report_View::Ensure_Caret_Visible() {
  QScrollBar* v = verticalScrollBar();
  const int page = Page_Lines();
  // Vertically it scrolls just far enough to show the caret's line, at the top or bottom edge.
  if (Caret_Pos.Line < v->value())
    v->setValue(Caret_Pos.Line);
  else if (Caret_Pos.Line >= v->value() + page)
    v->setValue(Caret_Pos.Line - page + 1);
  QScrollBar* h = horizontalScrollBar();
  // Sideways it goes a quarter of the width further, so that typing on does not scroll at each
  // character. With w = 400, a cell of 7 and the caret at x = 1000, the value goes from 0 to 707
  // and the caret shows at 293.
  const int x = int(std::lround(Caret_Pos.Column * Cell_Width));
  const int w = viewport()->width();
  const int margin = int(std::ceil(Cell_Width));
  if (x < h->value())
    h->setValue(std::max(0, x - w / 4));
  else if (x + margin > h->value() + w)
    h->setValue(x + margin - w + w / 4);
}

void Report_View::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Update_Scroll_Bars();
}

// The distances are not used: paintEvent reads both bars itself, and the vertical one moves in
// lines, not pixels.
void Report_View::scrollContentsBy(int, int) { viewport()->update(); }

void Report_View::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // Cell sizes and scroll ranges all derive from the font, so they are taken again before the
    // repaint.
    Measure();
    viewport()->update();
  }
}

// ---------------------------------------------------------------- drawing

void Report_View::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  const QRect area = event->rect();
  const QPalette& pal = palette();
  p.fillRect(area, pal.base());
  p.setFont(font());

  const int top = verticalScrollBar()->value();
  const int left = horizontalScrollBar()->value();
  // Just the lines touching the area to repaint are visited, so a blinking caret redraws one line,
  // not the page.
  const int first = top + std::max(0, area.top()) / Cell_Height;
  const int last = std::min(Lines.Count() - 1, top + area.bottom() / Cell_Height);
  const int first_col = std::max(0, int(std::floor(left / Cell_Width)));
  const int last_col = int(std::ceil((left + viewport()->width()) / Cell_Width)) + 1;
  const Text_Pos sel_a = std::min(Caret_Pos, Anchor_Pos), sel_b = std::max(Caret_Pos, Anchor_Pos);
  const auto x_of = [&](int col) { return col * Cell_Width - left; };

  for (int line = first; line <= last; ++line) {
    const int y = (line - top) * Cell_Height;
    const std::string_view bytes = Lines.Line(line);
    const int length = int(bytes.size());
    // The selected columns of this line; the line break counts as one more.
    int s0 = 0, s1 = 0;
    if (sel_a != sel_b && line >= sel_a.Line && line <= sel_b.Line) {
      // The extra column makes a selected empty line show as one highlighted cell. On the last
      // line the selection stops at its own column, so one ending at column 0 marks nothing there.
      s0 = line == sel_a.Line ? sel_a.Column : 0;
      s1 = line == sel_b.Line ? sel_b.Column : length + 1;
    }
    // Draw in up to three runs: before, inside and after the selection.
    const int c0 = std::min(first_col, length), c1 = std::min(last_col, length);
    // For a 10-byte line fully in view with columns 3 to 7 selected, the cuts are 0, 3, 7, 10.
    // Without a selection the two middle cuts fall on c0, and the third run draws everything.
    const int cuts[4] = {c0, std::clamp(s0, c0, c1), std::clamp(s1, c0, c1), c1};
    if (s1 > s0) {
      // The highlight is cut to the visible columns but not to the line's length, since it may
      // cover the line break. If the selection lies out of view to the side, x1 is not beyond x0
      // and nothing is filled.
      const qreal x0 = x_of(std::max(s0, first_col)), x1 = x_of(std::min(s1, last_col));
      if (x1 > x0) p.fillRect(QRectF(x0, y, x1 - x0, Cell_Height), pal.highlight());
    }
    for (int r = 0; r < 3; ++r) {
      if (cuts[r + 1] <= cuts[r]) continue;
      p.setPen(r == 1 ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
      p.drawText(QPointF(x_of(cuts[r]), y + Cell_Ascent),
                 Decode(bytes.substr(size_t(cuts[r]), size_t(cuts[r + 1] - cuts[r]))));
    }
  }

  if (hasFocus() && Caret_On) {
    const QRect caret = Caret_Rect();
    if (caret.intersects(area)) p.fillRect(caret, pal.color(QPalette::Text));
  }
}

void Report_View::Restart_Blink() {
  // Each caret move starts with the caret visible, so it does not vanish while moving. The flash
  // time covers on and off, hence the half; a period of 0 or less means a steady caret.
  Caret_On = true;
  const int period = QApplication::cursorFlashTime() / 2;
  if (hasFocus() && period > 0)
    Blink.start(period, this);
  else
    Blink.stop();
}

void Report_View::timerEvent(QTimerEvent* event) {
  if (event->timerId() == Blink.timerId()) {
    Caret_On = !Caret_On;
    // Only the caret's own rectangle is repainted on a blink.
    viewport()->update(Caret_Rect());
  } else if (event->timerId() == Auto_Scroll.timerId()) {
    Drag_To(Drag_Point);
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}

void Report_View::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  Restart_Blink();
  viewport()->update();
}

void Report_View::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  // The caret needs no switching off here, as paintEvent draws it only with focus.
  Blink.stop();
  viewport()->update();
}

// ---------------------------------------------------------------- keys

bool Report_View::focusNextPrevChild(bool) { return false; }  // Tab stays here
