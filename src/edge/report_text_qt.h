#pragma once
// Qt side of the report text: the moment of building in the user's settings.
#include <QDateTime>
#include <QLocale>
#include <QString>

#include "output/text/report_text.h"
#include "processing/core_view.h"
#include "processing/tariff_core.h"

// The locale whose formats the Russian interface writes dates and times in: the
// default locale (the system's, unless the program set another) when its language
// is Russian, otherwise Russian as written in Russia.
QLocale Interface_Locale();

// The user's long time format of a locale, as the report writes the time of day:
// the locale's long time format without any time-zone part; under Russian settings
// the hours go without a leading zero ("9:05:07", "14:30:05").
QString Long_Time_Format(const QLocale& locale);

// Sets snapshot.Built_At and snapshot.Long_Time from a local date-time: the time of
// day in the long time format of Interface_Locale() (Windows-1251).
void Report_Set_Moment(Report_Snapshot& snapshot, const QDateTime& local);

// The snapshot that "&Отчет" reports: the moment of building, the period of the
// pickers (or the command line's --from and --to), the filter section and the statistics captions from the core's
// state (the call table's rows go to the report beside it). The window, the command
// line and the tests take it here, and only here.
Report_Snapshot Report_Take_Snapshot(Tariff_Core& core, double period_start, double period_end,
                                     const QDateTime& moment);
