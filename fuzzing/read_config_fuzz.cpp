// Read_Config of a fuzzed settings file: the result is the default or a piece of
// one line of the file, and the file itself is never changed when it exists.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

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
    if (bytes.find(dir) == std::string::npos) Fail("the directory is not part of the file");
    if (dir.find('\n') != std::string::npos) Fail("the directory holds a line feed");
    if (bytes.find('=') == std::string::npos) Fail("a directory from a file without \"=\"");
  }
  std::ifstream in(path, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (after != bytes) Fail("an existing settings file was changed");
  return 0;
}
