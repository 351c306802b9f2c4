#pragma once
// Small helpers shared by the fuzz targets: a per-process scratch directory and
// writing bytes to a file in it.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz_support {

// A directory of this process, removed at exit: under $TARIFF_FUZZ_SCRATCH when set
// (./fuzz sets it and removes that folder afterwards, also after a crash), else in
// /dev/shm where there is one (the targets write a file per input, and a memory file
// system keeps that fast), otherwise under the temporary folder.
inline const std::string& Scratch_Dir() {
  static const std::string dir = [] {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (const char* scratch = std::getenv("TARIFF_FUZZ_SCRATCH"); scratch && *scratch)
      base = scratch;
    else if (access("/dev/shm", W_OK | X_OK) == 0)
      base = "/dev/shm";
    std::string pattern = (base / "tariff-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    static std::string to_remove;
    to_remove = pattern;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(to_remove, ec);
    });
    return pattern;
  }();
  return dir;
}

// Writes exactly these bytes to path (created or truncated).
inline void Write_File(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  if (std::fclose(f) != 0) std::abort();
}

// A finding: print what was wrong and abort, so that libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// Cuts the next piece up to `separator` (not included) from `rest`; the whole rest
// when there is no separator.
inline std::string_view Take(std::string_view& rest, char separator) {
  size_t at = rest.find(separator);
  std::string_view piece = rest.substr(0, at);
  rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
  return piece;
}

inline std::string_view As_View(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz_support
