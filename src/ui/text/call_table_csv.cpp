#include "ui/text/call_table_csv.h"

#include "data/cp1251.h"

bool Csv_Formula_Like(std::string_view cell) {
  if (cell.empty()) return false;
  switch (cell.front()) {
    case '=':
    case '@':
    case '\t':
    case '\r':
      return true;
    case '+':
    case '-':
      // The search starts after the sign, so a lone "-" and "-15" are plain, while "+7 916" is
      // formula-like because of its blank.
      return cell.find_first_not_of("0123456789", 1) != std::string_view::npos;
    default:
      return false;
  }
}

namespace {

// The cell holds the separator, a double quote or a line end. One plain pass: the
// cells are short, and a search per byte looked for costs more than the cell.
bool Needs_Quotes(std::string_view cell, char separator) {
  bool found = false;
  for (const char c : cell) found |= c == separator || c == '"' || c == '\r' || c == '\n';
  return found;
}

}  // namespace

void Csv_Field(std::string& record, std::string_view cell, char separator) {
  const bool formula = Csv_Formula_Like(cell);
  if (!formula && !Needs_Quotes(cell, separator)) {
    record.append(cell);
    return;
  }
  record.push_back('"');
  if (formula) record.push_back('\'');
  for (char c : cell) {
    if (c == '"') record.push_back('"');
    record.push_back(c);
  }
  record.push_back('"');
}

void Table_Csv_Records(Row_Source& rows, char separator, const std::function<void(std::string_view)>& record) {
  std::string line;
  for (int c = 0; c < Col_Count; ++c) {
    if (c > 0) line.push_back(separator);
    Csv_Field(line, Utf8_To_1251(Col_Title[c]), separator);
  }
  record(line);

  Row_Buffer buffer;
  const bool maybe_empty = rows.Row_Count() == 2;  // the one row of a table without records?
  while (rows.Next(buffer)) {
    if (maybe_empty) {
      bool empty = true;
      for (const auto& cell : buffer.Cells) empty = empty && cell.empty();
      if (empty) continue;
    }
    line.clear();
    for (int c = 0; c < Col_Count; ++c) {
      if (c > 0) line.push_back(separator);
      Csv_Field(line, buffer.Cells[c], separator);
    }
    // The callback gets a view into line, which the next row overwrites, so it must copy what it
    // keeps.
    record(line);
  }
}
