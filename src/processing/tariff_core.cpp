#include "processing/tariff_core.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "data/call_record.h"
#include "data/cp1251.h"
#include "processing/sort_job.h"

std::string Memory_Message() {
  return Utf8_To_1251(
      "Недостаточно памяти для загрузки данных. Попробуйте уменьшить диапазон дат или используйте фильтр.");
}

std::string Day_Problems_Message(const Day_Problems& problems) {
  std::string text;
  if (!problems.Unreadable.empty()) {
    text += Utf8_To_1251("Не удалось прочитать файлы данных (они учтены как пустые):");
    for (const Unreadable_Day& day : problems.Unreadable) {
      text += '\n';
      text += Escape_Control_Bytes(day.Path);
      text += ": ";
      text += Escape_Control_Bytes(Read_Failure_Text(day.Why));
    }
  }
  if (!problems.Bad_Durations.empty()) {
    if (!text.empty()) text += "\n\n";
    text += Utf8_To_1251("Продолжительность разговора не распознана (эти звонки учтены без продолжительности):");
    for (const Bad_Duration_Day& day : problems.Bad_Durations) {
      text += '\n';
      text += Escape_Control_Bytes(day.Path);
      text += Utf8_To_1251(": строк ");
      text += std::to_string(day.Count);
      text += Utf8_To_1251(", первая — строка ");
      text += std::to_string(day.First_Line);
      text += Utf8_To_1251(", «");
      text += Escape_Control_Bytes(day.First_Text);
      text += Utf8_To_1251("»");
    }
  }
  return text;
}

void Tariff_Core::Start(const std::string& config_path) {
  State = jsIdle;
  Config_Read config = Read_Config_File(config_path);
  Day_Dir = std::move(config.Tariff_Dir);
  Config_Problem = config.Problem;
  Stat_Reset();
  Group_Flags = {};
}

// ---------------------------------------------------------------- jobs

// Like the progress bar itself, the position stays within its range: after the
// last day of a period the computed position can pass the maximum by one.
void Tariff_Core::Show_Progress() {
  Bar_Position = std::clamp(Bar_Position, Bar_Min, std::max(Bar_Min, Bar_Max));
  View.Show_Progress(Bar_Min, Bar_Max, Bar_Position);
}

void Tariff_Core::Store_Free() {
  Sorter.Join(true);
  // A reader may remove itself or another while it is told: the list is copied.
  const std::vector<Store_Reader*> readers = Readers;
  for (Store_Reader* reader : readers)
    if (std::ranges::find(Readers, reader) != Readers.end()) reader->Store_Freeing();
  Table_Filled = false;
  View.Table_Reset();
  std::vector<const Record_Slot*>().swap(Rows);
  Rows_Next = {};
  Call_List_Free(Records);
}

void Tariff_Core::Add_Reader(Store_Reader& reader) {
  if (std::ranges::find(Readers, &reader) == Readers.end()) Readers.push_back(&reader);
}

void Tariff_Core::Remove_Reader(Store_Reader& reader) { std::erase(Readers, &reader); }

std::vector<const Record_Slot*> Tariff_Core::Read_So_Far() const {
  std::vector<const Record_Slot*> read;
  if (!Reads_Days() && !Table_Holds_Records()) return read;
  read.reserve(static_cast<size_t>(std::max(Records.Count, 0)));
  Records.Walk([&](const Record_Slot* slot) { read.push_back(slot); });
  return read;
}

std::vector<std::span<const uint8_t>> Tariff_Core::Stored_Now() const {
  if (!Reads_Days() && !Table_Holds_Records()) return {};
  return Records.Stored_Bytes();
}

void Tariff_Core::Job_Start(Job_Kind kind, const Job_Period& period) {
  if (Reads_Days(kind)) {
    Stat_Reset();
    Day_Cursor = period.First;
    First_Day = Day_Cursor;
    // Made whole again here, for a value built by hand.
    Last_Day = std::max(period.Last, period.First);
    Given_End = period.Reversed_End;
    Missing = {};
    Bar_Max = static_cast<int>(std::trunc(Last_Day - Day_Cursor + 1));
    Bar_Position = 0;
    Show_Progress();
    Store_Free();
    Finished_Filter.reset();
    Problems_Found = {};
    Rows_Complete = true;
  } else if (kind == jsSort) {
    Sort_Prepare();
    // The worker reads the store while the ticks only show its progress: nothing
    // changes the store until Job_Finish has joined it.
    Sorter.Start(Records, Group_Flags);
  } else {
    return;
  }
  State = kind;
  ++Job_Serial;
  Memory_Short = false;
  View.Set_Job_Running(true);
}

