// The line cutter over fuzzed day-file bytes: the bytes handed over in blocks of every
// kind (the first two input bytes choose the block sizes) give the same lines as the
// rule applied one byte at a time, and as the whole input in one block.
//
// Input: byte 0 and byte 1 give two block sizes (1 to 256), used in turn; the rest is
// the file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_rule.h"
#include "fuzz_support.h"
#include "processing/line_cutter.h"

namespace {

std::vector<std::string> Cut_Lines(std::string_view bytes, size_t block_a, size_t block_b) {
  Line_Cutter cutter;
  std::vector<std::string> lines;
  std::string_view line;
  bool first = true;
  for (size_t at = 0; at < bytes.size();) {
    const std::string_view part = bytes.substr(at, first ? block_a : block_b);
    at += part.size();
    first = !first;
    cutter.Feed(part.data(), part.size());
    for (;;) {
      const Line_Cutter::Cut cut = cutter.Next(line);
      if (cut == Line_Cutter::Cut::End) return lines;
      if (cut == Line_Cutter::Cut::More) break;
      if (line.size() > Line_Cutter::Kept_Length) fuzz_support::Fail("a line longer than the kept length");
      lines.emplace_back(line);
    }
  }
  if (cutter.Finish(line)) lines.emplace_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Fail;
  if (size < 2) return 0;
  const size_t block_a = 1 + data[0];
  const size_t block_b = 1 + data[1];
  const std::string_view bytes = fuzz_support::As_View(data + 2, size - 2);

  const std::vector<std::string> rule = Rule_Lines(bytes);
  if (Cut_Lines(bytes, bytes.size() + 1, bytes.size() + 1) != rule) Fail("one block differs from the rule");
  if (Cut_Lines(bytes, block_a, block_b) != rule) Fail("small blocks differ from the rule");
  for (const std::string& line : rule)
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) Fail("a line holds a CR or LF");
  return 0;
}
