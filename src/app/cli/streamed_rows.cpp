#include "app/cli/streamed_rows.h"

#include <filesystem>
#include <limits>
#include <system_error>

Streamed_Rows::Streamed_Rows(const Day_Sizes& counted, std::optional<Filter_Settings> filter)
    : Counted(counted), Filter(std::move(filter)) {}

bool Streamed_Rows::Fail(const std::string& path) {
  Changed = Day_File_Changed{path};
  return false;
}

bool Streamed_Rows::Check_Files() {
  for (const Day_Sizes::Day& day : Counted.Days) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(day.Path, ec);
    if (ec || size < day.Size) return Fail(day.Path);
  }
  return true;
}

int Streamed_Rows::Row_Count() const {
  if (Counted.Records <= 0) return 2;  // the title row and one empty row
  if (Counted.Records >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(Counted.Records) + 1;
}

bool Streamed_Rows::Next_Record(std::string_view& line) {
  for (;;) {
    if (Current) {
      while (Current->Next(line))
        if (!Filter || Call_Filter(*Filter, line)) return true;
      if (Current->End() == Day_Lines::Read_End::Short) return Fail(Counted.Days[Current_Day].Path);
      Current.reset();
    }
    if (Next_Day == Counted.Days.size()) return false;
    Current_Day = Next_Day++;
    const Day_Sizes::Day& day = Counted.Days[Current_Day];
    auto file = std::make_unique<Day_Lines>();
    if (!file->Open(day.Path) || file->Size() < day.Size) return Fail(day.Path);
    file->Start(day.Size);
    Current = std::move(file);
  }
}

bool Streamed_Rows::Next(Row_Buffer& buffer) {
  if (Changed || Ended) return false;
  std::string_view line;
  if (Given + 1 >= Row_Count()) {  // every counted row given: the files must hold no more
    Ended = true;
    if (Counted.Records > 0 && Next_Record(line)) Fail(Counted.Days[Current_Day].Path);
    return false;
  }
  ++Given;
  if (Counted.Records <= 0) {  // row 1 of an empty table
    Row_Split_Views({}, buffer.Cells, buffer.Unquoted);
    return true;
  }
  if (!Next_Record(line)) {
    if (!Changed) Fail(Counted.Days.empty() ? std::string() : Counted.Days.back().Path);
    return false;
  }
  buffer.Text.resize(Row_Text_Bytes);
  Row_Split_Views(Make_Row_Text(Given, line, buffer.Text.data()), buffer.Cells, buffer.Unquoted);
  return true;
}
