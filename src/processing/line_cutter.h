#pragma once
// Cutting the bytes of a day file into lines, block by block.
//
// A line is the bytes up to the next line feed with every carriage return removed; the
// last line needs no line feed, and a file that ends with one has no empty line after
// it. A Ctrl-Z at the start of a line (no character kept yet) ends the file; inside a
// line it ends that line's text, and the rest of the line up to its line feed is
// skipped. Of each line the first Kept_Length characters are kept: nothing of a record
// lies past character 127, and the rest of a long line is skipped unread into memory.
#include <cstddef>
#include <cstring>
#include <string_view>

class Line_Cutter {
 public:
  static constexpr size_t Kept_Length = 256;

  enum class Cut {
    Line,  // a complete line (its line feed was in the block)
    More,  // the block is used up; feed the next one
    End,   // Ctrl-Z at the start of a line: nothing after it belongs to the file
  };

  // The next block of the file. Every line of the previous block must have been taken
  // (Next returned More or End); a line that spans blocks is carried over.
  void Feed(const char* data, size_t size) {
    Pos = data;
    Block_End = data + size;
  }

  // The next line of the block; `line` is valid until the next call. The usual case,
  // a whole line in the block with at most a CR right before its LF, is taken here.
  Cut Next(std::string_view& line) {
    if (!Started && !Ended) {
      const char* stop = First_Stop(Pos, Block_End);
      if (stop && (*stop == '\n' || (*stop == '\r' && stop + 1 < Block_End && stop[1] == '\n'))) {
        const auto size = static_cast<size_t>(stop - Pos);
        line = std::string_view(Pos, size < Kept_Length ? size : Kept_Length);
        Pos = stop + (*stop == '\n' ? 1 : 2);
        return Cut::Line;
      }
    }
    return Next_Bytes(line);
  }

  // The bytes of the block not taken yet (after the line Next gave last).
  size_t Left_In_Block() const { return static_cast<size_t>(Block_End - Pos); }

  // After the last block: the last line when it had no line feed; false when there is none
  // (the file ended with a line feed, was empty, or a Ctrl-Z ended it).
  bool Finish(std::string_view& line);

 private:
  static constexpr char Ctrl_Z = 26;
  // The first LF, CR or Ctrl-Z in [p, end), or none.
  static const char* First_Stop(const char* p, const char* end);
  // Byte by byte: carriage returns, Ctrl-Z, and lines that span blocks.
  Cut Next_Bytes(std::string_view& line);

  const char* Pos = nullptr;
  const char* Block_End = nullptr;
  char Kept[Kept_Length];
  size_t Length = 0;     // characters kept of the current line
  bool Started = false;  // bytes of the current line have been read (CRs included)
  bool Cut_Off = false;  // a Ctrl-Z ended the current line's text
  bool Ended = false;    // a Ctrl-Z ended the file
};