void Tariff_Core::Job_Tick() {
  if (Tick_Running) return;  // a tick is already under way (a message box of it is open)
  Tick_Running = true;
  struct Reset {
    bool& Flag;
    ~Reset() { Flag = false; }
  } reset{Tick_Running};

  if (Reads_Days()) {
    if (Day_Cursor > Last_Day) {
      Job_Finish();
      return;
    }
    using Clock = std::chrono::steady_clock;
    const uint64_t serial = Job_Serial;
    const Clock::time_point start = Clock::now();
    Clock::duration longest{0};
    do {
      const Clock::time_point day_start = Clock::now();
      const int64_t files_before = Counters.Files_Read;
      const int apart = Days_Apart();
      bool same_job = true;
      if (apart > 1) {
        same_job = Load_Days_Apart(apart, serial);
      } else {
        Day_Load(Day_Stamp(Day_Cursor));
        same_job = serial == Job_Serial;
      }
      if (!same_job) {
        // The operator stopped the job, or stopped it and started another, while a
        // message box of this day was open: the day cursor belongs to that job now.
        if (State == jsIdle) Stat_Show();
        return;
      }
      if (apart == 1) {
        // Day_Load counts a day as a file exactly when an entry of its name exists.
        if (Counters.Files_Read == files_before) Missing.Add(Day_Cursor);
        Day_Cursor = Day_Cursor + 1;
      }
      const Clock::time_point now = Clock::now();
      longest = std::max(longest, now - day_start);
      // One more day only if one more of the longest so far still fits.
      if (now - start + longest > Tick_Budget) break;
    } while (Day_Cursor <= Last_Day);
    Collect_Rows();
    Stat_Show();
    Bar_Position = Bar_Max - static_cast<int>(std::trunc(Last_Day - Day_Cursor));
    Show_Progress();
  } else if (State == jsSort) {
    Sort_Step();
  }
}

void Tariff_Core::Collect_Rows() {
  if (!Rows_Complete) return;
  if (static_cast<size_t>(Records.Count) == Rows.size()) return;
  try {
    if (Rows.capacity() == 0 && Day_Cursor <= Last_Day) {
      // Room for the whole period at the pace of the days read so far, and a quarter
      // more: pages that are never written cost nothing, and one block is never copied.
      const double days_read = std::max(1.0, std::trunc(Day_Cursor - First_Day));
      const double days = std::trunc(Last_Day - First_Day) + 1;
      Rows.reserve(static_cast<size_t>(static_cast<double>(Records.Count) / days_read * days * 1.25));
    }
    // Update and filter jobs start from an empty store, which stays in read order.
    Rows_Next = Records.Walk_Own([&](const Record_Slot* slot) { Rows.push_back(slot); }, Rows_Next);
  } catch (const std::bad_alloc&) {
    // The finishing tick walks the store instead.
    Rows_Complete = false;
    std::vector<const Record_Slot*>().swap(Rows);
  }
}

void Tariff_Core::Job_Wait() const {
  if (State == jsSort && Column_Cursor >= 0) Sorter.Wait_For(Column_Cursor);
}

void Tariff_Core::Job_Finish() {
  // A table that cannot get the memory for its rows keeps what it showed; the store
  // keeps every record.
  bool memory_short = false;
  try {
    if (State == jsSort) {
      if (Sorter.Join(true) == Sort_Worker::Outcome::Done) {
        // The worker computed the order; the list takes it here, on this thread.
        Sort_Order order = Sorter.Take_Order();
        Sorter.Apply(Records, order);
        View.Table_Fill_Rows(Records, std::move(order.Rows));
        Table_Filled = true;
      }
    } else if (Reads_Days()) {
      Collect_Rows();  // also the records of a day whose message box was open at "Остановить"
      if (Rows_Complete)
        View.Table_Fill_Rows(Records, std::move(Rows));
      else
        View.Table_Fill(Records);
      Table_Filled = true;
      std::vector<const Record_Slot*>().swap(Rows);
      Rows_Next = {};
    } else {
      View.Table_Fill(Records);
      Table_Filled = true;
    }
  } catch (const std::bad_alloc&) {
    memory_short = true;
  }
  const bool read_days = Reads_Days();
  if (State == jsFilter) Finished_Filter = View.Filter_Values();
  State = jsIdle;
  ++Job_Serial;
  Bar_Position = Bar_Min;
  Show_Progress();
  View.Set_Job_Running(false);
  if (memory_short) {
    Memory_Short = true;
    View.Message_Box(Memory_Message());
  }
  if (read_days && !Problems_Found.Empty()) View.Show_Day_Problems(Problems_Found);
}

std::optional<Filter_Settings> Tariff_Core::Report_Filter() {
  if (State == jsFilter) return View.Filter_Values();
  return Finished_Filter;
}

// ---------------------------------------------------------------- statistics

void Tariff_Core::Stat_Reset() {
  Counters = Stat_Counters{};
  Stat_Show();
}

void Tariff_Core::Stat_Show() { View.Show_Stats(Stat_Texts(Counters)); }

// ---------------------------------------------------------------- grouping

void Tariff_Core::Sort_Prepare() {
  std::array<bool, 16> checks = View.Group_Checks();
  for (int column : Group_Columns) Group_Flags[column] = checks[column];
  Bar_Min = 0;
  Bar_Max = 15;
  Bar_Position = 0;
  Show_Progress();
  Column_Cursor = 15;
}

void Tariff_Core::Sort_Step() {
  if (Sorter.Next_Column() < 0 && Sorter.Result() == Sort_Worker::Outcome::Out_Of_Memory) {
    Job_Finish();  // the table and the store as they were
    Memory_Short = true;
    View.Message_Box(Memory_Message());
    return;
  }
  if (Column_Cursor < 0) {
    Job_Finish();
    return;
  }
  if (Sorter.Next_Column() >= Column_Cursor) return;  // the worker is still at this column
  Bar_Position = 15 - Column_Cursor;
  Show_Progress();
  Column_Cursor = Column_Cursor - 1;
}
