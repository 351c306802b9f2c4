#pragma once
// The lines of one day file: the file read in 1 MiB blocks and cut by a Line_Cutter,
// each line handed to a function. Nothing here looks at what a line holds.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "data/file_access.h"
#include "processing/line_cutter.h"

class Day_Lines {
 public:
  static constexpr size_t Block_Size = size_t{1} << 20;
  static constexpr uint64_t Whole_File = std::numeric_limits<uint64_t>::max();

  // Opens an existing regular file and notes which file it is and its size; false
  // when it cannot be opened (a directory, a pipe, no access; Failure() says why), and
  // such a file reads as empty.
  bool Open(const std::string& path);
  // Why the file could not be opened, or why reading it failed (Read_End::Failed).
  const Read_Failure& Failure() const { return Changed ? Changed_Failure : File.Failure(); }
  // The file's size in bytes now.
  uint64_t Size() const { return File.Size(); }
  // Which file is open and how it stands now (its size, its modification).
  File_Stamp Stamp() const { return File.Stamp(); }
  void Close() { File.Close(); }

  enum class Read_End {
    Done,     // the end of the file, of the limit, or a Ctrl-Z at a line start
    Stopped,  // on_line returned false
    Short,    // the file ended before `limit` bytes were read
    Failed,   // reading failed, or the file was shortened, replaced or removed while it
              // was read (Failure() says which); the lines before it were handed on
  };

  // A last line without its line feed. The exchange writes the day's file during the
  // day: where the file grew while it was read (or the limit stopped short of its end),
  // such a line may be half of a call, and it is left for the next reading. A file that
  // did not grow is finished, and its last line is a call with or without a line feed.
  enum class Last_Line {
    If_Finished,  // handed on only when the file did not grow
    Always,       // handed on, and Torn() tells it (a second reading that must give the
                  // first reading's lines, and knows how many)
  };

  // Starts reading at most `limit` bytes from the start of the file, or from byte
  // `from` (the start of a line: what Taken_Bytes gave after the line before it) up to
  // byte `limit`. Throws std::bad_alloc when the read buffer cannot be had.
  void Start(uint64_t limit, Last_Line last = Last_Line::If_Finished, uint64_t from = 0);
  // The next line, valid until the next call; false after the last one, and then
  // End() tells Done, Short or Failed. A line that a read error cuts off is not
  // handed on; neither is any line still held when the file turns out shortened or
  // replaced.
  bool Next(std::string_view& line) {
    if (In_Block) {
      const Line_Cutter::Cut cut = Cutter.Next(line);
      if (cut == Line_Cutter::Cut::Line) return true;
      In_Block = false;
      if (cut == Line_Cutter::Cut::End) Finished = true;
    }
    return Next_Block(line);
  }
  Read_End End() const { return Ending; }
  // The bytes of the file up to the end of the line Next gave last (its line feed
  // included), counted from the file's start.
  uint64_t Taken_Bytes() const { return Read_Bytes - Cutter.Left_In_Block(); }
  // The line Next gave last is the file's last line and had no line feed, in a file
  // that grew while it was read (Last_Line::Always).
  bool Torn() const { return Last_Torn; }

  // Start(limit), then every line handed to on_line(std::string_view) -> bool (false:
  // stop). Throws std::bad_alloc when the read buffer cannot be had; nothing has been
  // handed on then.
  template <class On_Line>
  Read_End Read(uint64_t limit, On_Line&& on_line) {
    Start(limit);
    std::string_view line;
    while (Next(line))
      if (!on_line(line)) return Read_End::Stopped;
    return Ending;
  }

  // Test hook: the next `count` read buffers are refused as a failed memory request
  // would refuse them.
  static void Fail_Next_Buffers(int count);

 private:
  // Reads blocks until one gives a line, or the file (or the limit) ends.
  bool Next_Block(std::string_view& line);
  // At the end of the bytes: Short, Failed or the last line (Last_Line).
  bool Finish_File(std::string_view& line);

  Byte_Reader File;
  std::string Path;
  File_Stamp Opened;  // the file as it stood when it was opened
  uint64_t Read_Bytes = 0;
  Last_Line Last = Last_Line::If_Finished;
  bool Last_Torn = false;
  bool Changed = false;
  Read_Failure Changed_Failure{Read_Failure::Kind::Changed, 0};
  Line_Cutter Cutter;
  std::unique_ptr<char[]> Buffer;
  uint64_t Limit = 0;
  uint64_t Left = 0;      // bytes still to read within the limit
  bool In_Block = false;  // the cutter holds a block with lines still to take
  bool Finished = false;
  Read_End Ending = Read_End::Done;
};
