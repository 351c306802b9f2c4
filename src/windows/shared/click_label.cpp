/*
 * Turns raw mouse events into clicks: a press sets Pressed, and a left release inside the widget
 * emits Click. On a label, the double-click event emits Dbl_Click at once and sets After_Double,
 * which makes the release after it silent. The panel has no double-click handler, so Qt's default
 * treats the second press as a plain one and a double-click gives two clicks.
 */
#include "windows/shared/click_label.h"

#include <QMouseEvent>

Click_Label::Click_Label(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void Click_Label::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Pressed = true;
  event->accept();
}

void Click_Label::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !Pressed) return;
  // Cleared before the position test, so a release outside cancels the click.
  Pressed = false;
  // The release that ends a double-click is not a click of its own.
  if (After_Double) {
    After_Double = false;
    return;
  }
  if (rect().contains(event->position().toPoint())) emit Click();
}

void Click_Label::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  Pressed = true;
  After_Double = true;
  emit Dbl_Click();
}

Click_Panel::Click_Panel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
}

void Click_Panel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Pressed = true;
  event->accept();
}

void Click_Panel::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !Pressed) return;
  Pressed = false;
  if (rect().contains(event->position().toPoint())) emit Click();
}
