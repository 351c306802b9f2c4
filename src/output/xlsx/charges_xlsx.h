#pragma once
// The call charges as a workbook, the sections of the charges report as sheets:
// "Абоненты" (number as text that keeps its leading zeros, name, department, calls,
// talk time as a duration, cost in rubles), "Направления" (each rate of the plan: its
// calls, billed minutes and cost), "Отделы" (with a subscriber directory only),
// "Итого" (the period of the calls, the moment of building, the plan, the directory
// and the counts of the totals) and "Без тарифа" (the numbers no rate fits, with their
// calls). Each table ends with its totals row; a table of more rows than a sheet holds
// goes on over sheets "Абоненты (2)", "Абоненты (3)" and so on.
// Money is counted in whole kopecks and becomes rubles only in its cell. Plain C++
// over Xlsx_Book.
#include "output/text/charges_text.h"
#include "output/xlsx/xlsx_book.h"

// Writes the sheets into an open book; the caller closes it. snapshot: the period and
// the moment of building, as the charges text has them. sheet_rows: the rows of a
// sheet, its title row included.
void Charges_Xlsx_Sheets(Xlsx_Book& book, const Report_Snapshot& snapshot, const Charges_Report& report,
                         int sheet_rows = Xlsx_Sheet_Rows);
