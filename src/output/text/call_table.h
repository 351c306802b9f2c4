#pragma once
// The call table's columns and the rule that cuts a row text into its cells.
// Cell texts are Windows-1251 bytes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int Col_Count = 16;

// Column titles (UTF-8, for the screen) and widths in pixels at 96 dpi.
extern const std::array<std::string_view, Col_Count> Col_Title;
extern const std::array<int32_t, Col_Count> Col_Width;

using Row_Cells = std::array<std::string, Col_Count>;

// Cuts a row text into at most sixteen cells: separators are bytes 1 to 32, a comma
// separates too, a quoted item may hold blanks and commas (doubled quotes give one),
// a zero byte ends the text, an empty item is stored as one blank; cells that no
// item reaches stay empty.
Row_Cells Row_Split(std::string_view text);
// Row_Split into existing cells, reusing their buffers (no allocation once the cells
// have grown to the row's sizes).
void Row_Split_Into(std::string_view text, Row_Cells& cells);

// Row_Split without copying: each cell is a view into `text`, or, for a quoted item
// with doubled quotes, into `unquoted` (cleared first); an empty item is " ". The
// views stay valid while text and unquoted are left unchanged.
using Row_Views = std::array<std::string_view, Col_Count>;
void Row_Split_Views(std::string_view text, Row_Views& cells, std::string& unquoted);

// The two ways Row_Split_Views cuts, which give the same cells wherever both apply.
// By fixed positions: for a row number, one separator and a regular record (every field
// of the record layout in place and free of separators and commas, not starting with a
// double quote, single separators between them, 97 to 122 characters, the last field
// followed by nothing but separators, no zero byte); false for any other text, and the
// cells are then unspecified.
bool Row_Split_Regular(std::string_view text, Row_Views& cells);
// By scanning the bytes: any text.
void Row_Split_Scan(std::string_view text, Row_Views& cells, std::string& unquoted);

// The row text of record row `row`: its decimal number, one blank and the first 127
// bytes of the record (what the store keeps of a line), written into buffer, which
// holds Row_Text_Bytes bytes.
inline constexpr size_t Row_Text_Bytes = 16 + 128;
std::string_view Make_Row_Text(int row, std::string_view record, char* buffer);

// True when the cells are the record's own fields in their columns: each of the
// fifteen fields of the record layout, without the separators around it, is the cell
// of its column (fields missing at the end of a short record leave their cells empty).
// False for a record that the cutting rule split into shifted cells (a blank field
// before others, a value with a blank or a comma, quotes, fields run together). An
// empty text (a row given without its text) counts as in place.
bool Row_Cells_In_Place(std::string_view text, const Row_Views& cells);

// What the views of one row point into; kept by the reader from row to row.
struct Row_Buffer {
  std::string Text;
  std::string Unquoted;
  Row_Views Cells;
  std::string_view Row;  // the row text the cells were cut from, where the source gives it
  // The cells are those of a regular record (Row_Split_Regular), cells 1 to 15 at the
  // record layout's places in one record text. Set only by Row_Of_Record (which then
  // leaves Row empty); false for a row cut any other way.
  bool Regular = false;
};

// The cells of record row `row` into buffer: those that Row_Split_Views gives for its
// row text (Make_Row_Text), without copying a regular record first (its cells then
// point into record, which must stay unchanged while they are used).
void Row_Of_Record(int row, std::string_view record, Row_Buffer& buffer);

// The call table's rows as the report and the CSV read them: in order, each once.
// Row_Count is the table's row count m (never below 2; row 0 is the title row); Next
// gives the record rows 1 to m - 1 in turn (row 1 of a table without records has
// sixteen empty cells).
class Row_Source {
 public:
  virtual ~Row_Source() = default;
  virtual int Row_Count() const = 0;
  // The next row's cells in buffer.Cells, as views that stay valid until Next is
  // called again; false when there is no further row. A source that can fail while
  // it is read also returns false then, and says why through its own accessor.
  virtual bool Next(Row_Buffer& buffer) = 0;
};
