#pragma once
// The call table as a workbook: a sheet "Звонки" with the sixteen column titles and one
// row per table row, the rows that CSV export writes, each cell typed by its column
// (Call_Column_Kind): the row number a number, dates, times of day and durations as
// such, identifiers as text that keeps its leading zeros, and a cell that does not
// read as its column's kind as the text it is. The title row stays in view and carries
// an autofilter. A table of more rows than a sheet holds goes on over sheets
// "Звонки (2)", "Звонки (3)" and so on. The cells of a record that the cutting rule
// split into shifted cells (Row_Cells_In_Place false) are text, as no column's kind
// fits them. After them a sheet "Статистика": the report's five statistics lines
// (label, count, duration), its period, its moment of building and the number of rows
// with shifted cells. Plain C++ over Xlsx_Book.
#include "output/text/call_table.h"
#include "output/text/report_text.h"
#include "output/xlsx/xlsx_book.h"

// Writes the sheets into an open book, reading rows until it gives no more; the caller
// closes the book. sheet_rows: the rows of a sheet, its title row included.
void Table_Xlsx_Sheets(Xlsx_Book& book, Row_Source& rows, const Report_Snapshot& snapshot,
                       int sheet_rows = Xlsx_Sheet_Rows);
