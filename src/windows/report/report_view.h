#pragma once
// The report view: shows the report's lines (Report_Store) in a fixed-pitch font
// and lets the operator select, copy and lightly edit them. Only the lines on the
// screen are drawn; with fixed pitch a column is x / character width, so hit tests
// and horizontal scrolling are arithmetic. No wrap: one report line, one screen line.
//
// Keys and mouse as in a plain text editor: arrows, Home/End, Ctrl+Home/End,
// PgUp/PgDn (Shift selects), Ctrl+Left/Right by words, click, drag, double-click
// for a word, the wheel; typing, Backspace, Delete, Enter, Ctrl+V, Ctrl+X, Ctrl+Z,
// Ctrl+Y, Ctrl+A, Ctrl+C. Every character must have a Windows-1251 byte, since that
// is what the report is saved in: text with any other character is refused with a beep.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <string_view>

#include "windows/report/report_store.h"

class Report_View : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit Report_View(QWidget* parent = nullptr);

  // Building: Clear, Append_Line for every line (Windows-1251 bytes), then Built,
  // which puts the caret and the view at the top. Or the lines built elsewhere take
  // the place of the text at once (Replace_Lines), then Built.
  void Clear();
  void Reserve(size_t bytes, size_t lines) { Lines.Reserve(bytes, lines); }
  void Append_Line(std::string_view bytes) { Lines.Append(bytes); }
  void Replace_Lines(Report_Store&& lines) noexcept;
  void Built();

  const Report_Store& Text_Lines() const { return Lines; }
  int Line_Count() const { return Lines.Count(); }
  QString Line_Text(int index) const;
  bool Is_Empty() const { return Lines.Empty(); }
  // The whole text, lines joined by '\n' (as a plain text editor gives it).
  QString toPlainText() const;

  Text_Pos Caret() const { return Caret_Pos; }
  Text_Pos Anchor() const { return Anchor_Pos; }
  // Moves the caret; with keep_anchor the selection stretches from the anchor.
  void Set_Caret(Text_Pos pos, bool keep_anchor = false);
  bool Has_Selection() const { return Caret_Pos != Anchor_Pos; }
  QString Selected_Text() const;

  void Select_All();
  void Copy();
  void Cut();
  void Paste();
  void Undo();
  void Redo();
  // Puts text at the caret in place of the selection ("\n", "\r\n" or "\r" break
  // lines, a tab becomes blanks up to the next multiple of 8). Refused with a beep,
  // changing nothing, when a character has no Windows-1251 byte or is a control
  // character. `typing` joins a run of typed characters into one undo step.
  bool Insert_Text(const QString& text, bool typing = false);

  // The character cell: width (fractional) and line height, in pixels.
  qreal Char_Width() const { return Cell_Width; }
  int Line_Height() const { return Cell_Height; }
  // The position under a point of the viewport.
  Text_Pos Position_At(const QPoint& viewport_pos) const;
  // The rectangle of the caret in viewport coordinates.
  QRect Caret_Rect() const;

 signals:
  void Copy_Available(bool yes);
  void Text_Changed();
  // A text with a character that the report cannot hold was refused.
  void Input_Refused();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void Measure();
  void Update_Scroll_Bars();
  void Ensure_Caret_Visible();
  void Edited(Text_Pos caret);
  void Delete_Range(Text_Pos a, Text_Pos b);
  void Place(Text_Pos pos, bool keep_anchor);
  void Move(Text_Pos pos, bool select, bool keep_column = false);
  void Restart_Blink();
  int Page_Lines() const;
  Text_Pos Word_Left(Text_Pos p) const;
  Text_Pos Word_Right(Text_Pos p) const;
  void Select_Word(Text_Pos p);
  void Drag_To(const QPoint& viewport_pos);

  Report_Store Lines;
  Text_Pos Caret_Pos, Anchor_Pos;
  int Wanted_Column = -1;  // the column Up/Down keep to, -1 for the caret's own
  qreal Cell_Width = 7;
  int Cell_Height = 13;
  int Cell_Ascent = 10;
  bool Caret_On = true;
  bool Dragging = false;
  bool Had_Selection = false;
  QPoint Drag_Point;
  QBasicTimer Blink;
  QBasicTimer Auto_Scroll;
};
