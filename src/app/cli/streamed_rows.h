#pragma once
// The call table of a report without grouping, read from the day files instead of the
// record store, so that the report's memory does not grow with its period.
//
// The counting pass is the ordinary update or filter job with a Day_Sizes as the core's
// record sink: the statistics are counted, every opened day file's size is noted and
// nothing is stored. Streamed_Rows then reads the same files again, each only as far as
// that size, filters the lines as the job did and hands them out as rows 1, 2, ... in
// turn. A file that has become shorter or is gone, or that yields another number of
// rows, is a Day_File_Changed: its totals and its rows would disagree.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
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

class Day_File_Changed : public std::runtime_error {
 public:
  explicit Day_File_Changed(const std::string& path) : std::runtime_error("day file changed: " + path), Path(path) {}
  std::string Path;
};

class Streamed_Rows : public Table_Cells {
 public:
  // filter: the filter job's values, or none for an update job.
  Streamed_Rows(const Day_Sizes& counted, std::optional<Filter_Settings> filter);

  // Every counted file still there and not shorter; else Day_File_Changed.
  void Check_Files() const;

  int Row_Count() const override;
  // Rows must be asked for in order, 1, 2, ...; throws Day_File_Changed.
  Row_Cells Row(int row) const override;
  void Row_View(int row, Row_Buffer& buffer) const override;
  // After the last row: Day_File_Changed when the files hold more rows than counted.
  void Check_End() const;

 private:
  bool Next_Record(std::string_view& line) const;

  const Day_Sizes& Counted;
  std::optional<Filter_Settings> Filter;
  mutable size_t Next_Day = 0;
  mutable std::unique_ptr<Day_Lines> Current;
  mutable size_t Current_Day = 0;
};
