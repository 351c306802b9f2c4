// Row_Split of fuzzed row texts: every text is accepted, cells fill from column 0
// without gaps, the buffer-reusing variant cuts the same cells, and cutting by fixed
// positions, wherever it takes a text, gives the cells of cutting by scanning, also
// for a record given apart from its row number.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "edge/call_table_model.h"
#include "fuzz_support.h"
#include "output/text/call_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Fail;
  const std::string_view text = fuzz_support::As_View(data, size);
  const Row_Cells cells = Row_Split(text);

  const std::string_view before_zero = text.substr(0, text.find('\0'));
  const bool has_quote = before_zero.find('"') != std::string_view::npos;
  bool gap = false;
  size_t stored = 0;
  for (const std::string& cell : cells) {
    if (cell.empty()) {
      gap = true;
      continue;
    }
    if (gap) Fail("a cell is filled after an empty one");
    ++stored;
    if (cell.find('\0') != std::string::npos) Fail("a cell holds a zero byte");
    if (cell.size() > before_zero.size() && cell != " ") Fail("a cell is longer than the text");
    if (!has_quote && cell != " ") {
      for (unsigned char c : cell)
        if (c <= 32 || c == ',') Fail("an unquoted cell holds a separator or a comma");
      if (before_zero.find(cell) == std::string_view::npos) Fail("an unquoted cell is not part of the text");
    }
  }
  // A text of nothing but separators gives no cell; anything else gives at least one.
  bool only_separators = true;
  for (unsigned char c : before_zero) only_separators = only_separators && c >= 1 && c <= 32;
  if (only_separators != (stored == 0)) Fail("cells do not match the presence of items");

  // The variant that reuses the cells' buffers, started from dirty cells.
  Row_Cells reused;
  reused.fill("stale");
  Row_Split_Into(text, reused);
  if (reused != cells) Fail("Row_Split_Into differs from Row_Split");

  Row_Views scanned, fixed;
  std::string unquoted;
  Row_Split_Scan(text, scanned, unquoted);
  for (int i = 0; i < Col_Count; ++i)
    if (scanned[i] != cells[i]) Fail("Row_Split_Scan differs from Row_Split");
  if (Row_Split_Regular(text, fixed) && fixed != scanned) Fail("fixed positions differ from scanning");
  // The same text as a row of a regular record's shape: a number, a blank, and the
  // fuzzed bytes laid over a regular record.
  std::string row =
      "7 01 xx - 1 01.02.2024 10:00:00 00:00:00:05 01.02.2024 10:00:05 00:00:01:05 AK123 1234567 1 IK456 1234";
  row.replace(2, std::min(text.size(), row.size() - 2), text.substr(0, row.size() - 2));
  Row_Split_Scan(row, scanned, unquoted);
  if (Row_Split_Regular(row, fixed) && fixed != scanned) Fail("fixed positions differ from scanning (record shape)");
  // That record given apart from its number, as the command line's reading gives it.
  Row_Buffer buffer;
  Row_Of_Record(7, std::string_view(row).substr(2), buffer);
  if (buffer.Cells != scanned) Fail("a record's row differs from scanning its row text");
  if (buffer.Regular != Row_Split_Regular(row, fixed)) Fail("a record's row is regular unlike its row text");
  return 0;
}
