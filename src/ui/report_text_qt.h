#pragma once
// Qt side of the report text: the moment of building in the user's settings.
#include <QDateTime>
#include "report_text.h"

// Sets snapshot.Built_At and snapshot.Long_Time from a local date-time: the time of
// day in the system locale's long time format without any time-zone part (Windows-1251).
void Report_Set_Moment(Report_Snapshot& snapshot, const QDateTime& local);
