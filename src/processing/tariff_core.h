#pragma once
// The state of the records and their jobs, and the operations on it: the day-file
// directory, the running job and its period, the statistics, the sort flags, the
// record store and its readers. It reaches the screen only through a Core_View. The state is read through the
// accessors below and changed only by the core's own operations.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include "data/record_store.h"
#include "data/settings.h"
#include "processing/core_view.h"
#include "processing/day_problems.h"
#include "processing/filter.h"
#include "processing/job_period.h"
#include "processing/missing_days.h"
#include "processing/record_sink.h"
#include "processing/sort_job.h"
#include "processing/statistics.h"
#include "processing/store_readers.h"

// What the running job does; held as a signed 32-bit value. The names are used
// unqualified, but a job kind never turns into a number, nor a number into one.
enum class Job_Kind : int32_t { jsIdle = 0, jsUpdate = 1, jsFilter = 2, jsSort = 3 };
using enum Job_Kind;

// How long the window lets one tick of an update or filter job read further days
// (it always reads at least one): short enough to leave the 20 ms timer's events
// room for repainting and for "Остановить".
inline constexpr std::chrono::milliseconds Window_Tick_Budget{15};

class Tariff_Core {
 public:
  explicit Tariff_Core(Core_View& view) : View(view) {}
  Tariff_Core(const Tariff_Core&) = delete;
  Tariff_Core& operator=(const Tariff_Core&) = delete;
  // A running sort job's worker is cancelled and joined.
  ~Tariff_Core() = default;

  // --- state ---
  Job_Kind Job_State() const { return State; }
  double Cur_Date() const { return Day_Cursor; }
  double End_Date() const { return Last_Day; }
  // The first day of the running or last update or filter job.
  double First_Date() const { return First_Day; }
  const std::string& Tariff_Dir() const { return Day_Dir; }
  // The directory of the day files, with its trailing separator (the command line's
  // --dir); Start reads it from the settings file instead.
  void Set_Tariff_Dir(std::string dir) { Day_Dir = std::move(dir); }
  const Stat_Counters& Stats() const { return Counters; }
  const std::array<bool, 16>& Sort_Flags() const { return Group_Flags; }
  int32_t Sort_Cursor() const { return Column_Cursor; }
  // The record store. While a sort job runs its worker reads the list; nothing
  // changes it until the job ends.
  const Call_List& List() const { return Records; }

  // --- start ---
  // The core's part of the window's creation: job idle, settings read from
  // config_path, statistics reset and shown, sort flags cleared.
  void Start(const std::string& config_path = "config.ini");
  // Why the settings file was not read at Start, if it exists but could not be (the
  // default directory is used then).
  const std::optional<Read_Failure>& Settings_Problem() const { return Config_Problem; }

  // --- jobs ---
  // Starts a job; an update or filter job reads the days of `period` (a sort job has
  // none and is given {}). The period has no default, so that no caller of an update
  // or filter job can leave it out.
  void Job_Start(Job_Kind kind, const Job_Period& period);
  // True while the running job reads day files (an update or filter job).
  bool Reads_Days() const { return Reads_Days(State); }
  static bool Reads_Days(Job_Kind kind) { return kind == jsUpdate || kind == jsFilter; }
  // One step of the running job. A tick that falls due while another tick is
  // still running (a message box of a tick runs a nested event loop) is dropped.
  // An update or filter tick reads one day, and further days while the tick's work
  // stays within the tick budget; a sort tick shows the progress of the sort job's
  // worker, one column a tick, and finishes the job once the worker is done.
  void Job_Tick();
  // Ends the running job: the table shows the records read so far, or a sort job's
  // new order; a sort job whose order is not complete yet is cancelled and leaves
  // the table and the store as they were.
  void Job_Finish();
  // Blocks until the next tick has something to show (a sort job's worker has done
  // the column that the next tick shows); returns at once for other jobs. For callers
  // without a timer, such as the command line.
  void Job_Wait() const;
  // The time one update or filter tick may spend reading further days; zero (the
  // start) reads one day a tick.
  void Set_Tick_Budget(std::chrono::microseconds budget) { Tick_Budget = budget; }

  // --- record store ---
  // Empties the store. Before the records go, a running sort job's worker is
  // cancelled and joined, every registered reader is told (Store_Reader::Store_Freeing:
  // it stops its threads and drops its references) and the view's table is reset.
  void Store_Free();
  // The readers told by Store_Free, any number, in the order they were added. A reader
  // is removed before it is destroyed, and stopped before the core is (the records go
  // with it).
  void Add_Reader(Store_Reader& reader);
  void Remove_Reader(Store_Reader& reader);
  // The records now, as a reader of the store takes them: while an update or filter job
  // runs, those read so far; otherwise those the table shows (none when the table was
  // not filled since the store was last freed). Read_So_Far gives the records in list
  // order; Stored_Now the store's bytes (Call_List::Stored_Bytes), for a worker thread
  // that reads them while the list grows. Both throw std::bad_alloc.
  bool Table_Holds_Records() const { return Table_Filled && Records.Count > 0; }
  std::vector<const Record_Slot*> Read_So_Far() const;
  std::vector<std::span<const uint8_t>> Stored_Now() const;

