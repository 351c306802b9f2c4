#pragma once
// The one place with platform-bound calls: the file system for day files, and
// the large memory blocks of the record store.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// True when a directory entry of that name exists, of any kind (a file, a
// directory, a link, even a link that leads nowhere).
bool Entry_Exists(const std::string& path);

// Reads a file in large blocks.
class Byte_Reader {
 public:
  Byte_Reader() = default;
  Byte_Reader(const Byte_Reader&) = delete;
  Byte_Reader& operator=(const Byte_Reader&) = delete;
  ~Byte_Reader();

  bool Open(const std::string& path);
  // The file's size in bytes now (0 when it is not open).
  uint64_t Size() const;
  // Bytes read into buffer; 0 at the end of the file or on a read error.
  size_t Read(char* buffer, size_t size);
  void Close();

 private:
  std::FILE* File = nullptr;
};

// A block of `size` bytes aligned to 2 MiB, not cleared; where the system offers
// it, backed by huge pages, so that filling it costs few page faults. Throws
// std::bad_alloc when memory runs out.
void* Big_Block_Alloc(size_t size);
void Big_Block_Free(void* block);
