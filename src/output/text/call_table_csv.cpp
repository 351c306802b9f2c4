#include "output/text/call_table_csv.h"

#include <cstring>
#include <utility>

#include "data/call_record.h"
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

namespace {

// A regular row's record as one CSV record when none of its cells needs quotes (a
// regular record's cells hold no byte up to 32 and no comma, so only a double quote,
// a separator above those, or a formula-like start asks for them): the fields copied
// from their fixed places with separators between them. False for any other row.
bool Regular_Csv_Record(const Row_Buffer& buffer, char separator, std::string& line) {
  if (!buffer.Regular) return false;
  const Row_Views& cells = buffer.Cells;
  const std::string_view number = cells[0];
  const std::string_view last = cells[Col_Count - 1];
  const char* const record = cells[1].data();  // field 0 starts the record
  const size_t record_size = static_cast<size_t>(last.data() + last.size() - record);
  const bool separator_in_cells = static_cast<unsigned char>(separator) > 32 && separator != ',';
  // One search of the whole record for each byte (the bytes between the fields are
  // separators up to 32, never either of them).
  bool quotes = std::memchr(record, '"', record_size) != nullptr;
  if (separator_in_cells)
    quotes =
        quotes || std::memchr(record, separator, record_size) || std::memchr(number.data(), separator, number.size());
  for (int c = 1; c < Col_Count; ++c) {
    const char first = cells[c].front();
    if ((first == '=' || first == '@' || first == '+' || first == '-') && Csv_Formula_Like(cells[c])) quotes = true;
  }
  if (quotes) return false;

  constexpr size_t Fixed = [] {
    size_t bytes = 0;
    for (int i = 0; i + 1 < Field_Count; ++i) bytes += static_cast<size_t>(Field_Len[i]) + 1;
    return bytes;
  }();
  line.resize(number.size() + 1 + Fixed + last.size());
  char* p = line.data();
  std::memcpy(p, number.data(), number.size());
  p += number.size();
  *p++ = separator;
  [&]<size_t... I>(std::index_sequence<I...>) {
    ((std::memcpy(p, record + Field_Pos[I] - 1, Field_Len[I]), p += Field_Len[I], *p++ = separator), ...);
  }
  (std::make_index_sequence<Field_Count - 1>{});
  std::memcpy(p, last.data(), last.size());
  return true;
}

}  // namespace

std::string_view Csv_Title_Record(char separator, std::string& line) {
  line.clear();
  for (int c = 0; c < Col_Count; ++c) {
    if (c > 0) line.push_back(separator);
    Csv_Field(line, Utf8_To_1251(Col_Title[c]), separator);
  }
  return line;
}

std::string_view Csv_Row_Record(const Row_Buffer& buffer, char separator, std::string& line) {
  if (Regular_Csv_Record(buffer, separator, line)) return line;
  line.clear();
  for (int c = 0; c < Col_Count; ++c) {
    if (c > 0) line.push_back(separator);
    Csv_Field(line, buffer.Cells[c], separator);
  }
  return line;
}

void Table_Csv_Records(Row_Source& rows, char separator, const std::function<void(std::string_view)>& record) {
  std::string line;
  record(Csv_Title_Record(separator, line));

  Row_Buffer buffer;
  const bool maybe_empty = rows.Row_Count() == 2;  // the one row of a table without records?
  while (rows.Next(buffer)) {
    if (maybe_empty) {
      bool empty = true;
      for (const auto& cell : buffer.Cells) empty = empty && cell.empty();
      if (empty) continue;
    }
    record(Csv_Row_Record(buffer, separator, line));
  }
}
