// The cutting of day-file bytes into lines: the same lines whatever the blocks the
// bytes arrive in, and a day file read up to a size fixed in advance.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
  Write_File(path, "one\r\ntwo\r\nthree");
  using Last = Day_Lines::Last_Line;
  const struct {
    uint64_t limit;
    Day_Lines::Read_End end;
    std::vector<std::string> lines;
    Last last = Last::Always;
  } cases[] = {
      {Day_Lines::Whole_File, Day_Lines::Read_End::Done, {"one", "two", "three"}},
      {15, Day_Lines::Read_End::Done, {"one", "two", "three"}},
      {10, Day_Lines::Read_End::Done, {"one", "two"}},
      {7, Day_Lines::Read_End::Done, {"one", "tw"}},
      {0, Day_Lines::Read_End::Done, {}},
      {16, Day_Lines::Read_End::Short, {"one", "two"}},
      // The bytes beyond the limit may finish the last line: it is left for later.
      {Day_Lines::Whole_File, Day_Lines::Read_End::Done, {"one", "two", "three"}, Last::If_Finished},
      {7, Day_Lines::Read_End::Done, {"one"}, Last::If_Finished},
  };
  for (const auto& c : cases) {
    Day_Lines file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.Size(), 15u);
    std::vector<std::string> lines;
    file.Start(c.limit, c.last);
    for (std::string_view line; file.Next(line);) lines.emplace_back(line);
    EXPECT_EQ(file.End(), c.end) << c.limit;
    EXPECT_EQ(lines, c.lines) << c.limit;
  }
}

void Append_File(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What another program does to the file between two reads.
std::string Changed_Path;
enum class Change { Grow_Line, Grow_Torn, Shorten, Replace, Remove } Change_Made;
void Change_File() {
  Byte_Reader::After_Reads(nullptr);  // once
  switch (Change_Made) {
    case Change::Grow_Line:
      Append_File(Changed_Path, "673\r\n");
      break;
    case Change::Grow_Torn:
      Append_File(Changed_Path, "67");
      break;
    case Change::Shorten:
      std::filesystem::resize_file(Changed_Path, 5);
      break;
    case Change::Replace:
      Write_File(Changed_Path + ".new", "one\r\ntwo\r\nthree");
      std::filesystem::rename(Changed_Path + ".new", Changed_Path);
      break;
    case Change::Remove:
      std::filesystem::remove(Changed_Path);
      break;
  }
}

// A file written while it is read: what it held at the start is read; a last line
// without its line feed is a call only when the file did not grow meanwhile; a file
// shortened, replaced or removed meanwhile fails, as one that cannot be read.
TEST(Day_Lines, File_Changed_While_Read) {
  Temp_Dir dir;
  Changed_Path = dir.File("20240101.txt");
  using End = Day_Lines::Read_End;
  const struct {
    Change change;
    uint64_t limit;
    End end;
    std::vector<std::string> lines;
    bool failure_changed = false;
  } cases[] = {
      {Change::Grow_Line, 15, End::Done, {"one", "two"}},  // the limit: the size at the start
      {Change::Grow_Torn, Day_Lines::Whole_File, End::Done, {"one", "two"}},
      {Change::Shorten, Day_Lines::Whole_File, End::Failed, {"one", "two"}, true},
      {Change::Shorten, 15, End::Failed, {"one", "two"}, true},
      {Change::Replace, Day_Lines::Whole_File, End::Failed, {"one", "two"}, true},
      {Change::Remove, 15, End::Failed, {"one", "two"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.change));
    Write_File(Changed_Path, "one\r\ntwo\r\nthree");
    Day_Lines file;
    ASSERT_TRUE(file.Open(Changed_Path));
    Change_Made = c.change;
    Byte_Reader::After_Reads(Change_File);
    std::vector<std::string> lines;
    const End end = file.Read(c.limit, [&](std::string_view line) {
      lines.emplace_back(line);
      return true;
    });
    Byte_Reader::After_Reads(nullptr);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(end == End::Failed && file.Failure().What == Read_Failure::Kind::Changed, c.failure_changed);
  }
}

}  // namespace
}  // namespace line_cutter_test
