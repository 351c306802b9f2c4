#pragma once
// A window's control found by its object name, the name the window's design gives it
// ("SB_Update", "CB_F_Module", "N21", "P_Filter"). Asking for one the window does not
// have (or one of another type) fails the test there: the exception ends the test and
// GoogleTest reports it with the name.
#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

template <class T>
T* Child(const QObject& parent, const char* name) {
  T* child = parent.findChild<T*>(QString::fromLatin1(name));
  if (!child) {
    throw std::runtime_error(std::string("no ") + T::staticMetaObject.className() + " named " + name + " in " +
                             parent.metaObject()->className());
  }
  return child;
}
