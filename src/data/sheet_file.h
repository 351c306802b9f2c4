#pragma once
// The operator's own tables (the tariff plan, the subscriber directory), kept in a
// spreadsheet and saved as text: UTF-8 (a byte-order mark allowed), one row a line
// (ended by LF, CR LF or a CR alone), cells separated by ";". The first line is the header and is skipped, and so are
// empty lines, lines of empty cells only (a spreadsheet's empty row) and lines that
// start with "#". A cell may be quoted as a spreadsheet writes it ("a;b", "say ""hi""");
// blanks around a cell are not part of it. The cells are handed on as Windows-1251
// bytes, the core's text (a character without a Windows-1251 byte becomes '?').
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/file_access.h"

// One row of a sheet: its line in the file (1-based) and its cells.
struct Sheet_Row {
  long Line = 0;
  std::vector<std::string> Cells;
};

// What is wrong with a line of a sheet, as FILE:LINE: REASON shows it (Windows-1251),
// or with the whole file (Line 0), as FILE: REASON.
struct Sheet_Error {
  long Line = 0;
  std::string Reason;
  bool operator==(const Sheet_Error&) const = default;
};

struct Sheet_Text {
  std::vector<Sheet_Row> Rows;
  std::vector<Sheet_Error> Errors;  // lines that could not be cut into cells, in order
};

// The rows of a sheet's text. Every line is looked at, so all its faults are found in
// one go; a text that is not UTF-8 is one error, at its first line that is not.
Sheet_Text Sheet_Rows(std::string_view text);

// The whole content of a regular file; nothing, and failure set, when it cannot be
// read. Throws std::bad_alloc.
std::optional<std::string> Read_Whole_File(const std::string& path, Read_Failure& failure);

// A sheet read from a file: parse(its text), or a Read with only its Failure set when
// the file cannot be read. Throws std::bad_alloc.
template <class Read, class Parse>
Read Read_Sheet_File(const std::string& path, Parse parse) {
  Read_Failure failure;
  const std::optional<std::string> text = Read_Whole_File(path, failure);
  if (!text) {
    Read result;
    result.Failure = failure;
    return result;
  }
  return parse(*text);
}

// A sheet's errors in the order of their lines; those of one line as they were found.
void Sort_By_Line(std::vector<Sheet_Error>& errors);

// Digits only (an empty text is digits only).
bool All_Digits(std::string_view text);

// A whole number of at most `max`, written in digits only; nothing otherwise.
std::optional<int64_t> Whole_Number(std::string_view text, int64_t max);

// The parse of an amount in rubles: in ten-thousandths, or why it is not one.
struct Amount_Parse {
  enum class Fault { None, Not_A_Number, Negative, Too_Many_Decimals, Too_Large };
  int64_t Ten_Thousandths = 0;
  Fault Problem = Fault::None;
};
// Digits, then "." or "," and one to four digits, or digits alone; at most `max_rubles`.
Amount_Parse Parse_Amount(std::string_view text, int64_t max_rubles);
