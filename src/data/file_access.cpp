/*
 * Wraps the platform calls for reading files and for placing memory and threads. A reader's Open
 * must succeed before Read or Seek does anything, and the first failure sticks: later reads give
 * nothing until the next Open clears it. Stamps taken by path and from an open reader go through
 * the same conversion, so the two can be compared. The memory and processor calls share no state
 * with the reader.
 */
#include "data/file_access.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#ifdef __linux__
#include <sched.h>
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
  // The link itself is examined, not its target. When the status cannot be determined, the type is
  // `none` and the entry counts as absent.
  return st.type() != std::filesystem::file_type::not_found && st.type() != std::filesystem::file_type::none;
}

std::string Read_Failure_Text(const Read_Failure& failure) {
  if (failure.What == Read_Failure::Kind::Not_A_File) return "not a regular file";
  if (failure.What == Read_Failure::Kind::Changed) return "shortened or replaced while it was read";
  return std::strerror(failure.Error);
}

namespace {
// Both hooks are shared by all readers and atomic, so a test may set them while another thread
// reads.
std::atomic<int> Failing_Reads{0};
std::atomic<void (*)()> Read_Hook{nullptr};
}  // namespace

void Byte_Reader::Fail_Reads_With(int error) { Failing_Reads = error; }
void Byte_Reader::After_Reads(void (*hook)()) { Read_Hook = hook; }

Byte_Reader::~Byte_Reader() { Close(); }

bool Byte_Reader::Open(const std::string& path) {
  Close();
  Has_Failure = false;
#ifdef _WIN32
  File = std::fopen(path.c_str(), "rb");
  if (!File) {
    Fail({Read_Failure::Kind::System, errno});
    return false;
  }
#else
  // O_NONBLOCK lets the open of a pipe return at once instead of waiting for a writer; it is taken
  // off again once the file has proved regular.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Fail({Read_Failure::Kind::System, errno});
    return false;
  }
  struct stat st;
  // The descriptor is examined rather than the path, so the file checked is the one that will be
  // read. Each failure is recorded before close, which may change errno.
  if (::fstat(fd, &st) != 0) {
    Fail({Read_Failure::Kind::System, errno});
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    // Opening a directory read-only succeeds, so its error number has to be supplied here.
    Fail(S_ISDIR(st.st_mode) ? Read_Failure{Read_Failure::Kind::System, EISDIR}
                             : Read_Failure{Read_Failure::Kind::Not_A_File, 0});
    ::close(fd);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // From here the stream owns the descriptor, and fclose closes both; only when fdopen fails must
  // it be closed by hand.
  File = ::fdopen(fd, "rb");
  if (!File) {
    Fail({Read_Failure::Kind::System, errno});
    ::close(fd);
    return false;
  }
#endif
  std::setvbuf(File, nullptr, _IONBF, 0);  // we read in large blocks ourselves
  return true;
}

size_t Byte_Reader::Read(char* buffer, size_t size) {
  if (!File || Has_Failure) return 0;
  if (const int error = Failing_Reads.load(); error != 0) {
    Fail({Read_Failure::Kind::System, error});
    return 0;
  }
  // Cleared so that an old error number is not taken for this read's; EIO stands in when the
  // library sets none.
  errno = 0;
  const size_t n = std::fread(buffer, 1, size, File);
  // A read that breaks off after some bytes still returns them. The stream's error flag stays set,
  // so a following call that gets nothing records the failure.
  if (n == 0 && std::ferror(File)) Fail({Read_Failure::Kind::System, errno != 0 ? errno : EIO});
  if (n > 0)
    if (void (*hook)() = Read_Hook.load()) hook();
  return n;
}

bool Byte_Reader::Seek(uint64_t offset) {
  if (!File || Has_Failure) return false;
#ifdef _WIN32
  const bool moved = _fseeki64(File, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  const bool moved = ::fseeko(File, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
  if (!moved) Fail({Read_Failure::Kind::System, errno != 0 ? errno : EIO});
  return moved;
}

namespace {

#ifdef _WIN32
using Stat_Buffer = struct _stat64;
File_Stamp Stamp_Of_Stat(const Stat_Buffer& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtime) * 1000000000};
}
#else
using Stat_Buffer = struct stat;
File_Stamp Stamp_Of_Stat(const Stat_Buffer& st) {
  // Seconds and nanoseconds become one number: 5 s and 7 ns give 5000000007.
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}
#endif

}  // namespace

std::optional<File_Stamp> File_Stamp_Of(const std::string& path) {
  Stat_Buffer st;
#ifdef _WIN32
  if (::_stat64(path.c_str(), &st) != 0) return std::nullopt;
#else
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
#endif
  return Stamp_Of_Stat(st);
}

File_Stamp Byte_Reader::Stamp() const {
  if (!File) return {};
  Stat_Buffer st;
#ifdef _WIN32
  if (::_fstat64(::_fileno(File), &st) != 0) return {};
#else
  if (::fstat(::fileno(File), &st) != 0) return {};
#endif
  return Stamp_Of_Stat(st);
}

// 0 also comes back when the file cannot be examined, so it does not prove an empty file.
uint64_t Byte_Reader::Size() const { return Stamp().Size; }

void Byte_Reader::Close() {
  if (File) std::fclose(File);
  // Nulling the pointer makes a second Close harmless. The recorded failure is kept and can still
  // be asked for afterwards.
  File = nullptr;
}

int Current_Processor() {
#ifdef __linux__
  return sched_getcpu();
#else
  return -1;
#endif
}

void Keep_Off_Processor(int processor) {
#ifdef __linux__
  cpu_set_t allowed;
  // Processor numbers outside the fixed-size set, including the -1 of Current_Processor, are
  // turned away before the set is indexed. Process id 0 means the calling thread.
  if (processor < 0 || processor >= CPU_SETSIZE || sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  // With a single allowed processor, removing it would leave an empty set, which the system
  // refuses.
  if (!CPU_ISSET(processor, &allowed) || CPU_COUNT(&allowed) < 2) return;
  CPU_CLR(processor, &allowed);
  sched_setaffinity(0, sizeof allowed, &allowed);  // a hint: refused, the thread runs where it may
#else
  (void)processor;
#endif
}

namespace {
constexpr size_t Huge_Page = size_t{2} << 20;
}

void* Big_Block_Alloc(size_t size) {
  // Rounded up to whole huge pages, as aligned_alloc wants a multiple of the alignment: 3 MiB
  // becomes 4 MiB, 8 MiB stays.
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

void Big_Block_Prepare(void* at, size_t size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  // madvise needs a page-aligned start, so the range is widened downwards and its end kept: at
  // 10000 with size 5000, it starts at 8192 and is 6808 bytes long.
  const uintptr_t page = 4096, from = reinterpret_cast<uintptr_t>(at) / page * page;
  madvise(reinterpret_cast<void*>(from), reinterpret_cast<uintptr_t>(at) + size - from, MADV_POPULATE_WRITE);
#else
  (void)at;
  (void)size;
#endif
}

void Big_Block_Free(void* block) {
#ifdef _WIN32
  // Memory from _aligned_malloc must go back through its own release function, not free.
  _aligned_free(block);
#else
  std::free(block);
#endif
}
