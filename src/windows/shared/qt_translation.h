#pragma once
// Qt's own texts in Russian: the buttons of message boxes, the save and print
// dialogs with their questions, the context menus of the edit fields. The texts the
// program writes itself are not translated.
#include <QString>

class QTranslator;

// The file of Qt's Russian translation ("qtbase_ru.qm" in Qt's translations folder).
QString Qt_Translation_File();

// Loads that translation and installs it in the application; returns the installed
// translator (owned by the application), or nullptr when the file is missing or
// unreadable, in which case Qt's texts stay in English.
QTranslator* Install_Qt_Translation();
