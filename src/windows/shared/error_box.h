#pragma once
// The one error box of the tool windows (report, traffic, charges and the next): what
// went wrong, in a modal box over the window (over its owner while the window is
// hidden), the text shown plain as Shown_Text makes it (a control byte of a file's
// name written out, no markup). A window's Error_Box, when set (tests), takes the
// text instead of the box.
#include <QString>

#include <functional>

class QWidget;

// Takes what a box would show; set in place of the box.
using Error_Hook = std::function<void(const QString& message)>;

struct Box_Form {
  bool Warning = false;  // the warning's box, not the error's
  QString Title;         // empty: the window's title
};

void Tell(QWidget& window, const Error_Hook& hook, const QString& message, const Box_Form& form = {});
