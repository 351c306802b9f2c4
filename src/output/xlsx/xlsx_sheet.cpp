/*
 * Builds one worksheet part as XML text and streams it to the zip writer while rows are still
 * being added. Start opens the part with a provisional prefix; cells then arrive by ascending row,
 * gather in Out, and leave in large pieces between rows. The view and column settings are written
 * once, just before the first row, so they have to be set by then. The used range is known only
 * when all is written, so End hands over the prefix a second time with the final range.
 */
#include "output/xlsx/xlsx_sheet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The bounds that cell, column, height and filter calls are tested against, with zero-based
// indexes: the last column, 16383, is XFD, and the last row, 1048575, is written as 1048576.
constexpr int Max_Rows = 1048576, Max_Columns = 16384;

// Ends inside the open quote of the ref attribute; Prefix adds the range and the closing quote.
constexpr std::string_view Head_Text =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<dimension ref=\"";
// The widest reference and its closing quote; a shorter one is followed by blanks.
constexpr size_t Dimension_Slot = sizeof("A1:XFD1048576\"") - 1;
constexpr std::string_view Dimension_End = "/>";

// How a byte is written in a text: as it stands, as an entity, or as a control
// character's escape "_xHHHH_" (the tab and the line feed stand as they are).
enum Byte_Kind : unsigned char { Byte_Plain, Byte_Amp, Byte_Lt, Byte_Gt, Byte_Control };
// Bytes from 128 up keep the zero value, Byte_Plain, so multi-byte UTF-8 passes through unchanged.
// Quotes are plain too, which suits element content but not an attribute's value.
constexpr std::array<unsigned char, 256> Byte_Kinds = [] {
  std::array<unsigned char, 256> kinds{};
  for (int c = 0; c < 32; ++c) kinds[c] = c == '\t' || c == '\n' ? Byte_Plain : Byte_Control;
  kinds['&'] = Byte_Amp;
  kinds['<'] = Byte_Lt;
  kinds['>'] = Byte_Gt;
  return kinds;
}();

void Put_Int(std::string& out, int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// A number as XML holds it: a whole number as its digits, any other in the shortest
// form (plain or with an exponent) that reads back as the same number.
void Put_Number(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NAN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-INF" : "INF";
    return;
  }
  // The 1e16 limit keeps the cast within int64_t. So 3.0 gives "3", while 0.5 goes on to the
  // general form below.
  if (value == std::floor(value) && std::fabs(value) < 1e16) {
    Put_Int(out, static_cast<int64_t>(value));
    return;
  }
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// The escaped text: & < > as entities, the control characters as "_xHHHH_".
void Put_Escaped(std::string& out, std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    // Plain bytes are appended a run at a time, and only the byte that stops a run is looked at
    // singly.
    const char* run = p;
    while (p < end && Byte_Kinds[static_cast<unsigned char>(*p)] == Byte_Plain) ++p;
    out.append(run, p);
    if (p == end) break;
    const unsigned char c = static_cast<unsigned char>(*p++);
    switch (Byte_Kinds[c]) {
      case Byte_Amp:
        out += "&amp;";
        break;
      case Byte_Lt:
        out += "&lt;";
        break;
      case Byte_Gt:
        out += "&gt;";
        break;
      default: {
        // Control bytes are below 32, so the first two hex digits are 00: a carriage return
        // becomes "_x000D_".
        const char escape[7] = {'_', 'x', '0', '0', Hex[c >> 4], Hex[c & 15], '_'};
        out.append(escape, sizeof escape);
      }
    }
  }
}

bool Is_Space(char c) { return c == ' ' || c == '\t' || c == '\n'; }

void Column_Letters(std::string& out, int column) {
  char letters[4];
  int n = 0;
  // Letters have no zero digit, hence the c - 1 at each step, and they come out last first. Column
  // 26 gives c = 27, then 1, so "AA"; column 701 gives "ZZ". Four places are enough, as XFD has
  // three letters.
  for (int c = column + 1; c > 0; c = (c - 1) / 26) letters[n++] = static_cast<char>('A' + (c - 1) % 26);
  while (n > 0) out += letters[--n];
}

void Put_Cell_Ref(std::string& out, int row, int column) {
  Column_Letters(out, column);
  Put_Int(out, row + 1);
}

// A range "A1:C5", or one cell "A1" where it starts and ends.
void Put_Range(std::string& out, int first_row, int first_column, int last_row, int last_column) {
  Put_Cell_Ref(out, first_row, first_column);
  if (first_row == last_row && first_column == last_column) return;
  out += ':';
  Put_Cell_Ref(out, last_row, last_column);
}

// A column width in characters as a spreadsheet keeps it: whole pixels of the
// default font's digit width with its padding, in 256ths.
double Stored_Width(double width) {
  // For example, 8.43 gives 59 pixels, 64 with the padding, and 64 / 7 cut down to 256ths is
  // 9.140625.
  constexpr double Digit = 7, Padding = 5;
  if (width <= 0) return width;
  // Below one character the padding shrinks along with the width; at exactly 1 both formulas give
  // 12 pixels.
  if (width < 1)
    return static_cast<uint16_t>(static_cast<uint16_t>(std::floor(width * (Digit + Padding) + 0.5)) / Digit * 256.0) /
           256.0;
  return static_cast<uint16_t>((static_cast<uint16_t>(std::floor(width * Digit + 0.5)) + Padding) / Digit * 256.0) /
         256.0;
}

}  // namespace

