#pragma once
// What went wrong with the day files of one update or filter job: files that exist but
// could not be read, and files whose talk durations did not all convert. The job goes
// on through both; the operator is told once, when the job ends.
#include <string>
#include <vector>

#include "data/file_access.h"

struct Unreadable_Day {
  std::string Path;  // the day file's name as the file system has it
  Read_Failure Why;
};

struct Bad_Duration_Day {
  std::string Path;
  long Count = 0;          // records whose duration did not convert
  long First_Line = 0;     // the first of them, counted from 1
  std::string First_Text;  // its duration field as it stands (Windows-1251)
};

struct Day_Problems {
  std::vector<Unreadable_Day> Unreadable;
  std::vector<Bad_Duration_Day> Bad_Durations;
  bool Empty() const { return Unreadable.empty() && Bad_Durations.empty(); }
};

// The one message about them (Windows-1251): every file that could not be read, with
// the system's reason, then every file with durations that did not convert. Bytes of
// the files that would act on a terminal (control bytes) are written escaped, \x1b.
std::string Day_Problems_Message(const Day_Problems& problems);
