#pragma once
// The charges of another period, for a comparison: its day files read by a core of its
// own (the report's statistics and store stay those of its own period), each accepted
// record rated as it is read and none kept. The command line and the charges window
// (on a worker thread) both read the other period with it.
#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "data/days_off.h"
#include "data/subscriber_directory.h"
#include "data/tariff_plan.h"
#include "processing/charges.h"
#include "processing/day_problems.h"
#include "processing/filter.h"
#include "processing/job_period.h"
#include "processing/missing_days.h"

struct Period_Charges_Request {
  std::string Dir;  // the day files' folder (file system bytes)
  Job_Period Period;
  std::optional<Filter_Settings> Filter;  // the filter that applies, or all the records
  const Tariff_Plan* Plan = nullptr;
  const Days_Off_Calendar* Calendar = nullptr;      // null: Monday to Friday are worked
  const Subscriber_Directory* Directory = nullptr;  // may be null
  int Day_Threads = 1;                              // Tariff_Core::Set_Day_Threads
};

struct Period_Charges {
  std::optional<Charges_Result> Result;  // none when stopped or failed
  // Why there is no result; each caller words it.
  enum class Failure { None, Stopped, Out_Of_Memory, Changed } Why = Failure::None;
  std::string Changed_Path;    // Changed: the day file that changed while read
  size_t Unreadable_Days = 0;  // day files that could not be read (their calls are missing)
  int64_t Files_Read = 0;      // day files of the period found
  Missing_Days Without_File;   // the days of the period without a day file
};

// The messages the reading gives (day problems, message boxes, Windows-1251), and its
// progress (the core's progress bar: min, max, position); any may be empty.
struct Period_Charges_Report {
  std::function<void(const Day_Problems&)> Problems;
  std::function<void(const std::string&)> Message;
  std::function<void(int min, int max, int position)> Progress;
};

// Reads and rates the period; checks stop between the core's ticks. Throws
// std::bad_alloc only where the core does not catch it.
Period_Charges Read_Period_Charges(const Period_Charges_Request& request, const std::atomic<bool>& stop,
                                   const Period_Charges_Report& report = {});
