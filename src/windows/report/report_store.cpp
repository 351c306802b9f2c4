// The report text as compact lines with undo; see report_store.h.
#include "windows/report/report_store.h"

#include <algorithm>
#include <cstddef>
#include <utility>

// Keeps the text as a table of entries that point into two byte stores, so an edit swaps table
// rows and leaves the bytes already stored in place. A build runs Clear, then Reserve if wanted,
// then Append line by line. Later changes go through Replace, which makes new entries, records the
// old and new ones in a Step and has Splice put them in the table; Undo and Redo pass the same two
// lists to Splice in opposite roles. The line numbers in a Step fit only the text as it stood
// then, so steps must be taken back and redone strictly last first.
Report_Store::Report_Store() { Clear(); }

void Report_Store::Clear() {
  // The build buffer and the entries keep their memory for the next build (see
  // Reserve): filling pages that are already there costs no page faults.
  Built.clear();
  Entries.clear();
  // Swapping with an empty temporary gives the memory back, which clear() need not do. The steps
  // have to go as well, since their entries point into the stores emptied here.
  Bytes().swap(Edits);
  std::vector<Step>().swap(Undo_Steps);
  std::vector<Step>().swap(Redo_Steps);
  Entries.push_back(Entry{});
  Fresh = true;
  Longest = 0;
  // The placeholder is itself the one line of the longest length, 0, so the count starts at 1.
  Longest_Count = 1;
}

void Report_Store::Reserve(size_t bytes, size_t lines) {
  // Memory kept from the last build serves when it fits and is not more than twice
  // what is asked; otherwise it is given back before the new room is taken.
  if (Built.capacity() < bytes || Built.capacity() / 2 > bytes) {
    Bytes().swap(Built);
    Built.reserve(bytes);
  }
  if (Entries.capacity() < lines || Entries.capacity() / 2 > lines) {
    // The swap would drop the line that Clear left, so it is carried over. Just this one entry
    // survives, so room must be reserved before lines are appended.
    const Entry first = Entries.front();
    decltype(Entries)().swap(Entries);
    Entries.reserve(lines);
    Entries.push_back(first);
  }
}

void Report_Store::Append(std::string_view bytes) {
  // The size before the append is where the line starts: after lines of 5 and 3 bytes the next one
  // starts at 8. No separator is stored.
  Entry e{int64_t(Built.size()), uint32_t(bytes.size()), 0};
  Built.append(bytes);
  if (Fresh) {
    Fresh = false;
    // Counting the placeholder out takes Longest_Count to 0; Count_In then sets a new longest, or
    // brings the count back to 1 when the first line is empty too.
    Count_Out(Entries.back());
    Entries.back() = e;
  } else {
    Entries.push_back(e);
  }
  Count_In(e);
}

std::string_view Report_Store::View(const Entry& e) const {
  const Bytes& s = e.Edited ? Edits : Built;
  return std::string_view(s.data() + e.Start, e.Length);
}

std::string_view Report_Store::Line(int index) const { return View(Entries[size_t(index)]); }

int64_t Report_Store::Size() const {
  // Starts with the separators: lines of 4, 0 and 6 bytes give 2 + 10 = 12.
  int64_t n = Count() - 1;
  for (const Entry& e : Entries) n += e.Length;
  return n;
}

size_t Report_Store::Memory() const {
  size_t steps = 0;
  for (const auto* list : {&Undo_Steps, &Redo_Steps})
    for (const Step& s : *list) steps += sizeof(Step) + (s.Old.capacity() + s.New.capacity()) * sizeof(Entry);
  return Built.capacity() + Edits.capacity() + Entries.capacity() * sizeof(Entry) + steps;
}

Text_Pos Report_Store::Clamp(Text_Pos p) const {
  // The line has to be put in range first, because the column's limit is looked up with it.
  p.Line = std::clamp(p.Line, 0, Count() - 1);
  p.Column = std::clamp(p.Column, 0, Length(p.Line));
  return p;
}

Report_Store::Entry Report_Store::Store(std::string_view a, std::string_view b, std::string_view c) {
  // The parts may lie in Edits itself: reserve first, so that they stay valid.
  const size_t n = a.size() + b.size() + c.size();
  if (Edits.capacity() < Edits.size() + n) {
    const std::string_view parts[] = {a, b, c};
    // Growing Edits moves its bytes, so the parts are joined in a buffer of their own before the
    // reserve. At least doubling the room keeps a run of small edits from copying the whole store
    // each time.
    Bytes joined;
    joined.reserve(n);
    for (auto p : parts) joined.append(p);
    Edits.reserve(std::max(Edits.size() + n, Edits.capacity() * 2));
    Entry e{int64_t(Edits.size()), uint32_t(n), 1};
    Edits.append(joined);
    return e;
  }
  Entry e{int64_t(Edits.size()), uint32_t(n), 1};
  Edits.append(a);
  Edits.append(b);
  Edits.append(c);
  return e;
}

void Report_Store::Count_In(const Entry& e) {
  if (int(e.Length) > Longest) {
    Longest = int(e.Length);
    Longest_Count = 1;
  } else if (int(e.Length) == Longest) {
    ++Longest_Count;
  }
}

// Lowers the count but leaves Longest as it is, even when no such line remains; the caller has to
// count new lines in or search again.
void Report_Store::Count_Out(const Entry& e) {
  if (int(e.Length) == Longest) --Longest_Count;
}

