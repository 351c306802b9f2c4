#include "data/file_access.h"

#include <cstdlib>
#include <filesystem>
#include <new>
#include <system_error>

#ifdef __linux__
#include <sys/mman.h>
#endif

bool Entry_Exists(const std::string& path) {
  std::error_code ec;
  std::filesystem::file_status st = std::filesystem::symlink_status(path, ec);
  return st.type() != std::filesystem::file_type::not_found &&
         st.type() != std::filesystem::file_type::none;
}

Byte_Reader::~Byte_Reader() { Close(); }

bool Byte_Reader::Open(const std::string& path) {
  Close();
  File = std::fopen(path.c_str(), "rb");
  if (File) std::setvbuf(File, nullptr, _IONBF, 0);  // we read in large blocks ourselves
  return File != nullptr;
}

size_t Byte_Reader::Read(char* buffer, size_t size) {
  if (!File) return 0;
  size_t n = std::fread(buffer, 1, size, File);
  return n;
}

void Byte_Reader::Close() {
  if (File) std::fclose(File);
  File = nullptr;
}

namespace {
constexpr size_t Huge_Page = size_t{2} << 20;
}

void* Big_Block_Alloc(size_t size) {
  size = (size + Huge_Page - 1) / Huge_Page * Huge_Page;
#ifdef _WIN32
  void* block = _aligned_malloc(size, Huge_Page);
#else
  void* block = std::aligned_alloc(Huge_Page, size);
#endif
  if (!block) throw std::bad_alloc();
#ifdef __linux__
  madvise(block, size, MADV_HUGEPAGE);  // a hint; without it the block works the same
#endif
  return block;
}

void Big_Block_Free(void* block) {
#ifdef _WIN32
  _aligned_free(block);
#else
  std::free(block);
#endif
}
