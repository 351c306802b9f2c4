#include "app/cli/streamed_rows.h"

#include <filesystem>
#include <limits>
#include <system_error>

Streamed_Rows::Streamed_Rows(const Day_Sizes& counted, std::optional<Filter_Settings> filter)
    : Counted(counted), Filter(std::move(filter)) {}

void Streamed_Rows::Check_Files() const {
  for (const Day_Sizes::Day& day : Counted.Days) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(day.Path, ec);
    if (ec || size < day.Size) throw Day_File_Changed(day.Path);
  }
}

int Streamed_Rows::Row_Count() const {
  if (Counted.Records <= 0) return 2;  // the title row and one empty row
  if (Counted.Records >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(Counted.Records) + 1;
}

bool Streamed_Rows::Next_Record(std::string_view& line) const {
  for (;;) {
    if (Current) {
      while (Current->Next(line))
        if (!Filter || Call_Filter(*Filter, line)) return true;
      if (Current->End() == Day_Lines::Read_End::Short) throw Day_File_Changed(Counted.Days[Current_Day].Path);
      Current.reset();
    }
    if (Next_Day == Counted.Days.size()) return false;
    Current_Day = Next_Day++;
    const Day_Sizes::Day& day = Counted.Days[Current_Day];
    auto file = std::make_unique<Day_Lines>();
    if (!file->Open(day.Path) || file->Size() < day.Size) throw Day_File_Changed(day.Path);
    file->Start(day.Size);
    Current = std::move(file);
  }
}

void Streamed_Rows::Row_View(int row, Row_Buffer& buffer) const {
  if (Counted.Records <= 0) {  // row 1 of an empty table
    Row_Split_Views({}, buffer.Cells, buffer.Unquoted);
    return;
  }
  std::string_view line;
  if (!Next_Record(line)) {
    const std::string& path = Counted.Days.empty() ? std::string() : Counted.Days.back().Path;
    throw Day_File_Changed(path);
  }
  buffer.Text.resize(Row_Text_Bytes);
  Row_Split_Views(Make_Row_Text(row, line, buffer.Text.data()), buffer.Cells, buffer.Unquoted);
}

Row_Cells Streamed_Rows::Row(int row) const {
  Row_Buffer buffer;
  Row_View(row, buffer);
  Row_Cells cells;
  for (int i = 0; i < Col_Count; ++i) cells[i].assign(buffer.Cells[i]);
  return cells;
}

void Streamed_Rows::Check_End() const {
  if (Counted.Records <= 0) return;
  std::string_view line;
  if (Next_Record(line)) throw Day_File_Changed(Counted.Days[Current_Day].Path);
}
