#include "processing/tariff_core.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "data/call_record.h"
#include "data/cp1251.h"
#include "processing/grouping.h"

std::string Memory_Message() {
  return Utf8_To_1251(
      "Недостаточно памяти для загрузки данных. Попробуйте уменьшить диапазон дат или используйте фильтр.");
}

std::string Bad_Duration_Message(std::string_view path, long count, long first_line,
                                 std::string_view first_text) {
  std::string text = Utf8_To_1251("Файл ");
  text += path;
  text += Utf8_To_1251(": продолжительность разговора не распознана в строках: ");
  text += std::to_string(count);
  text += Utf8_To_1251(" (первая — строка ");
  text += std::to_string(first_line);
  text += Utf8_To_1251(", «");
  text += first_text;
  text += Utf8_To_1251("»). Эти звонки учтены без продолжительности.");
  return text;
}

void Tariff_Core::Start(const std::string& config_path) {
  Job_State = jsIdle;
  Tariff_Dir = Read_Config(config_path);
  Stat_Reset();
  Sort_Flags = {};
}

// ---------------------------------------------------------------- jobs

// Like the progress bar itself, the position stays within its range: after the
// last day of a period the computed position can pass the maximum by one.
void Tariff_Core::Show_Progress() {
  PB_Position = std::clamp(PB_Position, PB_Min, std::max(PB_Min, PB_Max));
  View.Show_Progress(PB_Min, PB_Max, PB_Position);
}

void Tariff_Core::Job_Start(int32_t kind) {
  if (kind == jsUpdate || kind == jsFilter) {
    Stat_Reset();
    Cur_Date = View.Period_Start();
    End_Date = View.Period_End();
    if (End_Date < Cur_Date) End_Date = Cur_Date;
    PB_Max = static_cast<int>(std::trunc(End_Date - Cur_Date + 1));
    PB_Position = 0;
    Show_Progress();
    View.Table_Reset();
    Call_List_Free(List);
    Finished_Filter.reset();
  } else if (kind == jsSort) {
    Sort_Prepare();
  } else {
    return;
  }
  Job_State = kind;
  ++Job_Serial;
  View.Set_Job_Running(true);
}

void Tariff_Core::Job_Tick() {
  if (Tick_Running) return;  // a tick is already under way (a message box of it is open)
  Tick_Running = true;
  struct Reset {
    bool& Flag;
    ~Reset() { Flag = false; }
  } reset{Tick_Running};

  if (Job_State == jsUpdate || Job_State == jsFilter) {
    if (Cur_Date > End_Date) {
      Job_Finish();
      return;
    }
    const uint64_t serial = Job_Serial;
    Day_Load(Day_Stamp(Cur_Date));
    if (serial != Job_Serial) {
      // The operator stopped the job, or stopped it and started another, while a
      // message box of this day was open: the day cursor belongs to that job now.
      if (Job_State == jsIdle) Stat_Show();
      return;
    }
    Cur_Date = Cur_Date + 1;
    Stat_Show();
    PB_Position = PB_Max - static_cast<int>(std::trunc(End_Date - Cur_Date));
    Show_Progress();
  } else if (Job_State == jsSort) {
    Sort_Step();
  }
}

void Tariff_Core::Job_Finish() {
  View.Table_Fill(List);
  if (Job_State == jsFilter) Finished_Filter = View.Filter_Values();
  Job_State = jsIdle;
  ++Job_Serial;
  PB_Position = PB_Min;
  Show_Progress();
  View.Set_Job_Running(false);
}

std::optional<Filter_Settings> Tariff_Core::Report_Filter() {
  if (Job_State == jsFilter) return View.Filter_Values();
  return Finished_Filter;
}

// ---------------------------------------------------------------- statistics

void Tariff_Core::Stat_Reset() {
  Stats = Stat_Counters{};
  Stat_Show();
}

void Tariff_Core::Stat_Show() { View.Show_Stats(Stat_Texts(Stats)); }

// ---------------------------------------------------------------- grouping

void Tariff_Core::Sort_Prepare() {
  std::array<bool, 16> checks = View.Group_Checks();
  for (int column : Group_Columns) Sort_Flags[column] = checks[column];
  PB_Min = 0;
  PB_Max = 15;
  PB_Position = 0;
  Show_Progress();
  Sort_Cursor = 15;
}

void Tariff_Core::Sort_Step() {
  if (Sort_Cursor < 0) {
    Job_Finish();
    return;
  }
  if (Sort_Flags[Sort_Cursor]) Sort_By_Key(Sort_Cursor);
  PB_Position = 15 - Sort_Cursor;
  Show_Progress();
  Sort_Cursor = Sort_Cursor - 1;
}

void Tariff_Core::Sort_By_Key(int column) { ::Sort_By_Key(List, column); }
