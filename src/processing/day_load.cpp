// Reading one day file into the record store: the lines come from Day_Lines; here is
// what is done with each of them.
#include <new>
#include <string>

#include "data/call_record.h"
#include "data/file_access.h"
#include "processing/day_lines.h"
#include "processing/tariff_core.h"

namespace {

// Durations that do not convert: how many, and the first of them.
struct Bad_Durations {
  long Count = 0;
  long First_Line = 0;
  std::string First_Text;
};

}  // namespace

void Tariff_Core::Day_Load(std::string_view name) {
  const std::string path = Day_File_Name(Day_Dir, name);

  if (!Entry_Exists(path)) return;
  Counters.Files_Read += 1;

  Day_Lines file;
  if (!file.Open(path)) return;  // reads as empty
  const uint64_t limit = Sink ? Sink->Day_Opened(path, file.Size()) : Day_Lines::Whole_File;

  const bool filtering = State == jsFilter;
  // The window cannot change between two lines of one file: one read serves them all.
  const Filter_Settings filter = filtering ? View.Filter_Values() : Filter_Settings{};

  long line_number = 0;
  Bad_Durations bad;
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
    file.Read(limit, handle);
  } catch (const std::bad_alloc&) {
    View.Message_Box(Memory_Message());
  }
  file.Close();

  if (bad.Count > 0) View.Message_Box(Bad_Duration_Message(path, bad.Count, bad.First_Line, bad.First_Text));
}
