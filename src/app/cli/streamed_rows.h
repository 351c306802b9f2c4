#pragma once
// The call table of a report without grouping, read from the day files instead of the
// record store, so that the report's memory does not grow with its period.
//
// The counting pass is the ordinary update or filter job with a Day_Sizes as the core's
// record sink: the statistics are counted, every opened day file's stamp (which file,
// its size and modification) and its accepted lines are noted, and nothing is stored.
// Streamed_Rows then reads the same files again, each only as far as that size, filters
// the lines as the job did and hands them out as rows 1, 2, ... in turn. A file that
// is no longer the one counted (replaced by another, shorter, rewritten at the same
// size, gone) or that yields another number of rows is a changed file; one that cannot
// be read is an unreadable one. Either ends the rows: the totals and the rows would
// disagree.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/file_access.h"
#include "output/text/call_table.h"
#include "processing/day_lines.h"
#include "processing/filter.h"
#include "processing/record_sink.h"

// What the counting pass found: the day files opened, with their stamps and accepted
// lines, in order, and the number of accepted lines in all.
class Day_Sizes : public Record_Sink {
 public:
  struct Day {
    std::string Path;
    File_Stamp Stamp;  // at the counting pass; Stamp.Size bytes were read
    int64_t Records = 0;
    // Reading it failed part way (the job told so): its rows are the first Records.
    bool Cut_Short = false;
    // Where the file can be cut into parts read apart: after Records accepted lines,
    // End bytes were read (a line feed ends them). About one every Mark_Bytes bytes.
    struct Mark {
      uint64_t End = 0;
      int64_t Records = 0;
    };
    std::vector<Mark> Marks{};
    // A part of the file (Day_Parts): its bytes from From up to To (0: to Stamp.Size),
    // and Records its accepted lines.
    uint64_t From = 0, To = 0;
  };
  static constexpr uint64_t Mark_Bytes = uint64_t{1} << 20;
  std::vector<Day> Days;
  int64_t Records = 0;

  uint64_t Day_Opened(const std::string& path, const File_Stamp& stamp) override {
    Days.push_back({path, stamp});
    return stamp.Size;
  }
  void Record(std::string_view) override {
    ++Records;
    ++Days.back().Records;
  }
  bool Notes_Line_Ends() const override { return true; }
  bool Splits() const override { return true; }
  std::unique_ptr<Record_Sink> Day_Sink() const override { return std::make_unique<Day_Sizes>(); }
  void Add_Day(Record_Sink& day) override;
  void Record_At(std::string_view, uint64_t end) override {
    ++Records;
    Day& day = Days.back();
    ++day.Records;
    if (end - (day.Marks.empty() ? 0 : day.Marks.back().End) >= Mark_Bytes) day.Marks.push_back({end, day.Records});
  }
  // Marks the days whose reading failed part way, by the paths the job names.
  void Cut_Short(const std::vector<std::string>& paths);
};

// The counted days cut at their marks: each part a Day of its own, in order, with its
// bytes (From, To) and its accepted lines; a day cut short keeps that in its last part.
std::vector<Day_Sizes::Day> Day_Parts(const Day_Sizes& counted);

// A day file that ended the rows.
struct Day_File_Failure {
  enum class Kind {
    Changed,     // not the file the counting pass read, or other rows than it gave
    Unreadable,  // reading it failed: Why
  };
  Kind What = Kind::Changed;
  std::string Path;
  Read_Failure Why;
};

// The counted file is still the one that was counted: the same file, not shorter, and
// not modified unless it grew (a day file the exchange goes on writing).
bool Same_Day_File(const File_Stamp& counted, const File_Stamp& now);

class Streamed_Rows : public Row_Source {
 public:
  // filter: the filter job's values, or none for an update job.
  Streamed_Rows(const Day_Sizes& counted, std::optional<Filter_Settings> filter);
  // The rows of some of the days, a part of a larger table: rows_before rows of
  // other days come before them, so their numbers start at rows_before + 1, and days
  // without rows give no empty row (their files are read all the same, to hold none).
  Streamed_Rows(const Day_Sizes& counted, std::optional<Filter_Settings> filter, int rows_before);

  // Every counted file still the one counted (Same_Day_File); otherwise false, and
  // Failure() names the first one that is not.
  bool Check_Files();

  int Row_Count() const override;
  // Rows 1, 2, ... in turn. False after the last counted row, and also when a file
  // changed or could not be read, which Failure() then names.
  bool Next(Row_Buffer& buffer) override;

  // The day file that ended the rows, once Check_Files or Next has found one.
  const std::optional<Day_File_Failure>& Failure() const { return Failed; }

 private:
  // The next accepted line of the files; false after the last one, or when a file
  // failed (Failed is set then).
  bool Next_Record(std::string_view& line);
  // The current file's next accepted line; false at its end or when it failed.
  bool Next_Of_Day(std::string_view& line);
  bool Open_Next_Day();
  bool Fail(Day_File_Failure::Kind what, const std::string& path, Read_Failure why = {});

  const Day_Sizes& Counted;
  std::optional<Filter_Settings> Filter;
  size_t Next_Day = 0;
  std::unique_ptr<Day_Lines> Current;
  size_t Current_Day = 0;
  int64_t Taken = 0;    // the accepted lines of the current file so far
  int Given = 0;        // the rows Next has given
  int Rows_Before = 0;  // a part's rows of other days before its own
  bool Part = false;
  bool Ended = false;  // the end has been checked
  std::optional<Day_File_Failure> Failed;
};
