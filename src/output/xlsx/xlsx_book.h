#pragma once
// A workbook written row by row: the sheets' XML is formatted here as the cells come
// and deflated on a second thread straight into a temporary file beside the one named
// (Sheet_Xml, Zip_Writer), so a sheet of a million rows takes no more memory than a
// row and a few buffers; libxlsxwriter makes the workbook's other parts (sheet names,
// styles, relations, properties) as a small package in TMPDIR at Close, which are
// copied in after the sheets. The temporary file then takes the named file's place:
// the old file stays whole until the new one is complete, and a workbook that fails or
// is given up leaves nothing behind. A named file that is not a regular file (a pipe)
// is written in one piece once the workbook is complete, and so is a stream.
//
// Failures of the file system are results with the system's reason (in the locale's
// encoding), also a TMPDIR that runs full while libxlsxwriter packs its parts there,
// and a workbook past the zip format's 4 GiB (EFBIG): the finished file is read back
// (Xlsx_Is_Whole) before it is put in place. Running out of memory is std::bad_alloc.
// Plain C++.
#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The cell styles of the workbooks.
enum class Xlsx_Style {
  General,     // as a spreadsheet shows a value by default
  Title,       // a column title: bold, wrapped
  Text,        // text, also when edited later
  Whole,       // 0
  Fixed,       // 0.000
  Date,        // dd.mm.yyyy
  Time,        // hh:mm:ss
  Clock,       // hh:mm
  Date_Time,   // dd.mm.yyyy hh:mm:ss
  Duration,    // [h]:mm:ss: hours beyond a day, so that durations sum
  Hundredths,  // #,##0.00: money in rubles, minutes to two places
};
inline constexpr int Xlsx_Style_Count = 11;

// Rows of a sheet, the title row included.
inline constexpr int Xlsx_Sheet_Rows = 1048576;
// The most characters one cell holds; a longer text is cut there, its last one "…".
inline constexpr size_t Xlsx_Cell_Max = 32767;

class Xlsx_Book {
 public:
  Xlsx_Book();
  // A book neither closed nor given up is given up.
  ~Xlsx_Book();
  Xlsx_Book(const Xlsx_Book&) = delete;
  Xlsx_Book& operator=(const Xlsx_Book&) = delete;

  // Starts a workbook for the file at path (the file system's bytes): makes its
  // temporary file, and opens a named pipe or device. Nothing when it could, the
  // reason when not.
  std::optional<std::string> Open(const std::string& path);
  // Starts a workbook for a stream (the program's standard output when that is where
  // the named file leads): it is packed into a temporary file and written to the
  // stream, which keeps its position, once it is complete.
  std::optional<std::string> Open_Stream(std::ostream& out);

  // Adds a sheet after the others (name in UTF-8) and makes it the one written to; no
  // row may be added to the sheets before it.
  void Add_Sheet(std::string_view name);
  // The width of columns first..last in characters, and their style.
  void Columns(int first, int last, double width, Xlsx_Style style);
  // Row `row` this high (in points); before any cell of it is written.
  void Row_Height(int row, double points);
  // The first row stays in view when the sheet scrolls.
  void Freeze_Title_Row();
  // An autofilter over rows 0..last_row (row 0 the titles) and columns 0..last_column.
  void Filter(int last_row, int last_column);

  // Cells of the current sheet, row by row, each row's cells from left to right.
  // A text cell in Windows-1251 or UTF-8; an empty text leaves the cell empty.
  void Text_1251(int row, int column, std::string_view text, Xlsx_Style style = Xlsx_Style::Text);
  void Text(int row, int column, std::string_view utf8, Xlsx_Style style = Xlsx_Style::General);
  void Number(int row, int column, double value, Xlsx_Style style);

  // Completes the file. Nothing when it is written, the reason when not (the named
  // file is then as it was). A set give_up (another thread's request to stop) gives the
  // workbook up instead, before the packing and before the file is put in place:
  // the reason is then ECANCELED's.
  std::optional<std::string> Close(const std::atomic<bool>* give_up = nullptr);
  // Gives the workbook up: the named file stays as it was.
  void Cancel();
  // After a Close that failed: some of the workbook went to a pipe, device or stream
  // before the failure, where it cannot be taken back.
  bool Partly_Written() const { return Handed_On; }

 private:
  struct Workbook;
  // Makes the temporary file from its template and the workbook in it.
  std::optional<std::string> Start(std::unique_ptr<Workbook> book, const std::string& temp_template);
  // Keeps the first failure of a cell or sheet operation (libxlsxwriter's error and,
  // where the system gave one, its errno) for Close; a failed memory request gives the
  // workbook up and throws std::bad_alloc.
  void Note(int error, int system_error = 0);
  // A cell's result: one that cannot be written (its row gone out already, or beyond a
  // sheet's rows or columns) is noted for Close.
  void Cell_Written(bool written);

  std::unique_ptr<Workbook> Book;
  std::string Utf8;  // a text cell's UTF-8, reused
  bool Handed_On = false;
};
