#include "windows/shared/masked_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>

Masked_Edit::Masked_Edit(const QString& mask, QWidget* parent) : QLineEdit(parent) {
  setInputMask(Qt_Mask(mask));
  Entry_Text = displayText();
  Empty_Text = displayText();
}

QString Masked_Edit::Qt_Mask(const QString& mask) {
  const QStringList parts = mask.split(QLatin1Char(';'));
  const QString pattern = parts.value(0);
  const QString blank = parts.size() > 2 && !parts[2].isEmpty() ? parts[2].left(1) : QStringLiteral("_");
  static const QString qt_special = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\");
  QString result;
  for (QChar c : pattern) {
    switch (c.unicode()) {
      case 'a':
        result += QLatin1Char('n');
        break;  // optional letter or digit
      case '9':
        result += QLatin1Char('0');
        break;  // optional digit
      case '0':
        result += QLatin1Char('9');
        break;  // required digit
      case '>':
        result += QLatin1Char('>');
        break;  // upper case from here
      case '<':
        result += QLatin1Char('<');
        break;  // lower case from here
      case '!':
        break;  // trimming only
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
  return QStringLiteral(
      "Неверное значение: заполните все обязательные позиции. "
      "Esc возвращает прежний текст.");
}

void Masked_Edit::Report_Invalid() {
  QApplication::beep();
  QToolTip::showText(mapToGlobal(QPoint(0, height())), Invalid_Message(), this);
}

namespace {
// The edit whose refused leave is bringing the focus back; the control that had the
// focus for that moment lets it go without a check of its own.
Masked_Edit* Refusing_Edit = nullptr;
}  // namespace

Masked_Edit::~Masked_Edit() {
  if (Refusing_Edit == this) Refusing_Edit = nullptr;
}

void Masked_Edit::Watch_Mouse(bool on) {
  if (on == Filtering) return;
  Filtering = on;
  Swallowing = false;
  Report_Pending = false;
  if (on) {
    qApp->installEventFilter(this);
  } else {
    qApp->removeEventFilter(this);
  }
}

bool Masked_Edit::Takes_Focus_Away(QPoint pos, Qt::FocusPolicy policy) const {
  // From the widget under the mouse towards the window, the first enabled one that
  // takes the focus this way gets it; the walk ends at the window or at a widget
  // that has the focus already.
  QWidget* top = window();
  QWidget* w = top->childAt(pos);
  if (!w) w = top;
  for (; w; w = w->parentWidget()) {
    QWidget* f = w;
    while (f->focusProxy()) f = f->focusProxy();
    if (w->isEnabled() && (w->focusPolicy() & policy) == policy && (f->focusPolicy() & policy) == policy)
      return f != this;
    if (w->isWindow() || f == top->focusWidget()) return false;
  }
  return false;
}

bool Masked_Edit::Swallow(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
  if (!press && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove && type != QEvent::Wheel) return false;
  QWidget* top = window();
  // Mouse events reach the window first, before Qt moves the focus on a press,
  // and then the widget under the mouse.
  const bool at_window = top->windowHandle() && watched == top->windowHandle();
  const auto* widget = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
  if (!at_window && !(widget && widget != this && widget->window() == top)) return false;

  if (Swallowing && !press) {
    if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
      Swallowing = false;
      // The message comes once the click is over: a tooltip goes away at a release.
      if (Report_Pending) QTimer::singleShot(0, this, [this] { Report_Invalid(); });
      Report_Pending = false;
    }
    return type != QEvent::Wheel;
  }
  Swallowing = false;
  if (!press && type != QEvent::Wheel) return false;
  if (QApplication::activePopupWidget() || hasAcceptableInput()) return false;
  bool refuse = false;
  if (at_window) {
    const QPoint pos = type == QEvent::Wheel ? static_cast<QWheelEvent*>(event)->position().toPoint()
                                             : static_cast<QMouseEvent*>(event)->position().toPoint();
    refuse =
        top->focusWidget() == this && Takes_Focus_Away(pos, type == QEvent::Wheel ? Qt::WheelFocus : Qt::ClickFocus);
    if (refuse && press) Report_Pending = true;
    if (refuse && !press) Report_Invalid();
  } else {
    // Sent to the widget directly: the focus has moved already and is coming back.
    refuse = Refocus_Pending;
  }
  if (refuse && press) Swallowing = true;
  return refuse;
}

bool Masked_Edit::eventFilter(QObject* watched, QEvent* event) {
  if (Filtering && Swallow(watched, event)) return true;
  return QLineEdit::eventFilter(watched, event);
}

void Masked_Edit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  Watch_Mouse(true);
  // Coming back after a refused leave, from another window or from a pop-up menu is
  // not a new entry: the text to bring back stays.
  if (Entered) return;
  Entered = true;
  Entry_Text = displayText();
}

void Masked_Edit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Switching to another window or opening a pop-up is not leaving the edit.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
  if (hasAcceptableInput() || !window()->isVisible() || (Refusing_Edit && Refusing_Edit != this)) {
    Entered = false;
    Watch_Mouse(false);
    return;
  }
  Refocus_Pending = true;
  Refusing_Edit = this;
  QTimer::singleShot(0, this, [this] {
    if (window()->isVisible()) {
      setFocus(Qt::OtherFocusReason);
      Report_Invalid();
    }
    Refocus_Pending = false;
    if (Refusing_Edit == this) Refusing_Edit = nullptr;
    if (window()->focusWidget() != this) Watch_Mouse(false);
  });
}

bool Masked_Edit::focusNextPrevChild(bool next) {
  if (!hasAcceptableInput()) {
    Report_Invalid();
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

void Masked_Edit::Cursor_To_Start_If_Empty() {
  if (displayText() == Empty_Text && !hasSelectedText()) setCursorPosition(0);
}

void Masked_Edit::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  Cursor_To_Start_If_Empty();
}

void Masked_Edit::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  Cursor_To_Start_If_Empty();
}
