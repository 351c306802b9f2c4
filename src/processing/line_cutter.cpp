#include "processing/line_cutter.h"

#include <cstring>

Line_Cutter::Cut Line_Cutter::Next_Bytes(std::string_view& line) {
  if (Ended) return Cut::End;
  while (Pos < Block_End) {
    const char* lf = static_cast<const char*>(std::memchr(Pos, '\n', static_cast<size_t>(Block_End - Pos)));
    const char* const seg_end = lf ? lf : Block_End;

    // (Whole plain lines were taken by Next before it came here.)
    for (const char* q = Pos; q < seg_end; ++q) {
      Started = true;
      const char c = *q;
      if (c == '\r' || Cut_Off) continue;
      if (c == Ctrl_Z) {
        if (Length == 0) {  // at the start of a line: the end of the file
          Ended = true;
          Started = false;
          Pos = Block_End;
          return Cut::End;
        }
        Cut_Off = true;  // inside a line: the line's text ends here
        continue;
      }
      if (Length < Kept_Length) Kept[Length++] = c;
    }
    if (!lf) {
      Pos = Block_End;
      break;
    }
    line = std::string_view(Kept, Length);
    Length = 0;
    Started = false;
    Cut_Off = false;
    Pos = lf + 1;
    return Cut::Line;
  }
  return Cut::More;
}

bool Line_Cutter::Finish(std::string_view& line) {
  if (Ended || !Started) return false;
  line = std::string_view(Kept, Length);
  Started = false;
  Length = 0;
  Cut_Off = false;
  return true;
}
