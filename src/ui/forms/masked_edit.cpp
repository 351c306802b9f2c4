/*
 * A masked line edit that keeps the keyboard focus until its required positions are filled. The
 * constructor turns the mask into Qt's syntax, and from then on Tab, Enter and a loss of focus are
 * judged by hasAcceptableInput(). Entry_Text holds the text shown when the edit was entered, which
 * Esc writes back through Set_Edit_Text. Refocusing links focusOutEvent to the next focusInEvent,
 * so that focus taken back after a refusal does not count as a new entry.
 */
#include "masked_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QToolTip>

Masked_Edit::Masked_Edit(const QString& mask, QWidget* parent) : QLineEdit(parent) {
  setInputMask(Qt_Mask(mask));
  Entry_Text = displayText();
}

// Qt swaps the meaning of 9 and 0, so "99:99;1;_" becomes "00:00;_". The second part of the mask
// is ignored.
QString Masked_Edit::Qt_Mask(const QString& mask) {
  const QStringList parts = mask.split(QLatin1Char(';'));
  const QString pattern = parts.value(0);
  const QString blank = parts.size() > 2 && !parts[2].isEmpty() ? parts[2].left(1) : QStringLiteral("_");
  static const QString qt_special = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\");
  QString result;
  for (QChar c : pattern) {
    switch (c.unicode()) {
      case 'a': result += QLatin1Char('n'); break;   // optional letter or digit
      case '9': result += QLatin1Char('0'); break;   // optional digit
      case '0': result += QLatin1Char('9'); break;   // required digit
      case '>': result += QLatin1Char('>'); break;   // upper case from here
      case '<': result += QLatin1Char('<'); break;   // lower case from here
      case '!': break;                               // trimming only
      default:
        if (qt_special.contains(c)) result += QLatin1Char('\\');
        result += c;
    }
  }
  return result + QLatin1Char(';') + blank;
}

void Masked_Edit::Set_Edit_Text(const QString& text) {
  // Write position by position: a "." leaves its position empty, a separator is kept.
  setText(QString());
  const QString shown = displayText();
  setCursorPosition(0);
  for (int i = 0; i < text.size() && i < shown.size(); ++i) {
    setCursorPosition(i);
    if (text[i] == QLatin1Char('.')) continue;
    if (text[i] == shown[i]) continue;  // a fixed separator
    setSelection(i, 1);
    insert(QString(text[i]));
  }
  setCursorPosition(0);
}

QString Masked_Edit::Invalid_Message() {
  return QStringLiteral("Неверное значение: заполните все обязательные позиции. "
                        "Esc возвращает прежний текст.");
}

void Masked_Edit::Report_Invalid() {
  QApplication::beep();
  QToolTip::showText(mapToGlobal(QPoint(0, height())), Invalid_Message(), this);
}

void Masked_Edit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (Refocusing) {
    Refocusing = false;
    return;
  }
  Entry_Text = displayText();
}

void Masked_Edit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Switching to another window or opening a pop-up is not leaving the edit.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
  if (hasAcceptableInput() || !window()->isVisible()) return;
  Refocusing = true;
  // The focus change is still under way here, so focus is taken back on the next turn of the event
  // loop.
  QTimer::singleShot(0, this, [this] {
    if (!window()->isVisible()) {
      Refocusing = false;
      return;
    }
    setFocus(Qt::OtherFocusReason);
    // Without focus no focusInEvent would clear the flag, and the next real entry would keep an
    // outdated Entry_Text.
    if (!hasFocus()) Refocusing = false;
    Report_Invalid();
  });
}

bool Masked_Edit::focusNextPrevChild(bool next) {
  if (!hasAcceptableInput()) {
    Report_Invalid();
    // True tells Qt that the Tab key was handled, so the focus stays.
    return true;
  }
  return QLineEdit::focusNextPrevChild(next);
}

void Masked_Edit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!hasAcceptableInput()) {
        Report_Invalid();
        event->accept();
        return;
      }
      break;
    case Qt::Key_Escape:
      if (displayText() != Entry_Text) {
        Set_Edit_Text(Entry_Text);
        event->accept();
        return;
      }
      break;
    default:
      break;
  }
  QLineEdit::keyPressEvent(event);
}
