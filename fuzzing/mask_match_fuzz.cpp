// Mask_Match of a fuzzed pattern and text. Input: byte 0 gives the pattern's length
// (modulo what is left), the pattern follows, the rest is the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "processing/filter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Fail;
  if (size == 0) return 0;
  std::string_view input = fuzz_support::As_View(data + 1, size - 1);
  const size_t length = input.empty() ? 0 : data[0] % (input.size() + 1);
  const std::string pattern(input.substr(0, length));
  const std::string text(input.substr(length));

  const bool match = Mask_Match(pattern, text);
  if (!Mask_Match(pattern, pattern)) Fail("a pattern does not match itself");
  if (match && !Mask_Match(pattern, text + "tail")) Fail("bytes past the pattern changed the answer");
  if (!Mask_Match(std::string(pattern.size(), '.'), text)) Fail("an all-dot pattern refused a text");
  if (!Mask_Match("", text)) Fail("the empty pattern refused a text");

  // The answer follows the positions: any non-dot position must match the text's byte.
  bool expected = true;
  for (size_t k = 0; k < pattern.size(); ++k)
    if (pattern[k] != '.' && (k >= text.size() || text[k] != pattern[k])) expected = false;
  if (match != expected) Fail("Mask_Match answers against its positions");
  return 0;
}
