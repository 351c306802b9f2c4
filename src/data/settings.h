#pragma once
// The settings file config.ini and its one setting, the day-file directory.
#include <string>

// The directory used when the settings give none (Windows-1251 bytes).
inline const std::string Default_Tariff_Dir = "c:\\tariff\\";

// Reads the settings file at path (".\config.ini" of the working directory by default)
// and returns the day-file directory. A missing file is created holding the single line
// "tariffdir=c:\tariff\" and CR LF. No failure is reported: the default is returned.
std::string Read_Config(const std::string& path = "config.ini");
