// Read_Config of a fuzzed settings file: the result is the default or the name that a
// piece of one line of the file stands for, it is stored again as it is and in one
// line, and the file itself is never changed when it exists.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "data/cp1251.h"
#include "data/settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Fail;
  const std::string bytes(fuzz_support::As_View(data, size));
  static const std::string path = fuzz_support::Scratch_Dir() + "/config.ini";
  fuzz_support::Write_File(path, bytes);

  const std::string dir = Read_Config(path);
  if (dir.empty()) Fail("empty day-file directory");
  if (dir != Default_Tariff_Dir) {
    // A plain value is Windows-1251 text (0x98 stands for no character); a quoted one
    // may spell any bytes.
    const bool quoted = bytes.find('"') != std::string::npos;
    if (!quoted && bytes.find('\x98') == std::string::npos && bytes.find(Utf8_To_1251(dir)) == std::string::npos)
      Fail("the directory is not part of the file");
    if (!quoted && dir.find('\n') != std::string::npos) Fail("the directory holds a line feed");
    if (bytes.find('=') == std::string::npos) Fail("a directory from a file without \"=\"");
  }
  const std::string stored = Setting_Of_Name(dir);
  if (Name_Of_Setting(stored) != dir) Fail("the directory is not stored as it is");
  for (const char c : stored)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) Fail("the stored directory holds a control byte");
  std::ifstream in(path, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (after != bytes) Fail("an existing settings file was changed");
  return 0;
}
