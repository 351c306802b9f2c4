// The cutting of day-file bytes into lines: the same lines whatever the blocks the
// bytes arrive in, and a day file read up to a size fixed in advance.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/day_files.h"
#include "common/line_rule.h"
#include "processing/day_lines.h"
#include "processing/line_cutter.h"

using namespace test_files;

namespace line_cutter_test {
namespace {

// The cutter's lines when the bytes arrive in blocks of `block` bytes.
std::vector<std::string> Cut_Lines(std::string_view bytes, size_t block) {
  // One cutter serves the whole input, because a line may begin in one block and end in a later
  // one.
  Line_Cutter cutter;
  std::vector<std::string> lines;
  std::string_view line;
  // The last block may be shorter, as substr stops at the end of the bytes. A block of 0 would
  // keep the loop from advancing.
  for (size_t at = 0; at < bytes.size(); at += block) {
    const std::string_view part = bytes.substr(at, block);
    cutter.Feed(part.data(), part.size());
    // One block can hold several lines, so they are all taken out before the next Feed.
    for (;;) {
      const Line_Cutter::Cut cut = cutter.Next(line);
      // Returning here skips Finish as well, so nothing after the end mark becomes a line.
      if (cut == Line_Cutter::Cut::End) return lines;
      if (cut == Line_Cutter::Cut::More) break;
      // The text is copied, since the view is set again by the next call.
      lines.emplace_back(line);
    }
  }
  // Text after the last LF has had nothing to end it, so it comes out here; after "one\n" there
  // must be none.
  if (cutter.Finish(line)) lines.emplace_back(line);
  return lines;
}

TEST(Line_Cutter, Every_Block_Size_Gives_The_Lines_Of_The_Rule) {
  const std::string long_line(300, 'L');
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"crlf and lf lines", "one\r\ntwo\nthree", {"one", "two", "three"}},
      {"a cr anywhere is dropped", "a\rb\r\r\n\r", {"ab", ""}},
      {"no empty line after the final lf", "one\n", {"one"}},
      {"empty lines are lines", "\n\r\n\n", {"", "", ""}},
      {"ctrl-z at a line start ends the file", "one\n\x1Atwo\n", {"one"}},
      {"ctrl-z after a cr is still at the line start", "one\n\r\x1Atwo\n", {"one"}},
      {"ctrl-z inside a line ends its text",
       "ab\x1A"
       "cd\r\nnext",
       {"ab", "next"}},
      {"ctrl-z at the very end", "one\r\n\x1A", {"one"}},
      {"long lines keep 256 characters",
       long_line + "\r\n" + long_line,
       {long_line.substr(0, 256), long_line.substr(0, 256)}},
      {"a long line with a cr past the kept part", long_line + "\rx\n", {long_line.substr(0, 256)}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) {
    // The rule is checked against the written lines first, which lets the random test use it as
    // its reference.
    EXPECT_EQ(Rule_Lines(c.bytes), c.lines) << c.name;
    // Sizes run from one byte to more than the whole input, so each position becomes a block
    // border at least once.
    for (size_t block = 1; block <= c.bytes.size() + 1; ++block)
      ASSERT_EQ(Cut_Lines(c.bytes, block), c.lines) << c.name << ", blocks of " << block;
  }
}

TEST(Line_Cutter, Random_Bytes_Agree_With_The_Rule_In_Any_Blocks) {
  uint32_t seed = 12345;
  // The fixed seed and the wrapping 32-bit arithmetic give the same inputs on every run.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  const char alphabet[] = {'a', 'b', ' ', '\r', '\n', 26, '\0', '\xE2'};
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const size_t size = next() % 700;
    // The shift drops the low bits, which repeat with a short period in such a generator. About a
    // quarter of the bytes come from the alphabet.
    for (size_t i = 0; i < size; ++i) bytes.push_back((next() >> 8) % 4 == 0 ? alphabet[(next() >> 8) % 8] : 'x');
    const size_t block = 1 + (next() >> 8) % 300;
    ASSERT_EQ(Cut_Lines(bytes, block), Rule_Lines(bytes)) << "round " << round;
  }
}

// A day file is read up to a size given in advance: what was appended after that
// is not read, and a file that has become shorter is told apart.
TEST(Day_Lines, Reads_Up_To_The_Given_Size) {
  Temp_Dir dir;
  const std::string path = dir.File("20240101.txt");
  // Each line takes five bytes, 15 in all. A limit of 7 therefore cuts "two" to "tw", and 10 ends
  // exactly after the second LF.
  Write_File(path, "one\r\ntwo\r\nthree");
  const struct {
    uint64_t limit;
    Day_Lines::Read_End end;
    std::vector<std::string> lines;
  } cases[] = {
      {Day_Lines::Whole_File, Day_Lines::Read_End::Done, {"one", "two", "three"}},
      {15, Day_Lines::Read_End::Done, {"one", "two", "three"}},
      {10, Day_Lines::Read_End::Done, {"one", "two"}},
      {7, Day_Lines::Read_End::Done, {"one", "tw"}},
      {0, Day_Lines::Read_End::Done, {}},
      {16, Day_Lines::Read_End::Short, {"one", "two"}},
  };
  for (const auto& c : cases) {
    Day_Lines file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.Size(), 15u);
    std::vector<std::string> lines;
    EXPECT_EQ(file.Read(c.limit,
                        [&](std::string_view line) {
                          lines.emplace_back(line);
                          return true;
                        }),
              c.end)
        << c.limit;
    // With limit 16 the file is one byte short, and the unfinished "three" is not delivered.
    EXPECT_EQ(lines, c.lines) << c.limit;
  }
}

}  // namespace
}  // namespace line_cutter_test
