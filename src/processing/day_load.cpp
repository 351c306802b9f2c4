// Reading one day file into the record store.
#include <cstring>
#include <memory>
#include <new>

#include "data/call_record.h"
#include "data/file_access.h"
#include "processing/tariff_core.h"

namespace {

constexpr size_t Block_Size = 1 << 20;
// Nothing of a record lies past character 127; the first 256 characters of a line
// are kept for filter, store and statistics, the rest is skipped unread into memory.
constexpr size_t Kept_Length = 256;
constexpr char Ctrl_Z = 26;

}  // namespace

void Tariff_Core::Day_Load(std::string_view name) {
  std::string path = Day_Dir;
  path += name;
  path += ".txt";

  if (!Entry_Exists(path)) return;
  Counters.Files_Read += 1;

  Byte_Reader file;
  if (!file.Open(path)) return;  // reads as empty

  const bool filtering = State == jsFilter;
  // The window cannot change between two lines of one file: one read serves them all.
  const Filter_Settings filter = filtering ? View.Filter_Values() : Filter_Settings{};

  long line_number = 0;
  long bad_durations = 0;
  long first_bad_line = 0;
  std::string first_bad_text;

  // Handles one line; false when the store ran out of memory.
  auto handle = [&](std::string_view line) -> bool {
    ++line_number;
    if (!filtering || Call_Filter(filter, line)) {
      try {
        Call_List_Add(Records, line);
      } catch (const std::bad_alloc&) {
        View.Message_Box(Memory_Message());
        return false;
      }
      if (Call_Tally(Counters, line) == Tally_Result::Counted_Without_Duration && bad_durations++ == 0) {
        first_bad_line = line_number;
        first_bad_text = std::string(Field_Text(line, F_Talk_Dur));
      }
    }
    Counters.Lines_Read += 1;
    return true;
  };

  std::unique_ptr<char[]> buffer(new char[Block_Size]);
  char line[Kept_Length];
  size_t length = 0;      // characters kept of the current line
  bool started = false;   // bytes of the current line have been read
  bool cut = false;       // a Ctrl-Z ended the current line's text
  bool going = true;

  while (going) {
    size_t n = file.Read(buffer.get(), Block_Size);
    if (n == 0) break;
    const char* p = buffer.get();
    const char* const end = p + n;
    while (going && p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      const char* seg_end = lf ? lf : end;

      // The usual case: a whole line in this block, at most a CR before its LF.
      if (lf && !started) {
        size_t size = static_cast<size_t>(seg_end - p);
        if (size > 0 && p[size - 1] == '\r') --size;
        if (!std::memchr(p, '\r', size) && !std::memchr(p, Ctrl_Z, size)) {
          going = handle(std::string_view(p, size < Kept_Length ? size : Kept_Length));
          p = lf + 1;
          continue;
        }
      }

      // Byte by byte: carriage returns, Ctrl-Z, and lines that span blocks.
      for (const char* q = p; q < seg_end; ++q) {
        started = true;
        char c = *q;
        if (c == '\r' || cut) continue;
        if (c == Ctrl_Z) {
          if (length == 0) {  // at the start of a line: the end of the file
            going = false;
            started = false;
            break;
          }
          cut = true;  // inside a line: the line's text ends here
          continue;
        }
        if (length < Kept_Length) line[length++] = c;
      }
      if (!going) break;
      if (lf) {
        going = handle(std::string_view(line, length));
        length = 0;
        started = false;
        cut = false;
        p = lf + 1;
      } else {
        p = end;
      }
    }
  }
  if (going && started) handle(std::string_view(line, length));  // the last line needs no LF
  file.Close();

  if (bad_durations > 0) View.Message_Box(Bad_Duration_Message(path, bad_durations, first_bad_line, first_bad_text));
}
