#pragma once
// The traffic load as a workbook: a sheet "Показатели" with the period, the records
// counted and left out and the figures (busy hour, peak of simultaneous calls, lines
// needed, blocking at the peak), a sheet "По часам" with calls and Erlangs by clock
// hour for each call type in the shown order and in all, and a sheet "По суткам" with
// each day's calls and Erlang-hours. Numbers, dates and clock times as such. Plain C++
// over Xlsx_Book.
#include "output/xlsx/xlsx_book.h"
#include "processing/traffic.h"

// Writes the sheets into an open book; the caller closes it.
void Traffic_Xlsx_Sheets(Xlsx_Book& book, const Traffic_Result& traffic);