void Sheet_Xml::Start(int number, bool first) {
  First = first;
  // The flags are cleared before Prefix is called below, so that the provisional range is A1 and
  // not the previous sheet's. Column_Names is left alone, since the letters are the same for each
  // sheet.
  Frozen = Head_Out = Has_Rows = Has_Cols = Filtered = false;
  Cols.clear();
  Heights.clear();
  Out.clear();
  Row_At = Last_Column = -1;
  Row_Open = false;
  Zip.Begin("xl/worksheets/sheet" + std::to_string(number) + ".xml", Prefix());
}

std::string Sheet_Xml::Prefix() const {
  std::string prefix(Head_Text);
  if (!Has_Rows && !Has_Cols)
    prefix += "A1";
  else if (!Has_Rows)
    Put_Range(prefix, 0, Col_Min, 0, Col_Max);
  else
    Put_Range(prefix, Row_Min, Col_Min, Row_Max, Col_Max);
  prefix += '"';
  // Blanks after the closing quote are legal inside a tag and make up the length: A1 and its quote
  // take 3 of the slot's 14 bytes, so 11 blanks follow.
  prefix.append(Head_Text.size() + Dimension_Slot - prefix.size(), ' ');
  prefix += Dimension_End;
  return prefix;
}

// Rows and columns are tracked apart because column settings widen the range without using a row.
// Until the matching Has_ flag is set the old bounds mean nothing, so the first value replaces
// them.
void Sheet_Xml::Dimension(int row, int column, bool rows, bool columns) {
  if (rows) {
    Row_Min = Has_Rows ? std::min(Row_Min, row) : row;
    Row_Max = Has_Rows ? std::max(Row_Max, row) : row;
    Has_Rows = true;
  }
  if (columns) {
    Col_Min = Has_Cols ? std::min(Col_Min, column) : column;
    Col_Max = Has_Cols ? std::max(Col_Max, column) : column;
    Has_Cols = true;
  }
}

void Sheet_Xml::Columns(int first, int last, double width, int xf) {
  if (first > last) std::swap(first, last);
  if (first < 0 || last >= Max_Columns) return;
  Cols[first] = Column{last, width, xf};
  Dimension(0, first, false, true);
  Dimension(0, last, false, true);
}

void Sheet_Xml::Row_Height(int row, double points) {
  if (row < 0 || row >= Max_Rows || row <= Row_At) return;  // only before the row is begun
  // Reuses a column already in the range, so that a height alone doesn't widen it sideways.
  Dimension(row, Has_Cols ? Col_Min : 0, true, true);
  Heights[row] = points;
}

// The filter starts at A1. It is written after the rows, so this may be called at any time before
// End.
void Sheet_Xml::Filter(int last_row, int last_column) {
  if (last_row < 0 || last_row >= Max_Rows || last_column < 0 || last_column >= Max_Columns) return;
  Dimension(last_row, last_column, true, true);
  Filtered = true;
  Filter_Row = last_row;
  Filter_Column = last_column;
}

// The sheet's view, format and columns, and the start of its rows.
void Sheet_Xml::Head() {
  Head_Out = true;
  Out += "<sheetViews><sheetView ";
  if (First) Out += "tabSelected=\"1\" ";
  Out += "workbookViewId=\"0\"";
  if (Frozen)
    Out +=
        "><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
        "<selection pane=\"bottomLeft\"/></sheetView>";
  else
    Out += "/>";
  Out += "</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
  if (!Cols.empty()) {
    Out += "<cols>";
    for (const auto& [first, column] : Cols) {
      Out += "<col min=\"";
      Put_Int(Out, first + 1);
      Out += "\" max=\"";
      Put_Int(Out, column.Last + 1);
      Out += "\" width=\"";
      Put_Number(Out, Stored_Width(column.Width));
      Out += '"';
      if (column.Xf != 0) {
        Out += " style=\"";
        Put_Int(Out, column.Xf);
        Out += '"';
      }
      // Compares the width as given, not as stored: 8.43 is written as 9.140625 without the mark.
      if (column.Width != 8.43) Out += " customWidth=\"1\"";
      Out += "/>";
    }
    Out += "</cols>";
  }
}

void Sheet_Xml::Rows_Start() {
  if (Head_Out) return;
  Head();
  Out += "<sheetData>";
}

// The rows before `before` that have a height and no cells.
void Sheet_Xml::Height_Rows(int before) {
  // Rows must appear in ascending order, so these go out ahead of the next row with cells. With
  // heights on rows 2 and 5, beginning row 4 writes row 2 and keeps 5.
  for (auto h = Heights.begin(); h != Heights.end() && h->first < before; h = Heights.erase(h)) {
    Out += "<row r=\"";
    Put_Int(Out, h->first + 1);
    Out += "\" ht=\"";
    Put_Number(Out, h->second);
    Out += "\" customHeight=\"1\"/>";
  }
}

