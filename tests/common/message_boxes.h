#pragma once
// The message boxes a window shows while an action runs, as the operator saw them:
// each is noted and closed with OK, so that the action returns.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

namespace test_files {

struct Box_Seen {
  QString Title;
  QString Text;
  QString Details;  // behind "Show Details...", empty without
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons Buttons;
};

// Runs action; every message box that opens meanwhile is noted and closed with OK.
inline std::vector<Box_Seen> Boxes_During(const std::function<void()>& action) {
  std::vector<Box_Seen> seen;
  QTimer watcher;
  watcher.setInterval(5);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      seen.push_back({box->windowTitle(), box->text(), box->detailedText(), box->icon(), box->standardButtons()});
      box->done(QMessageBox::Ok);
    }
  });
  watcher.start();
  action();
  watcher.stop();
  return seen;
}

}  // namespace test_files
