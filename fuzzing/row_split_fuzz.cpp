// Row_Split of fuzzed row texts: every text is accepted, cells fill from column 0
// without gaps, and the buffer-reusing variant cuts the same cells.
#include <cstdint>
#include <string_view>

#include "call_table.h"
#include "call_table_model.h"
#include "fuzz_support.h"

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
  return 0;
}
