// Reading one day file into the record store: the lines come from Day_Lines; here is
// what is done with each of them.
#include <new>
#include <string>

#include "data/call_record.h"
#include "data/file_access.h"
#include "processing/day_lines.h"
#include "processing/tariff_core.h"

void Tariff_Core::Day_Load(std::string_view name) {
  const std::string path = Day_File_Name(Day_Dir, name);

  if (!Entry_Exists(path)) return;
  Counters.Files_Read += 1;

  Day_Lines file;
  if (!file.Open(path)) {  // reads as empty; the operator is told when the job ends
    Problems_Found.Unreadable.push_back({path, file.Failure()});
    return;
  }
  const uint64_t limit = Sink ? Sink->Day_Opened(path, file.Stamp()) : Day_Lines::Whole_File;

  const bool filtering = State == jsFilter;
  // The window cannot change between two lines of one file: one read serves them all.
  const Filter_Settings filter = filtering ? View.Filter_Values() : Filter_Settings{};

  long line_number = 0;
  Bad_Duration_Day bad;
  bad.Path = path;
  // One line: filtered, stored (or handed to the sink), counted. A failed memory
  // request (storing it, or the read buffer before the first line) leaves the line
  // uncounted and ends the file; the records stored before it stay.
  auto handle = [&](std::string_view line) -> bool {
    ++line_number;
    if (!filtering || Call_Filter(filter, line)) {
      if (Sink) {
        Sink->Record(line);
      } else {
        try {
          Call_List_Add(Records, line);
        } catch (const std::bad_alloc&) {
          Memory_Short = true;
          View.Message_Box(Memory_Message());
          return false;
        }
      }
      if (Call_Tally(Counters, line) == Tally_Result::Counted_Without_Duration && bad.Count++ == 0) {
        bad.First_Line = line_number;
        bad.First_Text = std::string(Field_Text(line, F_Talk_Dur));
      }
    }
    Counters.Lines_Read += 1;
    return true;
  };
  try {
    if (file.Read(limit, handle) == Day_Lines::Read_End::Failed)
      Problems_Found.Unreadable.push_back({path, file.Failure()});
  } catch (const std::bad_alloc&) {
    Memory_Short = true;
    View.Message_Box(Memory_Message());
  }
  file.Close();

  if (bad.Count > 0) Problems_Found.Bad_Durations.push_back(std::move(bad));
}
