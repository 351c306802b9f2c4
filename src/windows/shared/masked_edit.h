#pragma once
// A masked edit: fixed positions that the operator types over, "." shown for every
// empty position, fixed separators, optional upper-casing, and required positions
// that are checked when the focus leaves the edit or Enter is pressed.
//
// Masks are given in the notation of the window's layout, "pattern;1;." where in the
// pattern "a" is an optional letter or digit, "9" an optional digit, "0" a required
// digit, ">" upper-cases what follows and "!" only concerns trimming (ignored here);
// other characters are fixed separators. The edit text that the filter and the
// report read is Edit_Text(): every position, the separators, "." where empty.
//
// A refused leave leaves the rest of the window untouched: a click on another
// control that would take the focus is swallowed whole (a check box does not
// toggle, a list does not open), while a click on a control that never takes the
// focus (a speed button, the menu) acts as usual. Escape brings back the text the
// edit had when it received the focus, however often a leave was refused since.
//
// A click into an edit whose positions are all empty puts the text cursor on its
// first position, wherever the click lands, so that what is typed starts there; in
// an edit with something typed the cursor goes where the click lands.
#include <QLineEdit>
#include <QString>

class Masked_Edit : public QLineEdit {
  Q_OBJECT
 public:
  // mask: the layout's mask, e.g. ">aa;1;." or "!90:00:00;1;.".
  explicit Masked_Edit(const QString& mask, QWidget* parent = nullptr);
  ~Masked_Edit() override;

  // The layout's mask in Qt's input-mask notation (letters differ: there "9" is a
  // required digit, "0" an optional one, "n" an optional letter or digit).
  static QString Qt_Mask(const QString& mask);

  // What the edit shows: all positions, "." for the empty ones.
  QString Edit_Text() const { return displayText(); }
  // Sets the shown text position by position ("." leaves a position empty).
  void Set_Edit_Text(const QString& text);

  // The message shown (as a tooltip under the edit) when a required position is empty.
  static QString Invalid_Message();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString Entry_Text;            // the text when the edit received the focus
  QString Empty_Text;            // the text with every position empty
  bool Entered = false;          // it has the focus, or a refused leave brings it back
  bool Refocus_Pending = false;  // a leave was refused; the focus is coming back
  bool Swallowing = false;       // the rest of a swallowed click goes nowhere
  bool Report_Pending = false;   // the message follows the swallowed click
  bool Filtering = false;        // watching the application's mouse events
  void Report_Invalid();
  void Watch_Mouse(bool on);
  // True when a press or wheel turn at pos of this window would give the focus to
  // another control (Qt's own rule for click and wheel focus).
  bool Takes_Focus_Away(QPoint pos, Qt::FocusPolicy policy) const;
  bool Swallow(QObject* watched, QEvent* event);
  // Every position empty and nothing selected: the text cursor to the first position.
  void Cursor_To_Start_If_Empty();
};
