#pragma once
// Where Day_Load puts the lines it accepts when they are not to be stored: a reader
// that needs only the statistics of a period (and reads the lines again itself) takes
// them here, and the store stays empty.
#include <cstdint>
#include <string>
#include <string_view>

#include "data/file_access.h"

class Record_Sink {
 public:
  virtual ~Record_Sink() = default;
  // A day file has been opened; stamp tells which file it is and its size then.
  // Day_Load reads no more than the number of bytes returned.
  virtual uint64_t Day_Opened(const std::string& path, const File_Stamp& stamp) = 0;
  // One accepted line, in place of Call_List_Add.
  virtual void Record(std::string_view line) = 0;
};
