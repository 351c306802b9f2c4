#pragma once
// Qt side of the report text: the moment of building in the user's settings.
#include <QDateTime>

#include "processing/core_view.h"
#include "processing/tariff_core.h"
#include "report_text.h"

// Sets snapshot.Built_At and snapshot.Long_Time from a local date-time: the time of
// day in the system locale's long time format without any time-zone part (Windows-1251).
void Report_Set_Moment(Report_Snapshot& snapshot, const QDateTime& local);

// The snapshot that "&Отчет" reports: the moment of building, the period of the
// view's pickers, the filter section and the statistics captions from the core's
// state, and the call table. The window, the command line and the tests take it
// here, and only here.
Report_Snapshot Report_Take_Snapshot(Tariff_Core& core, Core_View& view, const Table_Cells& table,
                                     const QDateTime& moment);
