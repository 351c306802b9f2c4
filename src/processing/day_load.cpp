// Reading one day file into the record store: the lines come from Day_Lines; here is
// what is done with each of them. Days whose lines go to a sink that splits are read
// several at once, each on a thread of its own, and added in the days' order.
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "data/call_record.h"
#include "data/date_time.h"
#include "data/file_access.h"
#include "processing/day_lines.h"
#include "processing/tariff_core.h"

namespace {

// One day file: its lines filtered (filter: the filter job's values, null for an
// update job), handed to sink or appended to store, counted into counters; a file that
// cannot be read, and durations that do not convert, noted in problems. A failed memory
// request (storing a line, or the read buffer before the first line) leaves the line
// uncounted, ends the file (the records stored before it stay) and calls memory_short.
// False when no entry of that name exists. filter_values runs once the file is open.
bool Read_Day_File(const std::string& path, const std::function<const Filter_Settings*()>& filter_values,
                   Record_Sink* sink, Call_List* store, Stat_Counters& counters, Day_Problems& problems,
                   const std::function<void()>& memory_short) {
  if (!Entry_Exists(path)) return false;
  counters.Files_Read += 1;

  Day_Lines file;
  if (!file.Open(path)) {  // reads as empty; the operator is told when the job ends
    problems.Unreadable.push_back({path, file.Failure()});
    return true;
  }
  const File_Stamp opened = file.Stamp();
  const uint64_t limit = sink ? sink->Day_Opened(path, opened) : Day_Lines::Whole_File;
  // The window cannot change between two lines of one file: one read serves them all.
  const Filter_Settings* const filter = filter_values();
  const bool line_ends = sink && sink->Notes_Line_Ends();

  long line_number = 0;
  Bad_Duration_Day bad;
  bad.Path = path;
  auto handle = [&](std::string_view line) -> bool {
    ++line_number;
    if (!filter || Call_Filter(*filter, line)) {
      if (sink) {
        if (line_ends)
          sink->Record_At(line, file.Taken_Bytes());
        else
          sink->Record(line);
      } else {
        try {
          Call_List_Add(*store, line);
        } catch (const std::bad_alloc&) {
          memory_short();
          return false;
        }
      }
      if (Call_Tally(counters, line) == Tally_Result::Counted_Without_Duration && bad.Count++ == 0) {
        bad.First_Line = line_number;
        bad.First_Text = std::string(Field_Text(line, F_Talk_Dur));
      }
    }
    counters.Lines_Read += 1;
    return true;
  };
  try {
    const Day_Lines::Read_End end = file.Read(limit, handle);
    if (end == Day_Lines::Read_End::Failed) problems.Unreadable.push_back({path, file.Failure()});
    // Read up to no more than its size when opened, a file that ends before was
    // shortened meanwhile: its calls are those of no file as it stood.
    if (end == Day_Lines::Read_End::Short && limit <= opened.Size)
      problems.Unreadable.push_back({path, {Read_Failure::Kind::Changed, 0}});
  } catch (const std::bad_alloc&) {
    memory_short();
  }
  file.Close();

  if (bad.Count > 0) problems.Bad_Durations.push_back(std::move(bad));
  return true;
}

void Add_Counts(Stat_Counters& to, const Stat_Counters& from) {
  to.Files_Read += from.Files_Read;
  to.Lines_Read += from.Lines_Read;
  to.Found_Count += from.Found_Count;
  to.Inner_Count += from.Inner_Count;
  to.In_Count += from.In_Count;
  to.Out_Count += from.Out_Count;
  to.Outer_Count += from.Outer_Count;
  to.Found_Time += from.Found_Time;
  to.Inner_Time += from.Inner_Time;
  to.In_Time += from.In_Time;
  to.Out_Time += from.Out_Time;
  to.Outer_Time += from.Outer_Time;
}

}  // namespace

void Tariff_Core::Day_Load(std::string_view name) {
  Filter_Settings filter;
  Read_Day_File(
      Day_File_Name(Day_Dir, name),
      [&]() -> const Filter_Settings* {
        if (State != jsFilter) return nullptr;
        filter = View.Filter_Values();
        return &filter;
      },
      Sink, &Records, Counters, Problems_Found,
      [this] {
        Memory_Short = true;
        View.Message_Box(Memory_Message());
      });
}

int Tariff_Core::Days_Apart() const {
  if (Day_Threads < 2 || !Sink || !Sink->Splits() || Last_Day < Day_Cursor + 1) return 1;
  const double left = std::trunc(Last_Day - Day_Cursor) + 1;
  // Several days for each thread: a thread may take milliseconds to get a processor
  // (one that was idle), and the threads that run take more of the days meanwhile.
  const double most = 16.0 * Day_Threads;
  return static_cast<int>(left < most ? left : most);
}

bool Tariff_Core::Load_Days_Apart(int count, uint64_t serial) {
  // What one day's reading found, kept apart until it is added.
  struct Reading {
    std::string Path;
    std::unique_ptr<Record_Sink> Sink;
    Stat_Counters Counts;
    Day_Problems Problems;
    bool Exists = false;
    bool Memory_Short = false;
  };
  std::vector<Reading> days(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    days[static_cast<size_t>(i)].Path = Day_File_Name(Day_Dir, Day_Stamp(Day_Cursor + i));
    days[static_cast<size_t>(i)].Sink = Sink->Day_Sink();
  }
  std::optional<Filter_Settings> filter;
  if (State == jsFilter) filter = View.Filter_Values();
  const auto read = [&filter](Reading& r) {
    try {
      r.Exists = Read_Day_File(
          r.Path, [&filter] { return filter ? &*filter : nullptr; }, r.Sink.get(), nullptr, r.Counts, r.Problems,
          [&r] { r.Memory_Short = true; });
    } catch (const std::bad_alloc&) {
      r.Memory_Short = true;
    }
  };
  {
    // Each thread takes the next day not taken yet, this one too.
    std::atomic<size_t> next{0};
    const auto take_days = [&] {
      for (size_t i = next++; i < days.size(); i = next++) read(days[i]);
    };
    std::vector<std::thread> threads;
    const int here = Current_Processor();
    try {
      for (int i = 1; i < Day_Threads && i < count; ++i)
        threads.emplace_back([&take_days, here] {
          Keep_Off_Processor(here);
          take_days();
        });
    } catch (const std::system_error&) {
      // Fewer threads: more days are read here.
    }
    take_days();
    for (std::thread& t : threads) t.join();
  }
  for (Reading& r : days) {
    Add_Counts(Counters, r.Counts);
    for (Unreadable_Day& day : r.Problems.Unreadable) Problems_Found.Unreadable.push_back(std::move(day));
    for (Bad_Duration_Day& day : r.Problems.Bad_Durations) Problems_Found.Bad_Durations.push_back(std::move(day));
    Sink->Add_Day(*r.Sink);
    if (r.Memory_Short) {
      Memory_Short = true;
      View.Message_Box(Memory_Message());
      if (serial != Job_Serial) return false;
    }
    if (!r.Exists) Missing.Add(Day_Cursor);
    Day_Cursor = Day_Cursor + 1;
  }
  return true;
}
