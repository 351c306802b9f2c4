#pragma once
// The settings file config.ini and its one setting, the day-file directory.
#include <optional>
#include <string>

#include "data/file_access.h"

// The directory used when the settings give none (Windows-1251 bytes).
inline const std::string Default_Tariff_Dir = "c:\\tariff\\";

struct Config_Read {
  std::string Tariff_Dir;  // the directory the file names, or the default
  // The file exists but was not read: it is not a regular file (a pipe would wait for
  // a writer, a device might never end) or it cannot be opened. The default is used,
  // and the file is left as it is.
  std::optional<Read_Failure> Problem;
};

// Reads the settings file at path (".\config.ini" of the working directory by default).
// A missing file is created holding the single line "tariffdir=c:\tariff\" and CR LF;
// a failure to create it only means the default is used.
Config_Read Read_Config_File(const std::string& path = "config.ini");
// The day-file directory that Read_Config_File finds.
inline std::string Read_Config(const std::string& path = "config.ini") { return Read_Config_File(path).Tariff_Dir; }

// Sets tariffdir in the settings file at path to dir (Windows-1251 bytes) and keeps
// every other line as it stands: the first tariffdir line (the one Read_Config_File
// reads) gets the new value, or a first line is added when there is none; a missing
// file is created. The file is replaced whole (a new file renamed over it), so a
// failure leaves the old one. Returns the system's error number of the failing step,
// 0 on success.
int Write_Config_Tariff_Dir(const std::string& path, const std::string& dir);
