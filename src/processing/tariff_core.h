#pragma once
// The state of the program and the operations on it: the day-file directory, the
// running job and its period, the statistics, the sort flags and the record store.
// It reaches the screen only through a Core_View.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include "data/record_store.h"
#include "data/settings.h"
#include "processing/core_view.h"
#include "processing/filter.h"
#include "processing/record_sink.h"
#include "processing/statistics.h"

enum Job_Kind : int32_t { jsIdle = 0, jsUpdate = 1, jsFilter = 2, jsSort = 3 };

class Tariff_Core {
 public:
  explicit Tariff_Core(Core_View& view) : View(view) {}
  Tariff_Core(const Tariff_Core&) = delete;
  Tariff_Core& operator=(const Tariff_Core&) = delete;

  // --- state ---
  int32_t Job_State = jsIdle;
  double Cur_Date = 0;
  double End_Date = 0;
  std::string Tariff_Dir = Default_Tariff_Dir;
  Stat_Counters Stats;
  std::array<bool, 16> Sort_Flags{};
  int32_t Sort_Cursor = 15;
  Call_List List;
  // PB_Do as last handed to the view.
  int PB_Min = 0, PB_Max = 100, PB_Position = 0;

  // --- start ---
  // The core's part of the window's creation: job idle, settings read from
  // config_path, statistics reset and shown, sort flags cleared.
  void Start(const std::string& config_path = "config.ini");

  // --- jobs ---
  void Job_Start(int32_t kind);
  // One step of the running job. A tick that falls due while another tick is
  // still running (a message box of a tick runs a nested event loop) is dropped.
  void Job_Tick();
  void Job_Finish();

  // --- day loading ---
  // Reads Tariff_Dir + name + ".txt" into the store ("yyyymmdd" name), filtering
  // during a filter job, counting every stored record.
  void Day_Load(std::string_view name);
  // From now on Day_Load hands accepted lines to `sink` (none: to the store again).
  void Set_Record_Sink(Record_Sink* sink) { Sink = sink; }

  // --- statistics ---
  void Stat_Reset();
  void Stat_Show();

  // --- grouping sort ---
  void Sort_Prepare();
  void Sort_Step();
  void Sort_By_Key(int column);

  // --- report ---
  // The filter values that the report's filter section shows: the current ones
  // while a filter job runs; those at the end of the filter job whose records the
  // table holds (a later sort job keeps them, the next update or filter job clears
  // them); nothing otherwise.
  std::optional<Filter_Settings> Report_Filter();

  // True while Job_Tick is running (tests and the window may look).
  bool In_Tick() const { return Tick_Running; }

 private:
  Core_View& View;
  bool Tick_Running = false;
  uint64_t Job_Serial = 0;  // raised by every Job_Start and Job_Finish
  std::optional<Filter_Settings> Finished_Filter;
  Record_Sink* Sink = nullptr;
  void Show_Progress();
};

// The texts the core shows in message boxes (Windows-1251).
std::string Memory_Message();
// After a day file with durations that do not convert.
std::string Bad_Duration_Message(std::string_view path, long count, long first_line,
                                 std::string_view first_text);
