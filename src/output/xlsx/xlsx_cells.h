#pragma once
// What the texts of the call table and the statistics are as spreadsheet values. Dates
// and times are numbers of days counted from 30 December 1899, as the program's own
// date-times and the spreadsheets' (which agree from 1 March 1900 on); a time of day or
// a duration is a fraction of a day or a number of days.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "output/text/call_table.h"
#include "output/text/report_text.h"
#include "output/xlsx/xlsx_book.h"

// Text: written as text (identifiers keep their leading zeros). Whole: a whole number
// without leading zeros. Date: "dd.mm.yyyy". Time: a time of day "HH:MM:SS". Duration:
// "DD:HH:MM:SS" (days, hours, minutes, seconds, two digits each).
enum class Xlsx_Kind { Text, Whole, Date, Time, Duration };

// The kind of each call-table column: the row number a whole number; the dates, the
// times of day, the waiting time and the talk duration as such; everything else
// (module, call type, state, release, lines, list numbers, category) text.
extern const std::array<Xlsx_Kind, Col_Count> Call_Column_Kind;

// The spreadsheet number of a text of this kind; nothing when the text is not of that
// form (it then stays text) or the kind is Text. Dates before 1 March 1900, which
// spreadsheets count differently, stay text too.
std::optional<double> Xlsx_Number(Xlsx_Kind kind, std::string_view text);

// The seconds of a statistics time caption "D:HH:MM:SS" (days without leading zeros,
// a minus before a negative total); nothing for any other text.
std::optional<int64_t> Caption_Seconds(std::string_view caption);

// The report's period and moment of building in rows row and row + 1 (label, then the
// first and last day; label, then the moment), as dates where spreadsheets count the
// days as the program does; returns the row after them.
int Xlsx_Period_Rows(Xlsx_Book& book, int row, const Report_Snapshot& snapshot);
