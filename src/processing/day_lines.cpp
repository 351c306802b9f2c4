/*
 * Hands out a day file's lines from blocks passed through a Line_Cutter, and decides at the end of
 * the bytes whether the last one counts. Open notes the path and stamp, Start resets the state for
 * one pass, Next_Block refills the buffer, and Finish_File compares the file with that stamp.
 */
#include "processing/day_lines.h"

#include <atomic>
#include <new>

namespace {
std::atomic<int> Buffers_To_Fail{0};
}

void Day_Lines::Fail_Next_Buffers(int count) { Buffers_To_Fail = count; }

bool Day_Lines::Open(const std::string& path) {
  Changed = false;
  if (!File.Open(path)) return false;
  Path = path;
  Opened = File.Stamp();
  return true;
}

void Day_Lines::Start(uint64_t limit, Last_Line last, uint64_t from) {
  // A failed exchange loads the count again, so threads starting together each use up a unit of
  // their own.
  for (int n = Buffers_To_Fail.load(); n > 0; n = Buffers_To_Fail.load())
    if (Buffers_To_Fail.compare_exchange_weak(n, n - 1)) throw std::bad_alloc();
  if (!Buffer) Buffer.reset(new char[Block_Size]);
  Cutter = Line_Cutter();
  Limit = limit;
  Left = limit - from;
  In_Block = false;
  Finished = false;
  Ending = Read_End::Done;
  Read_Bytes = from;
  if (from > 0) File.Seek(from);  // a refusal fails the first read
  Last = last;
  Last_Torn = false;
  Changed = false;
}

bool Day_Lines::Next_Block(std::string_view& line) {
  while (!Finished) {
    const size_t n = Left > 0 ? File.Read(Buffer.get(), Left < Block_Size ? static_cast<size_t>(Left) : Block_Size) : 0;
    if (n == 0) return Finish_File(line);
    Read_Bytes += n;
    if (Limit != Whole_File) Left -= n;
    Cutter.Feed(Buffer.get(), n);
    const Line_Cutter::Cut cut = Cutter.Next(line);
    if (cut == Line_Cutter::Cut::Line) {
      In_Block = true;
      return true;
    }
    if (cut == Line_Cutter::Cut::End) Finished = true;
  }
  return false;
}

bool Day_Lines::Finish_File(std::string_view& line) {
  // No more bytes: the last line, unless reading failed, the file ended before the
  // limit, or it is no longer the file that was opened, as it stood.
  Finished = true;
  if (File.Failed()) {
    Ending = Read_End::Failed;
    return false;
  }
  if (Limit != Whole_File && Left > 0) {
    Ending = Read_End::Short;
    return false;
  }
  const File_Stamp now = File.Stamp();
  const uint64_t expected = Limit < Opened.Size ? Limit : Opened.Size;
  // Looked up by name again, because the open file alone would not show that its path now leads to
  // another one.
  const std::optional<File_Stamp> named = File_Stamp_Of(Path);
  if (now.Size < Opened.Size || Read_Bytes < expected || !named || !named->Same_File(Opened)) {
    Changed = true;
    Ending = Read_End::Failed;
    return false;
  }
  if (!Cutter.Finish(line)) return false;
  // Opened at 1000 bytes with a limit of 800, an unchanged file gives 1000 > 800: the unfinished
  // line is dropped under If_Finished and marked torn under Always.
  const bool more = now.Size > Opened.Size || now.Size > Read_Bytes;
  if (more && Last == Last_Line::If_Finished) return false;
  Last_Torn = more;
  return true;
}
