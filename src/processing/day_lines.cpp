/*
 * Turns a file into lines by reading it block by block into one reused buffer and letting the
 * cutter split each block. Start must come first, as it resets the state. Next_Block reads until a
 * block completes a line, then sets In_Block so that later lines come from the cutter without
 * another read.
 */
#include "processing/day_lines.h"

#include <atomic>
#include <new>

namespace {
std::atomic<int> Buffers_To_Fail{0};
}

void Day_Lines::Fail_Next_Buffers(int count) { Buffers_To_Fail = count; }

void Day_Lines::Start(uint64_t limit) {
  for (int n = Buffers_To_Fail.load(); n > 0; n = Buffers_To_Fail.load())
    if (Buffers_To_Fail.compare_exchange_weak(n, n - 1)) throw std::bad_alloc();
  if (!Buffer) Buffer.reset(new char[Block_Size]);
  Cutter = Line_Cutter();
  Limit = limit;
  Left = limit;
  In_Block = false;
  Finished = false;
  Ending = Read_End::Done;
}

bool Day_Lines::Next_Block(std::string_view& line) {
  while (!Finished) {
    // With full reads, a limit of 1,500,000 asks for 1,048,576 bytes and then 451,424.
    const size_t n = Left > 0 ? File.Read(Buffer.get(), Left < Block_Size ? static_cast<size_t>(Left) : Block_Size) : 0;
    if (n == 0) {
      // No more bytes: the last line, unless reading failed or the file ended before
      // the limit.
      Finished = true;
      if (File.Failed()) {
        Ending = Read_End::Failed;
        return false;
      }
      if (Limit != Whole_File && Left > 0) {
        Ending = Read_End::Short;
        return false;
      }
      return Cutter.Finish(line);
    }
    // Whole_File is a marker, not a size, so it is not counted down.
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
