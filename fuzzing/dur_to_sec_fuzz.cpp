// Dur_To_Sec of fuzzed texts: no crash, no overflow, and the result depends only on
// characters 1-2, 4-5, 7-8 and 10-11.
#include <cstdint>
#include <optional>
#include <string>

#include "data/call_record.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Fail;
  const std::string text(fuzz_support::As_View(data, size));
  const std::optional<int32_t> seconds = Dur_To_Sec(text);

  // Two hexadecimal or decimal characters with a sign at most: every part lies
  // within -0xF..99, so the result lies within these bounds.
  if (seconds && (*seconds > 99 * 86400 + 99 * 3600 + 99 * 60 + 99 || *seconds < -15 * (86400 + 3600 + 60 + 1)))
    Fail("duration out of the range two-character parts can give");

  // The colons and everything after character 11 are not looked at.
  std::string other = text;
  for (size_t i : {2u, 5u, 8u})
    if (i < other.size()) other[i] = other[i] == ':' ? '#' : ':';
  if (other.size() > 11)
    other.resize(11);
  else if (text.size() == 11)
    other += "tail";
  if (Dur_To_Sec(other) != seconds) Fail("a character outside the four parts changed the result");
  return 0;
}
