#pragma once
// The row lines of a streamed report or CSV, laid out on several threads and written in
// order.
//
// Each counted part's rows are known to start at the number after the rows of the parts
// before it, so parts can be laid out apart: lane k of n takes parts k, k + n, k + 2n, ...
// and writes each part's lines (the report's row lines, or the CSV's records), already
// in the output's encoding, into its own blocks in turn; the calling thread writes the
// blocks to the output in the parts' order, and only it touches the output. A part is
// read and checked as Streamed_Rows reads the whole table, so the first part (in the
// parts' order) that ends the rows ends them here too, after the rows before it have
// been written; the lanes then stop at their next block.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/cli/report_output.h"
#include "app/cli/streamed_rows.h"
#include "processing/filter.h"

// What Write_Report_Rows did.
struct Report_Rows_End {
  bool Started = false;                     // false: the lanes could not be started, nothing was written
  std::optional<Day_File_Failure> Failure;  // the day that ended the rows
};

// True when the rows of counted can be laid out on lanes: records in the table (a table
// without any has its one empty row), fewer than a row number can count, and two days.
bool Report_Rows_Can_Split(const Day_Sizes& counted);

// The line of one row (Windows-1251, without its end), into the lane's reused string:
// Report_Row_Line, or a CSV record. Called on the lanes' threads at once.
using Row_Layout = std::function<std::string_view(const Row_Buffer&, std::string&)>;

// Writes the line `layout` makes of every counted record to output, in order, laid out
// on `lanes` threads (at least 2); once they have started, `before_rows` writes what
// comes before the rows. Throws std::bad_alloc after the lanes have stopped when one of
// them ran short of memory; the rows before its day have been written then.
Report_Rows_End Write_Report_Rows(const Day_Sizes& counted, const std::optional<Filter_Settings>& filter,
                                  const Row_Layout& layout, Report_Output& output, int lanes,
                                  const std::function<void()>& before_rows);
