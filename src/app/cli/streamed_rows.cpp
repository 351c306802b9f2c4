#include "app/cli/streamed_rows.h"

#include <algorithm>
#include <limits>

void Day_Sizes::Cut_Short(const std::vector<std::string>& paths) {
  for (Day& day : Days)
    if (std::find(paths.begin(), paths.end(), day.Path) != paths.end()) day.Cut_Short = true;
}

void Day_Sizes::Add_Day(Record_Sink& day) {
  Day_Sizes& one = static_cast<Day_Sizes&>(day);  // Day_Sink made it
  for (Day& d : one.Days) Days.push_back(std::move(d));
  Records += one.Records;
}

std::vector<Day_Sizes::Day> Day_Parts(const Day_Sizes& counted) {
  std::vector<Day_Sizes::Day> parts;
  for (const Day_Sizes::Day& day : counted.Days) {
    Day_Sizes::Day part{day.Path, day.Stamp};
    int64_t before = 0;  // the day's lines in its parts so far
    for (const Day_Sizes::Day::Mark& mark : day.Marks) {
      part.To = mark.End;
      part.Records = mark.Records - before;
      parts.push_back(part);
      part.From = mark.End;
      before = mark.Records;
    }
    part.To = 0;
    part.Records = day.Records - before;
    part.Cut_Short = day.Cut_Short;
    parts.push_back(part);
  }
  return parts;
}

// Growth is accepted, a rewrite is not. With 1000 bytes counted, the same file at 1200 passes
// whatever its time, at 1000 only with an unchanged time, and at 900 never.
bool Same_Day_File(const File_Stamp& counted, const File_Stamp& now) {
  if (!now.Same_File(counted) || now.Size < counted.Size) return false;
  return now.Size > counted.Size || now.Modified_Ns == counted.Modified_Ns;
}

Streamed_Rows::Streamed_Rows(const Day_Sizes& counted, std::optional<Filter_Settings> filter)
    : Counted(counted), Filter(std::move(filter)) {}

Streamed_Rows::Streamed_Rows(const Day_Sizes& counted, std::optional<Filter_Settings> filter, int rows_before)
    : Counted(counted), Filter(std::move(filter)), Rows_Before(rows_before), Part(true) {}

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
  if (Part) return static_cast<int>(std::min<int64_t>(Counted.Records, std::numeric_limits<int>::max() - 1)) + 1;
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
  file->Start(day.To != 0 ? day.To : day.Stamp.Size, Day_Lines::Last_Line::Always, day.From);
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
      // Next_Of_Day returns false for a finished day and for a failure alike; only a finished day
      // may lead on to the next file.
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
    if ((Part || Counted.Records > 0) && Next_Record(line))
      Fail(Day_File_Failure::Kind::Changed, Counted.Days[Current_Day].Path);
    return false;
  }
  ++Given;
  if (!Part && Counted.Records <= 0) {  // row 1 of an empty table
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
  Row_Of_Record(Rows_Before + Given, line, buffer);  // the line stays in place until the next call
  return true;
}
