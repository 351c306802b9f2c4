#pragma once
// The settings file config.ini: the day-file directory (tariffdir), and the keys that
// the windows remember their files under (tariffplan, subscribers).
//
// The file is Windows-1251 text; the names of files and folders are the file system's
// bytes (UTF-8 on this system). A name is stored as its Windows-1251 text when it is
// UTF-8 whose every character has a Windows-1251 byte, holds no control character and
// does not begin with a double quote: such a value reads the same in a settings file
// written by hand or on Windows ("tariffdir=d:\Звонки\" in Windows-1251). Any other
// name is stored quoted, byte for byte: "..." around its bytes, each byte outside the
// printable ASCII characters and each '%' and '"' written as %HH (a name with a line
// feed or outside Windows-1251 still takes one line). A Windows-1251 value never
// starts with '"', which no Windows name holds.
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
  bool Missing = false;  // there is no file (nor a link to one) at the path
};

// What Read_Config_File does when there is no settings file: the window creates it
// with the default, the command line writes no settings file.
enum class Missing_Settings { Create, Leave };

// Reads the settings file at path (".\config.ini" of the working directory by default);
// Tariff_Dir is the file system's bytes of the name it holds (Name_Of_Setting). With
// Missing_Settings::Create a missing file is created holding the single line
// "tariffdir=c:\tariff\" and CR LF, only as a new regular file at path (never through
// a link that leads nowhere); a failure to create it only means the default is used.
Config_Read Read_Config_File(const std::string& path = "config.ini",
                             Missing_Settings missing = Missing_Settings::Create);
// The day-file directory that Read_Config_File finds.
inline std::string Read_Config(const std::string& path = "config.ini") { return Read_Config_File(path).Tariff_Dir; }

// The value of `key` in the settings file at path: everything after the first "=" of
// the first line whose part before that "=" is the key, letter case aside (as tariffdir
// is found). Nothing when no line has the key or the file cannot be read; the file is
// never created here.
std::optional<std::string> Read_Setting(const std::string& path, std::string_view key);

// How config.ini holds the name of a file or folder (the file system's bytes), and
// the name a value stands for; see the top of this file. For every name n,
// Name_Of_Setting(Setting_Of_Name(n)) == n, and the stored value has no control byte.
std::string Setting_Of_Name(std::string_view name);
std::string Name_Of_Setting(std::string_view value);

// Sets `key` to `value` (Windows-1251 bytes, no line end) in the settings file at path:
// the first line of that key gets the value, or a line key=value is added at the end;
// every other line stays as it is. The file is replaced as a whole (a new file beside
// it, renamed over it, with the old one's permissions), every line ended by CR LF; a
// missing file is created. A file the user may not write is left as it is (EACCES), as
// is any file when the key or value holds a CR or LF (EINVAL): one choice changes one
// line. Returns 0, or the system's error number when the file cannot be read or
// written (the old file is then unchanged).
[[nodiscard]] int Write_Setting(const std::string& path, std::string_view key, std::string_view value);
