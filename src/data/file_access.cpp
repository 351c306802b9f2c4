#include "data/file_access.h"

#include <cstdlib>
#include <filesystem>
#include <new>
#include <system_error>

#ifdef __linux__
#include <sys/mman.h>
#endif
#ifdef _WIN32
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool Entry_Exists(const std::string& path) {
  std::error_code ec;
  std::filesystem::file_status st = std::filesystem::symlink_status(path, ec);
  return st.type() != std::filesystem::file_type::not_found && st.type() != std::filesystem::file_type::none;
}

Byte_Reader::~Byte_Reader() { Close(); }

// Only a regular file is read: a named pipe would wait for a writer and a device
// might never end, so anything else reads as empty, like a directory.
bool Byte_Reader::Open(const std::string& path) {
  Close();
#ifdef _WIN32
  File = std::fopen(path.c_str(), "rb");
#else
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  File = ::fdopen(fd, "rb");
  if (!File) {
    ::close(fd);
    return false;
  }
#endif
  if (File) std::setvbuf(File, nullptr, _IONBF, 0);  // we read in large blocks ourselves
  return File != nullptr;
}

size_t Byte_Reader::Read(char* buffer, size_t size) {
  if (!File) return 0;
  size_t n = std::fread(buffer, 1, size, File);
  return n;
}

uint64_t Byte_Reader::Size() const {
  if (!File) return 0;
#ifdef _WIN32
  struct _stat64 st;
  if (::_fstat64(::_fileno(File), &st) != 0) return 0;
#else
  struct stat st;
  if (::fstat(::fileno(File), &st) != 0) return 0;
#endif
  return static_cast<uint64_t>(st.st_size);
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
