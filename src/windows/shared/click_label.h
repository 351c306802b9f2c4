#pragma once
// Labels and panels that report clicks and double-clicks. A double-click delivers
// the click of its first press and then the double-click, nothing more.
#include <QFrame>
#include <QLabel>

class Click_Label : public QLabel {
  Q_OBJECT
 public:
  explicit Click_Label(const QString& text = QString(), QWidget* parent = nullptr);

 signals:
  void Click();
  void Dbl_Click();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool Pressed = false;
  bool After_Double = false;
};

// A panel of the main window: a frame with a one-pixel raised border that reports a
// click on its free surface. Tag keeps the unfolded height while it is folded.
class Click_Panel : public QFrame {
  Q_OBJECT
 public:
  explicit Click_Panel(QWidget* parent = nullptr);
  int Tag = 0;

 signals:
  void Click();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool Pressed = false;
};
