#pragma once
// The report text: a plain function of a snapshot of what the window shows and of the
// call table's rows, read once in order.
// Lines are Windows-1251 bytes without line ends.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include "data/date_time.h"
#include "output/text/call_table.h"
#include "processing/filter.h"
#include "processing/statistics.h"

struct Report_Snapshot {
  Civil_Date_Time Built_At;               // the moment of building (local time)
  std::string Long_Time;                  // its time of day in the user's long time format
  double Period_Start = 0;                // DTP_Start
  double Period_End = 0;                  // DTP_End
  std::optional<Filter_Settings> Filter;  // the filter section, when there is one
  Stat_Captions Captions;                 // the statistics labels
};

// One of the report's five statistics lines: the text before the count (Windows-1251,
// 23 characters with its trailing blanks), and the captions of its count and time.
struct Report_Stat_Line {
  std::string_view Label;
  Stat_Caption_Index Count;
  Stat_Caption_Index Time;
};
// The statistics lines in the report's order: internal, outgoing, incoming, transit
// calls and all of them.
const std::array<Report_Stat_Line, 5>& Report_Stat_Lines();

// Pads with blanks on the right up to width characters; never shortens.
std::string Pad_Right(std::string_view text, size_t width);

// The report's head: the title, the moment of building, the period and, when there is
// one, the filter section (the lines that come before the statistics). The charges
// report starts with the same lines.
void Report_Head_Lines(const Report_Snapshot& snapshot, const std::function<void(std::string_view)>& line);

// The two heading lines that stand over the table's rows.
std::array<std::string_view, 2> Report_Heading_Lines();

// The lines before the table's rows, in order: the head, the statistics and the two
// heading lines.
void Report_Lead_Lines(const Report_Snapshot& snapshot, const std::function<void(std::string_view)>& line);
// The row line of one row of the call table, written into s (grown when needed and
// reused from row to row); the view is valid until s changes.
std::string_view Report_Row_Line(const Row_Buffer& buffer, std::string& s);

// Hands every line of the report to `line`, in order: the lead lines, then one line
// per row of the call table that rows gives, until it gives no more.
void Report_Build_Lines(const Report_Snapshot& snapshot, Row_Source& rows,
                        const std::function<void(std::string_view)>& line);
