#include "app/cli/streamed_rows.h"

#include <algorithm>
#include <limits>

void Day_Sizes::Cut_Short(const std::vector<std::string>& paths) {
  for (Day& day : Days)
    if (std::find(paths.begin(), paths.end(), day.Path) != paths.end()) day.Cut_Short = true;
}

bool Same_Day_File(const File_Stamp& counted, const File_Stamp& now) {
  if (!now.Same_File(counted) || now.Size < counted.Size) return false;
  return now.Size > counted.Size || now.Modified_Ns == counted.Modified_Ns;
}

Streamed_Rows::Streamed_Rows(const Day_Sizes& counted, std::optional<Filter_Settings> filter)
    : Counted(counted), Filter(std::move(filter)) {}

bool Streamed_Rows::Fail(Day_File_Failure::Kind what, const std::string& path, Read_Failure why) {
  Failed = Day_File_Failure{what, path, why};
  return false;
}

bool Streamed_Rows::Check_Files() {
  for (const Day_Sizes::Day& day : Counted.Days) {
    const std::optional<File_Stamp> now = File_Stamp_Of(day.Path);
    if (!now || !Same_Day_File(day.Stamp, *now)) return Fail(Day_File_Failure::Kind::Changed, day.Path);
  }
  return true;
}

int Streamed_Rows::Row_Count() const {
  if (Counted.Records <= 0) return 2;  // the title row and one empty row
  if (Counted.Records >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(Counted.Records) + 1;
}

bool Streamed_Rows::Open_Next_Day() {
  Current_Day = Next_Day++;
  Taken = 0;
  const Day_Sizes::Day& day = Counted.Days[Current_Day];
  auto file = std::make_unique<Day_Lines>();
  if (!file->Open(day.Path)) {
    // The file counted, now without access, is unreadable; another one in its place,
    // or none, is a change.
    const std::optional<File_Stamp> now = File_Stamp_Of(day.Path);
    if (now && now->Same_File(day.Stamp)) return Fail(Day_File_Failure::Kind::Unreadable, day.Path, file->Failure());
    return Fail(Day_File_Failure::Kind::Changed, day.Path);
  }
  if (!Same_Day_File(day.Stamp, file->Stamp())) return Fail(Day_File_Failure::Kind::Changed, day.Path);
  // The counting pass left a torn last line out (the file grew): the rows it counted
  // tell whether it took the last line, so this reading takes every line.
  file->Start(day.Stamp.Size, Day_Lines::Last_Line::Always);
  Current = std::move(file);
  return true;
}

bool Streamed_Rows::Next_Of_Day(std::string_view& line) {
  const Day_Sizes::Day& day = Counted.Days[Current_Day];
  if (day.Cut_Short && Taken == day.Records) return false;
  while (Current->Next(line)) {
    if (Filter && !Call_Filter(*Filter, line)) continue;
    if (Taken == day.Records && Current->Torn()) break;  // the line the counting pass left
    if (++Taken > day.Records) return Fail(Day_File_Failure::Kind::Changed, day.Path);
    return true;
  }
  if (Current->End() == Day_Lines::Read_End::Failed) {
    if (Current->Failure().What == Read_Failure::Kind::Changed) return Fail(Day_File_Failure::Kind::Changed, day.Path);
    return Fail(Day_File_Failure::Kind::Unreadable, day.Path, Current->Failure());
  }
  if (Current->End() == Day_Lines::Read_End::Short || Taken != day.Records)
    return Fail(Day_File_Failure::Kind::Changed, day.Path);
  return false;
}

bool Streamed_Rows::Next_Record(std::string_view& line) {
  for (;;) {
    if (Current) {
      if (Next_Of_Day(line)) return true;
      if (Failed) return false;
      Current.reset();
    }
    if (Next_Day == Counted.Days.size() || !Open_Next_Day()) return false;
  }
}

bool Streamed_Rows::Next(Row_Buffer& buffer) {
  if (Failed || Ended) return false;
  std::string_view line;
  if (Given + 1 >= Row_Count()) {  // every counted row given: the files must hold no more
    Ended = true;
    if (Counted.Records > 0 && Next_Record(line)) Fail(Day_File_Failure::Kind::Changed, Counted.Days[Current_Day].Path);
    return false;
  }
  ++Given;
  if (Counted.Records <= 0) {  // row 1 of an empty table
    buffer.Row = {};
    Row_Split_Views({}, buffer.Cells, buffer.Unquoted);
    buffer.Regular = false;
    return true;
  }
  if (!Next_Record(line)) {
    // Every file gave its counted rows, yet fewer than all: not to be had, but a
    // report short of rows is never made.
    if (!Failed) Fail(Day_File_Failure::Kind::Changed, Counted.Days.empty() ? std::string() : Counted.Days.back().Path);
    return false;
  }
  Row_Of_Record(Given, line, buffer);  // the line stays in place until the next call
  return true;
}
