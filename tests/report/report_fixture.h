#pragma once
// The snapshot the report tests start from: built on 12.05.2006 at 14:30:05, the
// period 01.05.2006 to 12.05.2006, all statistics zero, no filter section.
#include "common/cells_rows.h"
#include "data/date_time.h"
#include "output/text/report_text.h"
#include "processing/statistics.h"

inline Report_Snapshot Snapshot() {
  Report_Snapshot s;
  s.Built_At = Civil_Date_Time{2006, 5, 12, 14, 30, 5, 0};
  s.Long_Time = "14:30:05";
  s.Period_Start = Encode_Date(2006, 5, 1);
  s.Period_End = Encode_Date(2006, 5, 12);
  Stat_Counters stats;
  s.Captions = Stat_Texts(stats);
  return s;
}
