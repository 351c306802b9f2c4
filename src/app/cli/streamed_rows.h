#pragma once
// The call table of a report without grouping, read from the day files instead of the
// record store, so that the report's memory does not grow with its period.
//
// The counting pass is the ordinary update or filter job with a Day_Sizes as the core's
// record sink: the statistics are counted, every opened day file's size is noted and
// nothing is stored. Streamed_Rows then reads the same files again, each only as far as
// that size, filters the lines as the job did and hands them out as rows 1, 2, ... in
// turn. A file that has become shorter or is gone, or that yields another number of
// rows, is a Day_File_Changed, which ends the rows: its totals and its rows would
// disagree.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "processing/day_lines.h"
#include "processing/filter.h"
#include "processing/record_sink.h"
#include "ui/text/call_table.h"

// What the counting pass found: the day files opened, with their sizes, in order, and
// the number of accepted lines.
class Day_Sizes : public Record_Sink {
 public:
  struct Day {
    std::string Path;
    uint64_t Size = 0;
  };
  std::vector<Day> Days;
  int64_t Records = 0;

  uint64_t Day_Opened(const std::string& path, uint64_t size) override {
    Days.push_back({path, size});
    return size;
  }
  void Record(std::string_view) override { ++Records; }
};

// A day file that is not as the counting pass found it: shorter, gone, or holding
// another number of rows.
struct Day_File_Changed {
  std::string Path;
};

class Streamed_Rows : public Row_Source {
 public:
  // filter: the filter job's values, or none for an update job.
  Streamed_Rows(const Day_Sizes& counted, std::optional<Filter_Settings> filter);

  // Every counted file still there and not shorter; otherwise false, and Failure()
  // names the first one that is not.
  bool Check_Files();

  int Row_Count() const override;
  // Rows 1, 2, ... in turn. False after the last counted row, and also when a file
  // changed, which Failure() then names; a file that holds rows beyond the counted
  // ones is found at the end.
  bool Next(Row_Buffer& buffer) override;

  // The day file that changed, once Check_Files or Next has found one.
  const std::optional<Day_File_Changed>& Failure() const { return Changed; }

 private:
  // The next accepted line of the files; false after the last one, or when a file
  // changed (Changed is set then).
  bool Next_Record(std::string_view& line);
  bool Fail(const std::string& path);

  const Day_Sizes& Counted;
  std::optional<Filter_Settings> Filter;
  size_t Next_Day = 0;
  std::unique_ptr<Day_Lines> Current;
  size_t Current_Day = 0;
  int Given = 0;       // the rows Next has given
  bool Ended = false;  // the end has been checked
  std::optional<Day_File_Changed> Changed;
};
