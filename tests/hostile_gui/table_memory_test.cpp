// A table that grows by millions of rows while memory runs short: the grid's views
// would fail in the middle of their reset, which they cannot recover from, so the
// table asks for their room first and keeps its rows without it; the views stay whole.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/day_files.h"
#include "data/record_store.h"
#include "edge/call_table_model.h"
#include "windows/main/call_grid.h"

namespace table_memory_test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Address_Space_Limits_Work = false;  // the sanitizer reserves terabytes
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Address_Space_Limits_Work = false;
#else
constexpr bool Address_Space_Limits_Work = true;
#endif
#else
constexpr bool Address_Space_Limits_Work = true;
#endif

// The process's address space now, in bytes.
long Address_Space_Bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7)) * 1024;
  return -1;
}

// In a child process (the address space limit stays there): the grid shows the table,
// which is to grow by four million rows while only 48 MB are left.
void Grow_Table_Short_Of_Memory() {
  Call_List list;
  Call_List_Add(list, test_files::Make_Record(test_files::Record_Fields{}));
  const Record_Slot* slot = nullptr;
  list.Walk([&](const Record_Slot* s) { slot = s; });
  Call_Table_Model model;
  model.Table_Setup();
  model.Table_Fill(list);
  Call_Grid grid;
  grid.Set_Table(&model);
  grid.resize(800, 400);
  grid.show();
  QApplication::processEvents();

  std::vector<const Record_Slot*> rows(size_t{4} << 20, slot);  // 32 MB
  const long now = Address_Space_Bytes();
  if (now < 0) std::_Exit(3);
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = static_cast<rlim_t>(now) + (rlim_t{48} << 20);
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
  bool refused = false;
  try {
    model.Table_Fill_Rows(std::move(rows));
  } catch (const std::bad_alloc&) {
    refused = true;
  }
  grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
  grid.repaint();
  QApplication::processEvents();
  std::fprintf(stderr, "refused=%d rows=%d header=%d\n", refused, model.rowCount(), grid.verticalHeader()->count());
  std::_Exit(refused && model.rowCount() == 1 && grid.verticalHeader()->count() == 1 ? 0 : 2);
}

TEST(Table_Short_Of_Memory, The_Table_Keeps_Its_Rows_And_The_Views_Stay_Whole) {
  if (!Address_Space_Limits_Work) GTEST_SKIP() << "no address space limit under the address sanitizer";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(Grow_Table_Short_Of_Memory(), ::testing::ExitedWithCode(0), "refused=1");
}

}  // namespace
}  // namespace table_memory_test