  // --- day loading ---
  // Reads Tariff_Dir + name + ".txt" into the store ("yyyymmdd" name), filtering
  // during a filter job, counting every stored record.
  void Day_Load(std::string_view name);
  // The day files of the running or last update or filter job that could not be read
  // or held durations that did not convert (the view is told when the job ends).
  const Day_Problems& Problems() const { return Problems_Found; }
  // The days of the running or last update or filter job, among those read so far,
  // for which no day file existed.
  const Missing_Days& Days_Without_File() const { return Missing; }
  // The end the view gave for the running or last update or filter job when it lay
  // before the start (the job read the start day alone); nothing otherwise.
  const std::optional<double>& Reversed_End() const { return Given_End; }
  // From now on Day_Load hands accepted lines to `sink` (none: to the store again).
  void Set_Record_Sink(Record_Sink* sink) { Sink = sink; }
  // With a sink that splits by days (Record_Sink::Splits), an update or filter tick
  // reads up to `threads` days at once, each on a thread of its own, and adds what
  // they found in the days' order (the view is asked for the filter once a tick). 1,
  // the start: one day after the other.
  void Set_Day_Threads(int threads) { Day_Threads = threads; }

  // --- statistics ---
  void Stat_Reset();
  void Stat_Show();

  // --- grouping sort ---
  void Sort_Prepare();
  void Sort_Step();

  // --- report ---
  // The filter values that the report's filter section shows: the current ones
  // while a filter job runs; those at the end of the filter job whose records the
  // table holds (a later sort job keeps them, the next update or filter job clears
  // them); nothing otherwise.
  std::optional<Filter_Settings> Report_Filter();

  // True when the running or last job met a failed memory request (and told the view):
  // its records, order or table are not complete.
  bool Ran_Short_Of_Memory() const { return Memory_Short; }

  // True while Job_Tick is running (tests and the window may look).
  bool In_Tick() const { return Tick_Running; }

  // --- test hooks ---
  // The store's: after this many more appends every append fails for lack of memory.
  void Fail_Appends_After(long appends) { Records.Fail_Appends_After(appends); }
  // The sort job's worker (its hooks).
  Sort_Worker& Sort_Job_Worker() { return Sorter; }

 private:
  Core_View& View;
  Job_Kind State = jsIdle;
  double Day_Cursor = 0;
  double Last_Day = 0;
  double First_Day = 0;  // the first day of the running update or filter job
  std::string Day_Dir = Default_Tariff_Dir;
  std::optional<Read_Failure> Config_Problem;
  Stat_Counters Counters;
  std::array<bool, 16> Group_Flags{};
  int32_t Column_Cursor = 15;
  Call_List Records;
  Sort_Worker Sorter;  // after Records: it is joined before the store goes
  std::vector<Store_Reader*> Readers;
  bool Table_Filled = false;  // the view's table took the records since the last Store_Free
  int Bar_Min = 0, Bar_Max = 100, Bar_Position = 0;
  std::chrono::microseconds Tick_Budget{0};
  bool Tick_Running = false;
  bool Memory_Short = false;
  uint64_t Job_Serial = 0;  // raised by every Job_Start and Job_Finish
  // The table's rows of an update or filter job, collected tick by tick as the days are
  // read, so that the finishing tick hands them over instead of walking the store.
  std::vector<const Record_Slot*> Rows;
  Call_List::Cursor Rows_Next;  // the first record whose row is not collected yet
  bool Rows_Complete = false;   // false after a failed memory request: Table_Fill walks
  void Collect_Rows();
  std::optional<Filter_Settings> Finished_Filter;
  Day_Problems Problems_Found;
  Missing_Days Missing;
  std::optional<double> Given_End;
  Record_Sink* Sink = nullptr;
  int Day_Threads = 1;
  // How many days the next step of an update or filter tick reads at once.
  int Days_Apart() const;
  // Reads the next count days at once and adds them; false when the job changed
  // (stopped, or another started) while a message box of them was open.
  bool Load_Days_Apart(int count, uint64_t serial);
  void Show_Progress();
};

// The texts the core shows in message boxes (Windows-1251).
std::string Memory_Message();
