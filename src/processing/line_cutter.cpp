/*
 * Finds where lines end in a block, with a fast scan for plain lines and a byte-by-byte path for
 * the rest. Next tries First_Stop and falls back to Next_Bytes, which collects characters in Kept.
 * Length, Started and Cut_Off carry an unfinished line from one Feed to the next, and Finish hands
 * over what remains after the last block.
 */
#include "processing/line_cutter.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const char* Line_Cutter::First_Stop(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), ctrl_z = _mm_set1_epi8(Ctrl_Z);
  for (; end - p >= 16; p += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, lf), _mm_cmpeq_epi8(x, cr)), _mm_cmpeq_epi8(x, ctrl_z));
    // Bit k stands for byte k, so the lowest set bit is the earliest stop: mask 0x28 gives p + 3.
    if (const int mask = _mm_movemask_epi8(stops)) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  for (; p < end; ++p)
    if (*p == '\n' || *p == '\r' || *p == Ctrl_Z) return p;
  return nullptr;
}

Line_Cutter::Cut Line_Cutter::Next_Bytes(std::string_view& line) {
  if (Ended) return Cut::End;
  while (Pos < Block_End) {
    const char* lf = static_cast<const char*>(std::memchr(Pos, '\n', static_cast<size_t>(Block_End - Pos)));
    const char* const seg_end = lf ? lf : Block_End;

    // (Whole plain lines were taken by Next before it came here.)
    for (const char* q = Pos; q < seg_end; ++q) {
      // Set for a carriage return too, so a last line of only "\r" still comes out of Finish, as
      // an empty line.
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
    // Only the length is reset; the bytes in Kept must survive, because the returned view points
    // at them.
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
