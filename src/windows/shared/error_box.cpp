/*
 * Passes the message through Shown_Text once, then hands the result to the hook or blocks in a
 * modal box until it is closed.
 */
#include "windows/shared/error_box.h"

#include <QMessageBox>
#include <QWidget>

#include "edge/failure_text.h"

void Tell(QWidget& window, const Error_Hook& hook, const QString& message, const Box_Form& form) {
  const QString shown = Shown_Text(message);
  if (hook) {
    hook(shown);
    return;
  }
  // A hidden window that has no parent still serves as the box's own.
  QWidget* over = window.isVisible() || !window.parentWidget() ? &window : window.parentWidget();
  QMessageBox box(form.Warning ? QMessageBox::Warning : QMessageBox::Critical,
                  form.Title.isEmpty() ? window.windowTitle() : form.Title, shown, QMessageBox::Ok, over);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}
