#pragma once
// The call table's find bar, P_Find, along the bottom of the table panel while it is
// open: "Найти:", the text to look for (E_Find) and L_Find_State, which says
// "Не найдено" when no row holds the text. It only asks (Find_Wanted) and shows the
// answer (Show_Found); the table panel looks. Typing looks from the current row on,
// Enter for the next row, Shift+Enter for the one before; Escape closes the bar.
#include <QFrame>

class QLabel;
class QLineEdit;
class QToolButton;

class Find_Bar : public QFrame {
  Q_OBJECT
 public:
  static constexpr int Bar_Height = 24;

  explicit Find_Bar(QWidget* parent);

  // Shown, with the focus in the text, all of it selected.
  void Open();
  QString Text() const;
  // found: the state cleared; otherwise "Не найдено".
  void Show_Found(bool found);

 signals:
  // Look for text forward or backward, from the current row itself (while typing) or
  // from the row after or before it.
  void Find_Wanted(const QString& text, bool forward, bool include_current);
  // Escape or the close button hid the bar.
  void Closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* L_Find = nullptr;
  QLineEdit* E_Find = nullptr;
  QLabel* L_Find_State = nullptr;
  QToolButton* SB_Find_Close = nullptr;

  void Close();
  void Text_Edited(const QString& text);
};