void Report_Store::Splice(int first, int count, const std::vector<Entry>& lines) {
  // The old lines must be counted out before the copy below overwrites their entries.
  for (int i = first; i < first + count; ++i) Count_Out(Entries[size_t(i)]);
  const auto at = Entries.begin() + first;
  // Rows present on both sides are overwritten in place, and just the difference moves the tail: 5
  // lines for 3 means 3 copied and 2 inserted.
  const size_t common = std::min(size_t(count), lines.size());
  std::copy(lines.begin(), lines.begin() + std::ptrdiff_t(common), at);
  if (size_t(count) > lines.size())
    Entries.erase(at + std::ptrdiff_t(common), at + count);
  else if (lines.size() > size_t(count))
    Entries.insert(at + std::ptrdiff_t(common), lines.begin() + std::ptrdiff_t(common), lines.end());
  for (const Entry& e : lines) Count_In(e);
  // A full pass is needed only when the new lines did not reach the old longest length either.
  // With lengths 9, 7, 7, cutting the 9 to 8 leaves the count at 0, and the pass finds 8.
  if (Longest_Count == 0) {
    // The last line of the longest length is gone: find the new longest once.
    Longest = 0;
    Longest_Count = 0;
    for (const Entry& e : Entries) Count_In(e);
  }
}

Text_Pos Report_Store::Replace(Text_Pos a, Text_Pos b, std::string_view text, bool typing) {
  a = Clamp(a);
  b = Clamp(b);
  if (b < a) std::swap(a, b);
  // A change of nothing leaves before the redo steps are cleared, so it costs no history.
  if (a == b && text.empty()) return a;
  // Otherwise the next Append would take the edited line for the placeholder and overwrite it.
  Fresh = false;

  const Entry first = Entries[size_t(a.Line)];
  const Entry last = Entries[size_t(b.Line)];
  const std::string_view prefix = View(first).substr(0, size_t(a.Column));
  const std::string_view suffix = View(last).substr(size_t(b.Column));

  // The inserted text's lines.
  std::vector<std::string_view> pieces;
  // Yields at least one piece, and a final '\n' yields an empty last one: "ab\n" gives "ab" and
  // "".
  for (size_t from = 0;;) {
    const size_t nl = text.find('\n', from);
    pieces.push_back(text.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from));
    if (nl == std::string_view::npos) break;
    from = nl + 1;
  }

  // New entries: a part of an old line without added bytes stays a view of it.
  std::vector<Entry> lines;
  lines.reserve(pieces.size());
  // Builds the first new line. Cutting a line's end keeps a view of its first a.Column bytes,
  // cutting its start a view of the suffix; when bytes from several parts must meet, they are
  // written out together by Store.
  const auto head = [&](std::string_view piece, std::string_view tail) {
    if (piece.empty() && tail.empty()) return Entry{first.Start, uint32_t(a.Column), first.Edited};
    if (prefix.empty() && piece.empty()) return Entry{last.Start + b.Column, uint32_t(suffix.size()), last.Edited};
    return Store(prefix, piece, tail);
  };
  if (pieces.size() == 1) {
    lines.push_back(head(pieces[0], suffix));
  } else {
    lines.push_back(head(pieces[0], {}));
    for (size_t i = 1; i + 1 < pieces.size(); ++i) lines.push_back(Store(pieces[i]));
    const std::string_view piece = pieces.back();
    lines.push_back(piece.empty() ? Entry{last.Start + b.Column, uint32_t(suffix.size()), last.Edited}
                                  : Store(piece, suffix));
  }
  const Text_Pos after{a.Line + int(pieces.size()) - 1,
                       int(pieces.size() == 1 ? prefix.size() + pieces[0].size() : pieces.back().size())};

  // The undone steps describe a text that this change makes obsolete.
  Redo_Steps.clear();
  Step* merge = nullptr;
  if (typing && a == b && pieces.size() == 1 && !Undo_Steps.empty()) {
    Step& s = Undo_Steps.back();
    // Typing joins the last step only if it goes on exactly where that step ended; a caret moved
    // in between starts a new step.
    if (s.Typing && s.After == a && s.New.size() == 1 && s.First == a.Line) merge = &s;
  }
  if (merge) {
    // Old, From and To stay those of the first character, so one Undo takes back the whole run.
    merge->New = lines;
    merge->After = after;
  } else {
    Step s;
    s.First = a.Line;
    // Copied before Splice overwrites these entries.
    s.Old.assign(Entries.begin() + a.Line, Entries.begin() + b.Line + 1);
    s.New = lines;
    s.From = a;
    s.To = b;
    s.After = after;
    s.Typing = typing && a == b && pieces.size() == 1;
    Undo_Steps.push_back(std::move(s));
  }
  Splice(a.Line, b.Line - a.Line + 1, lines);
  return after;
}

bool Report_Store::Undo(Text_Pos& from, Text_Pos& to) {
  if (Undo_Steps.empty()) return false;
  Step s = std::move(Undo_Steps.back());
  Undo_Steps.pop_back();
  // The step's new lines are what stands in the table now, so their number says how many rows to
  // take out; Redo does the reverse with Old.
  Splice(s.First, int(s.New.size()), s.Old);
  from = s.From;
  to = s.To;
  Redo_Steps.push_back(std::move(s));
  return true;
}

bool Report_Store::Redo(Text_Pos& to) {
  if (Redo_Steps.empty()) return false;
  Step s = std::move(Redo_Steps.back());
  Redo_Steps.pop_back();
  Splice(s.First, int(s.Old.size()), s.New);
  to = s.After;
  s.Typing = false;  // a redone step takes no further typing
  Undo_Steps.push_back(std::move(s));
  return true;
}
