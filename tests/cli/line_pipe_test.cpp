// Lines made on a second thread and written on the calling one: every line in order,
// across many blocks; a memory failure on either side reaches the caller, and the
// maker stops when the writer has failed.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/line_pipe.h"

namespace line_pipe_test {
namespace {

// Line i: its number and a tail of a length that varies, empty lines among them.
std::string Line_Of(int i) { return i % 7 == 0 ? std::string() : std::to_string(i) + std::string(i % 300, 'x'); }

TEST(Piped_Lines, Every_Line_In_Its_Order) {
  for (const int count : {0, 1, 100000}) {  // the last one many blocks long
    std::vector<std::string> written;
    Piped_Lines(
        [&](const Line_Sink& sink) {
          for (int i = 0; i < count; ++i) sink(Line_Of(i));
        },
        [&](std::string_view line) { written.emplace_back(line); });
    ASSERT_EQ(written.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) ASSERT_EQ(written[static_cast<size_t>(i)], Line_Of(i)) << i;
  }
}

TEST(Piped_Lines, A_Memory_Failure_Of_Either_Side_Reaches_The_Caller) {
  // The maker's: thrown once the lines handed on are written, and those are a
  // beginning of the lines in their order.
  std::vector<std::string> written;
  EXPECT_THROW(Piped_Lines(
                   [&](const Line_Sink& sink) {
                     for (int i = 0; i < 50000; ++i) sink(Line_Of(i));
                     throw std::bad_alloc();
                   },
                   [&](std::string_view line) { written.emplace_back(line); }),
               std::bad_alloc);
  for (size_t i = 0; i < written.size(); ++i) ASSERT_EQ(written[i], Line_Of(static_cast<int>(i))) << i;
  // The writer's: the maker, which would go on for ever, is stopped.
  int lines = 0;
  EXPECT_THROW(Piped_Lines(
                   [&](const Line_Sink& sink) {
                     for (int i = 0;; ++i) sink(Line_Of(i));
                   },
                   [&](std::string_view) {
                     if (++lines == 30000) throw std::bad_alloc();
                   }),
               std::bad_alloc);
  EXPECT_EQ(lines, 30000);
}

}  // namespace
}  // namespace line_pipe_test
