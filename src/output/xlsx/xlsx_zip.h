#pragma once
// The zip container of the workbooks: a zip file's directory read back, and a zip file
// written into an open regular file, its entries deflated as their bytes come (ISA-L's
// igzip at level 1: one raw deflate stream per part, on a thread of its own) or copied
// whole from another zip file. Offsets and sizes are
// the zip format's 32-bit ones: a file or part that would pass Zip_Limit fails with
// EFBIG instead of becoming a broken file. Failures are the system's errno; a failed
// memory request is std::bad_alloc. Plain C++ over ISA-L and zlib.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <isa-l/igzip_lib.h>
#include <zlib.h>

// What a zip file's directory says of one part.
struct Zip_Entry {
  std::string Name;
  uint32_t Method = 0, Crc = 0, Packed = 0, Size = 0, Local = 0;
  uint16_t Flags = 0, Time = 0, Date = 0;
};

// The largest offset, file size and part size written (the zip format's 32-bit limit;
// lowered by the tests).
inline uint64_t Zip_Limit = 0xFFFFFFFFu;

// All of size bytes at offset; false when the file has fewer or cannot be read.
bool Zip_Read_At(int fd, int64_t offset, unsigned char* data, size_t size);
// The entries of the central directory of the zip file in fd; nothing when it cannot
// be found or read.
std::optional<std::vector<Zip_Entry>> Zip_Directory(int fd);
// Where the packed bytes of the entry start; nothing when its local header is faulty.
std::optional<int64_t> Zip_Data_Offset(int fd, const Zip_Entry& entry);

class Zip_Writer {
 public:
  // The zip file goes into fd (a new regular file) from offset 0.
  explicit Zip_Writer(int fd);
  ~Zip_Writer();
  Zip_Writer(const Zip_Writer&) = delete;
  Zip_Writer& operator=(const Zip_Writer&) = delete;

  // Starts a deflated part; its first bytes, prefix, are stored as they stand (one
  // stored block) so that Finish can still change them.
  void Begin(std::string name, std::string_view prefix);
  // More bytes of the part.
  void Feed(const char* data, size_t size);
  // The same, deflated on the writer's own thread while the caller goes on: buffer's
  // bytes are taken (in the order handed over) and buffer comes back empty.
  void Hand_Over(std::string& buffer);
  // Ends the part; prefix: its first bytes as they are to stay, of the length begun.
  void Finish(std::string_view prefix);
  // Copies the part `entry` of the zip file `from` as it is packed there.
  void Copy(int from, const Zip_Entry& entry);
  // Writes the central directory, entries in the order given (the names of the parts
  // written), and the end record.
  void Directory(const std::vector<std::string>& order);

  // The first failure (an errno), 0 while there is none; once there is one, nothing
  // more is written.
  int Error() const { return Failed.load(); }

 private:
  // Waits until the thread has deflated what it was handed.
  void Wait_Idle();
  void Work();
  void Write(const void* data, size_t size);
  void Deflate(const char* data, size_t size, bool last);
  void Flush_Out();
  void Fail(int error) {
    int none = 0;
    Failed.compare_exchange_strong(none, error);
  }

  int Fd;
  std::atomic<int> Failed{0};
  uint64_t Offset = 0;  // bytes written so far
  std::vector<Zip_Entry> Entries;
  std::vector<unsigned char> Out;  // deflated bytes waiting to be written
  size_t Out_Used = 0;
  isal_zstream Z{};
  std::vector<uint8_t> Level_Buffer;
  // The part being written: where its stored prefix is, and its other bytes.
  uint64_t Prefix_At = 0;
  size_t Prefix_Size = 0;
  uLong Rest_Crc = 0;
  uint64_t Rest_Size = 0;
  // The thread that deflates the buffers handed over, one at a time.
  std::thread Worker;
  std::mutex Lock;
  std::condition_variable Changed;
  std::string Pending;
  bool Has_Pending = false, Stopping = false, No_Worker = false;
};
