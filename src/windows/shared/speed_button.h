#pragma once
// A speed button: a raised push button that never takes the keyboard focus, with
// its picture at the left edge and the caption right after it.
#include <QPushButton>

class Speed_Button : public QPushButton {
  Q_OBJECT
 public:
  explicit Speed_Button(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
