#pragma once
// Where Day_Load puts the lines it accepts when they are not to be stored: a reader
// that needs only the statistics of a period (and reads the lines again itself) takes
// them here, and the store stays empty.
#include <cstdint>
#include <memory>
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
  // A sink that notes where in its file each accepted line ends says so, and gets
  // Record_At instead of Record: end is the byte after the line's line feed.
  virtual bool Notes_Line_Ends() const { return false; }
  virtual void Record_At(std::string_view line, uint64_t end) {
    (void)end;
    Record(line);
  }
  // A sink that splits by days: Day_Sink gives a new sink of its kind for one day
  // alone (the job may read days on other threads into such sinks), and Add_Day adds
  // one to this sink, in the days' order, as if this one had taken its day.
  virtual bool Splits() const { return false; }
  virtual std::unique_ptr<Record_Sink> Day_Sink() const { return nullptr; }
  virtual void Add_Day(Record_Sink& day) { (void)day; }
};
