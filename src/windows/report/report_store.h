#pragma once
// The report text as lines of Windows-1251 bytes, kept compactly.
//
// The lines of a build sit one after another in one byte buffer; each line is an
// entry of 16 bytes (where its bytes start, how many, in which store). A line the
// operator changes gets its new bytes appended to a second, small store of edits;
// the lines nobody touched stay views into the build buffer. Both stores only grow
// (until the next build), so an entry never goes stale: splitting a line makes two
// views of the old bytes, and undo keeps the replaced entries, not copies of text.
// Inserting or removing lines moves only entries.
//
// There is always at least one line; the empty text is one line without bytes.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/file_access.h"

// Large allocations in 2 MiB-aligned blocks that the system may back by huge pages:
// a month's report is written into fresh memory, and with small pages the page
// faults of filling it cost more than building its text. Small ones as usual.
template <class T>
struct Big_Allocator {
  using value_type = T;
  static constexpr size_t Big = size_t{4} << 20;
  Big_Allocator() = default;
  template <class U>
  Big_Allocator(const Big_Allocator<U>&) {}
  T* allocate(size_t n) {
    return static_cast<T*>(n * sizeof(T) >= Big ? Big_Block_Alloc(n * sizeof(T)) : ::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) {
    if (n * sizeof(T) >= Big)
      Big_Block_Free(p);
    else
      ::operator delete(p);
  }
  template <class U>
  bool operator==(const Big_Allocator<U>&) const {
    return true;
  }
};

struct Text_Pos {
  int Line = 0;
  int Column = 0;  // a byte (character) index within the line, 0 .. length
  auto operator<=>(const Text_Pos&) const = default;
};

class Report_Store {
 public:
  Report_Store();

  // Empties the text and forgets the undo history.
  void Clear();
  // Room for a build of about `bytes` bytes in `lines` lines, after Clear. The
  // memory of the last build is used again where it fits, else freed first, so
  // that a new build never holds two reports.
  void Reserve(size_t bytes, size_t lines);
  // Appends a line of a build at the end (no undo step). The first line appended
  // after Clear replaces the empty line.
  void Append(std::string_view bytes);

  int Count() const { return int(Entries.size()); }
  std::string_view Line(int index) const;
  int Length(int index) const { return int(Entries[size_t(index)].Length); }
  bool Empty() const { return Entries.size() == 1 && Entries[0].Length == 0; }
  // The longest line's length, for the width of the text.
  int Max_Length() const { return Longest; }
  // Characters of the whole text with one separator between lines.
  int64_t Size() const;
  // The bytes held by the stores and the entries (capacity, not only what is used).
  size_t Memory() const;

  // A position moved into the text: line within 0 .. Count-1, column within its line.
  Text_Pos Clamp(Text_Pos p) const;
  Text_Pos End() const { return {Count() - 1, Length(Count() - 1)}; }

  // Replaces the text between a and b (in either order) with `text`, in which '\n'
  // separates lines. Returns the position after the inserted text. `typing` lets a
  // run of typed characters become one undo step.
  Text_Pos Replace(Text_Pos a, Text_Pos b, std::string_view text, bool typing = false);

  bool Can_Undo() const { return !Undo_Steps.empty(); }
  bool Can_Redo() const { return !Redo_Steps.empty(); }
  // Undo the last step: the text returns exactly; `from`/`to` receive the range that
  // the step had replaced (to select it again). False when there is nothing to undo.
  bool Undo(Text_Pos& from, Text_Pos& to);
  // Redo the step undone last; `to` receives the end of its inserted text.
  bool Redo(Text_Pos& to);

 private:
  struct Entry {
    int64_t Start = 0;
    uint32_t Length = 0;
    uint32_t Edited = 0;  // 0: the build buffer, 1: the store of edits
  };
  struct Step {
    int First = 0;           // first line replaced
    std::vector<Entry> Old;  // the lines it replaced
    std::vector<Entry> New;  // the lines it put there
    Text_Pos From, To;       // the replaced range, as it was
    Text_Pos After;          // the end of the inserted text
    bool Typing = false;
  };

  std::string_view View(const Entry& e) const;
  Entry Store(std::string_view a, std::string_view b = {}, std::string_view c = {});
  // Puts `lines` in place of `count` lines from `first`, keeping the longest length.
  void Splice(int first, int count, const std::vector<Entry>& lines);
  void Count_In(const Entry& e);
  void Count_Out(const Entry& e);

  using Bytes = std::basic_string<char, std::char_traits<char>, Big_Allocator<char>>;
  Bytes Built;  // the lines of the build, back to back
  Bytes Edits;  // the bytes of changed lines, back to back
  std::vector<Entry, Big_Allocator<Entry>> Entries;
  bool Fresh = true;  // the one empty line is a placeholder for the first Append
  int Longest = 0;
  int64_t Longest_Count = 1;  // how many lines have the longest length
  std::vector<Step> Undo_Steps;
  std::vector<Step> Redo_Steps;
};
