#pragma once
// The one place with platform-bound calls: the file system for day files, and
// the large memory blocks of the record store.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// True when a directory entry of that name exists, of any kind (a file, a
// directory, a link, even a link that leads nowhere).
bool Entry_Exists(const std::string& path);

// Why a file that exists could not be read: the system's error number, a name that is
// not a regular file (a pipe, a device; a directory has its own error number), or a
// file that was shortened, replaced or removed while it was read (what was read of it
// is not the file as it stood).
// The screen writes the reason in its own words (Read_Failure_Text for the system's).
struct Read_Failure {
  enum class Kind { System, Not_A_File, Changed };
  Kind What = Kind::System;
  int Error = 0;  // errno, for Kind::System
  bool operator==(const Read_Failure&) const = default;
};
// The system's text for the failure, in the C library's current locale ("Permission
// denied", "Is a directory"), "not a regular file", or "shortened or replaced while it
// was read".
std::string Read_Failure_Text(const Read_Failure& failure);

// Which file a name led to and how it stood: its device and inode (hard links and
// symbolic links lead to the same), its size and its last modification. A file
// replaced by another has another inode; one rewritten in place keeps its inode but
// not its modification time.
struct File_Stamp {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  uint64_t Size = 0;
  int64_t Modified_Ns = 0;  // nanoseconds since the epoch, as the file system keeps them
  bool Same_File(const File_Stamp& other) const { return Device == other.Device && Inode == other.Inode; }
  bool operator==(const File_Stamp&) const = default;
};
// The stamp of the file that path leads to (symbolic links followed); nothing when there
// is none or it cannot be examined.
std::optional<File_Stamp> File_Stamp_Of(const std::string& path);

// Reads a file in large blocks.
class Byte_Reader {
 public:
  Byte_Reader() = default;
  Byte_Reader(const Byte_Reader&) = delete;
  Byte_Reader& operator=(const Byte_Reader&) = delete;
  ~Byte_Reader();

  // Opens an existing regular file; false when it cannot be opened, and Failure()
  // says why. Anything but a regular file is refused: a named pipe would wait for a
  // writer and a device might never end.
  bool Open(const std::string& path);
  // The file's size in bytes now (0 when it is not open).
  uint64_t Size() const;
  // The open file's stamp now (a zero stamp when it is not open).
  File_Stamp Stamp() const;
  // Bytes read into buffer; 0 at the end of the file or on a read error (Failed()).
  size_t Read(char* buffer, size_t size);
  // The next Read starts at byte offset of the file; false when the system refuses
  // (Failed(), and reads give nothing).
  bool Seek(uint64_t offset);
  void Close();
  // After a failed Open or Read: why.
  bool Failed() const { return Has_Failure; }
  const Read_Failure& Failure() const { return Last_Failure; }

  // Test hook: every Read of any reader fails with this error number from now on (0:
  // reads work again), as a disk's input/output error would.
  static void Fail_Reads_With(int error);
  // Test hook: after every Read that gave bytes, hook() runs (nullptr: none), so that a
  // test can change the file between two reads as another program would.
  static void After_Reads(void (*hook)());

 private:
  void Fail(Read_Failure failure) {
    Has_Failure = true;
    Last_Failure = failure;
  }
  std::FILE* File = nullptr;
  bool Has_Failure = false;
  Read_Failure Last_Failure;
};

// Threads that share work: the processor the calling thread runs on now (-1 where the
// system does not tell), and, for a thread just started, that thread kept off that
// processor when it may run on others. A new thread may be left waiting on its
// starter's processor while another one stays idle, and the work shared between the
// two then takes as long as doing it alone.
int Current_Processor();
void Keep_Off_Processor(int processor);

// A block of `size` bytes aligned to 2 MiB, not cleared; where the system offers
// it, backed by huge pages, so that filling it costs few page faults. Throws
// std::bad_alloc when memory runs out.
void* Big_Block_Alloc(size_t size);
void Big_Block_Free(void* block);
// The memory of [at, at + size) of such a block made ready to be written (where the
// system can: fresh pages cleared now rather than at their first write), its bytes
// unchanged: another thread may do it while one writes there.
void Big_Block_Prepare(void* at, size_t size);
