#include "output/xlsx/call_table_xlsx.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "data/date_time.h"
#include "output/xlsx/xlsx_cells.h"

namespace {

// The characters a column's values take at most as shown (a row number of seven
// digits, a duration of four-digit hours, a list number of 26 digits).
constexpr std::array<int, Col_Count> Value_Width{7, 2, 2, 1, 1, 10, 8, 10, 10, 8, 10, 5, 7, 1, 5, 26};

// Characters of a UTF-8 text.
int Characters(std::string_view utf8) {
  return static_cast<int>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Characters of the longest word of a title: titles wrap between their words.
int Longest_Word(std::string_view title) {
  int longest = 0;
  for (size_t start = 0; start <= title.size();) {
    const size_t end = std::min(title.find(' ', start), title.size());
    longest = std::max(longest, Characters(title.substr(start, end - start)));
    start = end + 1;
  }
  return longest;
}

// The style a column's numbers are shown in.
Xlsx_Style Style_Of(Xlsx_Kind kind) {
  switch (kind) {
    case Xlsx_Kind::Whole:
      return Xlsx_Style::Whole;
    case Xlsx_Kind::Date:
      return Xlsx_Style::Date;
    case Xlsx_Kind::Time:
      return Xlsx_Style::Time;
    case Xlsx_Kind::Duration:
      return Xlsx_Style::Duration;
    case Xlsx_Kind::Text:
      break;
  }
  return Xlsx_Style::Text;
}

// A sheet of calls: the columns' widths and styles, the title row kept in view.
void Start_Call_Sheet(Xlsx_Book& book, int number) {
  book.Add_Sheet(number == 1 ? std::string("Звонки") : "Звонки (" + std::to_string(number) + ")");
  for (int c = 0; c < Col_Count; ++c)
    book.Columns(c, c, std::max(Value_Width[c], Longest_Word(Col_Title[c])) + 2.0, Style_Of(Call_Column_Kind[c]));
  book.Freeze_Title_Row();
  book.Row_Height(0, 31.5);  // two lines of titles
  for (int c = 0; c < Col_Count; ++c) book.Text(0, c, Col_Title[c], Xlsx_Style::Title);
}

// A row's cells typed by their columns; the cells of a record split into shifted cells
// are not of their columns' kinds and stay text (the row number stays a number).
void Call_Row(Xlsx_Book& book, int row, const Row_Views& cells, bool in_place) {
  for (int c = 0; c < Col_Count; ++c) {
    const std::string_view cell = cells[c];
    const Xlsx_Kind kind = in_place || c == 0 ? Call_Column_Kind[c] : Xlsx_Kind::Text;
    if (const std::optional<double> number = Xlsx_Number(kind, cell))
      book.Number(row, c, *number, Style_Of(kind));
    else
      book.Text_1251(row, c, cell);
  }
}

// The label of a statistics line: its text before the count without ": " and blanks.
std::string_view Stat_Label(std::string_view text) {
  const size_t end = text.find_last_not_of(" :");
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

void Statistics_Sheet(Xlsx_Book& book, const Report_Snapshot& snapshot, int64_t split_rows) {
  book.Add_Sheet("Статистика");
  book.Columns(0, 0, 26, Xlsx_Style::General);
  book.Columns(1, 1, 12, Xlsx_Style::General);
  book.Columns(2, 2, 20, Xlsx_Style::General);
  book.Text(0, 0, "Соединения", Xlsx_Style::Title);
  book.Text(0, 1, "Количество", Xlsx_Style::Title);
  book.Text(0, 2, "Продолжительность", Xlsx_Style::Title);
  int row = 1;
  for (const Report_Stat_Line& line : Report_Stat_Lines()) {
    book.Text_1251(row, 0, Stat_Label(line.Label), Xlsx_Style::General);
    const std::string& count = snapshot.Captions[line.Count];
    if (const std::optional<double> number = Xlsx_Number(Xlsx_Kind::Whole, count))
      book.Number(row, 1, *number, Xlsx_Style::Whole);
    else
      book.Text_1251(row, 1, count);
    // A negative total (durations with a minus in a part) has no spreadsheet duration.
    const std::string& time = snapshot.Captions[line.Time];
    const std::optional<int64_t> seconds = Caption_Seconds(time);
    if (seconds && *seconds >= 0)
      book.Number(row, 2, static_cast<double>(*seconds) / 86400, Xlsx_Style::Duration);
    else
      book.Text_1251(row, 2, time);
    ++row;
  }
  row = Xlsx_Period_Rows(book, row + 1, snapshot);
  book.Text(row, 0, "Строк со сдвинутыми полями (ячейки текстом)");
  book.Number(row, 1, static_cast<double>(split_rows), Xlsx_Style::Whole);
}

}  // namespace

void Table_Xlsx_Sheets(Xlsx_Book& book, Row_Source& rows, const Report_Snapshot& snapshot, int sheet_rows) {
  int sheet = 1;
  Start_Call_Sheet(book, sheet);
  int row = 0;  // the last row written on the sheet
  Row_Buffer buffer;
  int64_t split_rows = 0;
  const bool maybe_empty = rows.Row_Count() == 2;  // the one row of a table without records?
  while (rows.Next(buffer)) {
    if (maybe_empty && std::all_of(buffer.Cells.begin(), buffer.Cells.end(), [](auto cell) { return cell.empty(); }))
      continue;
    if (row + 1 >= sheet_rows) {
      book.Filter(row, Col_Count - 1);
      Start_Call_Sheet(book, ++sheet);
      row = 0;
    }
    const bool in_place = buffer.Regular || Row_Cells_In_Place(buffer.Row, buffer.Cells);
    if (!in_place) ++split_rows;
    Call_Row(book, ++row, buffer.Cells, in_place);
  }
  book.Filter(row, Col_Count - 1);
  Statistics_Sheet(book, snapshot, split_rows);
}
