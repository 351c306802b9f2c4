/*
 * Gives a window an Escape shortcut that it owns and that calls close(), so its closeEvent can
 * still refuse.
 */
#include "windows/shared/window_keys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

void Close_On_Escape(QWidget& window) {
  auto* key = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
  key->setObjectName(QStringLiteral("Close_Key"));
  key->setContext(Qt::WindowShortcut);
  QObject::connect(key, &QShortcut::activated, &window, &QWidget::close);
}
