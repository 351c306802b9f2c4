#pragma once
// Where the window program finds its settings file. Started in a working folder it
// reads config.ini there; started with --user-settings (the desktop menu's entry does)
// it reads the user's own file, $XDG_CONFIG_HOME/tariff-viewer/config.ini
// (~/.config/tariff-viewer/config.ini by default), whose folder it creates.
#include <QStringList>
#include <string>

inline constexpr const char* User_Settings_Option = "--user-settings";

// The settings file for the program's arguments (the program's name first).
std::string Viewer_Settings_Path(const QStringList& arguments);
