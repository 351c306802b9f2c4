#pragma once
// The suspicious calls as a workbook: "Правила" (each rule, its kind and its findings,
// or why it was not looked at) and "Находки" (a row for each call behind a finding, a
// volume or spike finding one row of its day, as the CSV has them: rule, kind,
// subscriber as text, name, department, date, time, number as text, calls, duration,
// cost in rubles, record). More rows than a sheet holds go on over "Находки (2)" and
// so on. Plain C++ over Xlsx_Book.
#include "output/text/alerts_text.h"
#include "output/xlsx/xlsx_book.h"

// Writes the sheets into an open book; the caller closes it. sheet_rows: the rows of a
// sheet, its title row included.
void Alerts_Xlsx_Sheets(Xlsx_Book& book, const Alerts_Report& report, int sheet_rows = Xlsx_Sheet_Rows);