void Sheet_Xml::Begin_Row(int row) {
  End_Row();
  Rows_Start();
  Height_Rows(row);
  Row_At = row;
  Row_Digits.clear();
  Put_Int(Row_Digits, row + 1);
  Out += "<row r=\"";
  Out += Row_Digits;
  Out += '"';
  if (const auto h = Heights.find(row); h != Heights.end()) {
    // 15 is the default height declared in Head, so it needs no attribute.
    if (h->second != 15) {
      Out += " ht=\"";
      Put_Number(Out, h->second);
      Out += "\" customHeight=\"1\"";
    }
    Heights.erase(h);
  }
  Out += '>';
  Cells_At = Out.size();
  Row_Open = true;
  Last_Column = -1;
  In_Order = true;
  Pieces.clear();
}

// The row's cells go out, ordered by their columns where they were not written so.
void Sheet_Xml::End_Row() {
  if (!Row_Open) return;
  if (!In_Order) {
    // Each cell runs from its recorded start to the next one's. The cells are copied first,
    // because Out is cut back to Cells_At before they are put back.
    std::vector<std::string> cells(Pieces.size());
    for (size_t i = 0; i < Pieces.size(); ++i) {
      const size_t end = i + 1 < Pieces.size() ? Pieces[i + 1].At : Out.size();
      cells[i].assign(Out, Pieces[i].At, end - Pieces[i].At);
    }
    std::vector<size_t> order(Pieces.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // By column; of a column written again, the last.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return Pieces[a].Column < Pieces[b].Column; });
    Out.resize(Cells_At);
    for (size_t i = 0; i < order.size(); ++i) {
      // Columns written as 2, 0, 2 sort to 0, 2, 2 in writing order; the first 2 is skipped and
      // the later one stays.
      if (i + 1 < order.size() && Pieces[order[i + 1]].Column == Pieces[order[i]].Column) continue;
      Out += cells[order[i]];
    }
  }
  Out += "</row>";
  Row_Open = false;
  // Only done between rows: Cells_At and Pieces are offsets into Out and would no longer hold if
  // it were handed over mid-row.
  if (Out.size() >= Chunk) Zip.Hand_Over(Out);
}

// Leaves the cell's start tag open for Text or Number to complete. A row before the current one is
// refused, as it has already been closed; columns may come in any order.
bool Sheet_Xml::Cell(int row, int column, int xf) {
  if (row < 0 || row >= Max_Rows || column < 0 || column >= Max_Columns || row < Row_At) return false;
  if (row > Row_At || !Row_Open) Begin_Row(row);
  Dimension(row, column, true, true);
  if (column <= Last_Column) In_Order = false;
  Last_Column = column;
  Pieces.push_back(Piece{column, Out.size()});
  Out += "<c r=\"";
  if (static_cast<size_t>(column) >= Column_Names.size()) {
    for (int c = static_cast<int>(Column_Names.size()); c <= column; ++c) {
      Column_Names.emplace_back();
      Column_Letters(Column_Names.back(), c);
    }
  }
  Out += Column_Names[static_cast<size_t>(column)];
  Out += Row_Digits;
  Out += '"';
  if (xf != 0) {
    Out += " s=\"";
    Put_Int(Out, xf);
    Out += '"';
  }
  return true;
}

bool Sheet_Xml::Text(int row, int column, std::string_view text, int xf) {
  if (!Cell(row, column, xf)) return false;
  // The text must not be empty, since its first and last characters are read. Without the
  // attribute a reader may drop blanks at the ends.
  if (Is_Space(text.front()) || Is_Space(text.back()))
    Out += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
  else
    Out += " t=\"inlineStr\"><is><t>";
  Put_Escaped(Out, text);
  Out += "</t></is></c>";
  return true;
}

bool Sheet_Xml::Number(int row, int column, double value, int xf) {
  if (!Cell(row, column, xf)) return false;
  Out += "><v>";
  Put_Number(Out, value);
  Out += "</v></c>";
  return true;
}

void Sheet_Xml::End() {
  End_Row();
  if (!Heights.empty()) {
    Rows_Start();
    // Row_Height accepts only rows below Max_Rows, so this writes all the heights that are left.
    Height_Rows(Max_Rows);
  }
  // Head_Out also tells that sheetData is open, as Rows_Start writes both; otherwise the sheet has
  // no rows and gets an empty element.
  if (Head_Out) {
    Out += "</sheetData>";
  } else {
    Head();
    Out += "<sheetData/>";
  }
  if (Filtered) {
    Out += "<autoFilter ref=\"";
    Put_Range(Out, 0, 0, Filter_Row, Filter_Column);
    Out += "\"/>";
  }
  Out +=
      "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
      "</worksheet>";
  Zip.Hand_Over(Out);
  Zip.Finish(Prefix());
}
