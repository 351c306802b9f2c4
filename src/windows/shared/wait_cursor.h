#pragma once
// The wait cursor for as long as an object of this class lives: over a command that
// can keep the window busy for more than a moment (building or saving a report).
#include <QGuiApplication>

class Wait_Cursor {
 public:
  Wait_Cursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Wait_Cursor() { QGuiApplication::restoreOverrideCursor(); }
  Wait_Cursor(const Wait_Cursor&) = delete;
  Wait_Cursor& operator=(const Wait_Cursor&) = delete;
};
