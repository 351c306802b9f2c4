#pragma once
// The settings file config.ini: the day-file directory (tariffdir), and the keys that
// the windows remember their files under (tariffplan, subscribers).
#include <optional>
#include <string>
#include <string_view>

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

// The value of `key` in the settings file at path: everything after the first "=" of
// the first line whose part before that "=" is the key, letter case aside (as tariffdir
// is found). Nothing when no line has the key or the file cannot be read; the file is
// never created here.
std::optional<std::string> Read_Setting(const std::string& path, std::string_view key);

// Sets `key` to `value` (Windows-1251 bytes, no line end) in the settings file at path:
// the first line of that key gets the value, or a line key=value is added at the end;
// every other line stays as it is. The file is replaced as a whole (a new file beside
// it, renamed over it, with the old one's permissions), every line ended by CR LF; a
// missing file is created. Returns 0, or the system's error number when the file cannot
// be read or written (the old file is then unchanged).
[[nodiscard]] int Write_Setting(const std::string& path, std::string_view key, std::string_view value);
