#pragma once
// The call table as CSV (RFC 4180): the sixteen column titles as the first record,
// then one record per table row in the table's order. Shared by the window's export
// and tariff-report --format csv; plain C++ over the cells.
#include <functional>
#include <string>
#include <string_view>

#include "output/text/call_table.h"

// A cell that a spreadsheet would take for a formula: one that starts with "=", "@",
// a tab or a carriage return, or with "+" or "-" followed by anything but digits only
// (so "+79161234567", "-15" and the state "-" are plain values).
bool Csv_Formula_Like(std::string_view cell);

// One CSV field: quoted when it holds the separator, a double quote, CR or LF (a
// double quote inside is doubled), otherwise as it stands. A formula-like cell is
// neutralised the way spreadsheets expect it: quoted, with an apostrophe before it.
void Csv_Field(std::string& record, std::string_view cell, char separator);

// The title record: the sixteen column titles, into line.
std::string_view Csv_Title_Record(char separator, std::string& line);

// The record of one table row, into line (reused from row to row).
std::string_view Csv_Row_Record(const Row_Buffer& buffer, char separator, std::string& line);

// Hands every record of the table to `record`, as Windows-1251 bytes without the line
// end: the titles first, then one record per row that rows gives, until it gives no
// more. The one empty row of a table without records is no record of its own, so such
// a table gives the title record only.
void Table_Csv_Records(Row_Source& rows, char separator, const std::function<void(std::string_view)>& record);
