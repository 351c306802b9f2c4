// Workbooks on disk: the file named appears whole or not at all, keeps an old file's
// permissions, takes a pipe, and says why it cannot be made; the call table's sheets
// go on over further sheets when a sheet is full; read back with openpyxl.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/cells_rows.h"
#include "common/day_files.h"
#include "common/xlsx_sheets.h"
#include "data/cp1251.h"
#include "data/date_time.h"
#include "processing/statistics.h"
#include "ui/xlsx/call_table_xlsx.h"
#include "ui/xlsx/xlsx_book.h"

using test_files::Read_File;
using test_files::Temp_Dir;
using test_files::W;
using test_files::Write_File;

namespace xlsx_book_test {
namespace {

// The names in a directory.
std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  // directory_iterator gives entries in no fixed order, so the names are sorted before they are
  // compared with a list.
  std::sort(names.begin(), names.end());
  return names;
}

// Needs a book already opened. It neither closes nor cancels it, so each test decides how the
// workbook ends.
void Small_Sheet(Xlsx_Book& book) {
  book.Add_Sheet("Лист");
  book.Text(0, 0, "ячейка");
  book.Number(1, 0, 1.5, Xlsx_Style::Fixed);
}

// Only the internal calls get figures, so the totals row must repeat them: 2 calls and 100
// seconds, which is 1 minute 40 seconds, "00:00:01:40".
Report_Snapshot Snapshot() {
  Report_Snapshot s;
  s.Built_At = Civil_Date_Time{2024, 6, 1, 14, 30, 5, 0};
  s.Period_Start = Encode_Date(2024, 5, 1);
  s.Period_End = Encode_Date(2024, 5, 3);
  Stat_Counters stats;
  stats.Inner_Count = 2;
  stats.Inner_Time = 100;
  s.Captions = Stat_Texts(stats);
  return s;
}

// Row r of a table: its number, a module with a leading zero, a talk duration of r minutes.
Row_Cells Call(int r) {
  Row_Cells cells{};
  cells[0] = std::to_string(r);
  cells[1] = "07";
  cells[2] = W("вн");
  // The zero before r is fixed text, so the duration is well formed only for r from 0 to 9.
  cells[10] = "00:00:0" + std::to_string(r) + ":00";
  return cells;
}

TEST(Xlsx_Book, The_File_Appears_Whole_Or_Not_At_All) {
  Temp_Dir dir;
  const std::string path = dir.File("book.xlsx");
  Write_File(path, "old");
  ::chmod(path.c_str(), 0640);

  {
    Xlsx_Book given_up;
    // Open returns the error text, or nothing on success, so a false result means the book is
    // open.
    ASSERT_FALSE(given_up.Open(path));
    Small_Sheet(given_up);
    given_up.Cancel();
  }
  {
    // The end of the block destroys the book while it is still open, which must leave the old file
    // as an explicit Cancel does.
    Xlsx_Book dropped;  // neither closed nor given up
    ASSERT_FALSE(dropped.Open(path));
    Small_Sheet(dropped);
  }
  EXPECT_EQ(Read_File(path), "old");
  // The directory is listed too, so a leftover working file beside the book would fail the test.
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"book.xlsx"});

  Xlsx_Book book;
  ASSERT_FALSE(book.Open(path));
  Small_Sheet(book);
  EXPECT_EQ(Read_File(path), "old");  // nothing changes before the workbook is complete
  EXPECT_EQ(book.Close(), std::nullopt);
  // An xlsx file is a ZIP archive, whose first two bytes are "PK".
  EXPECT_EQ(Read_File(path).substr(0, 2), "PK");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions, which must still be the 0640 set
  // on the old file.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"book.xlsx"});
}

TEST(Xlsx_Book, Says_Why_A_File_Cannot_Be_Made) {
  Temp_Dir dir;
  Xlsx_Book book;
  EXPECT_EQ(book.Open(dir.File("no-such-folder/book.xlsx")), std::string(std::strerror(ENOENT)));
  // After a failed Open there is nothing to finish, so Close reports an error too. The same object
  // can then be opened again, here on a directory.
  EXPECT_EQ(book.Close(), std::string(std::strerror(EBADF)));
  EXPECT_EQ(book.Open(dir.Path().string()), std::string(std::strerror(EISDIR)));
  EXPECT_TRUE(Names(dir.Path()).empty());
}

TEST(Xlsx_Book, A_Pipe_Takes_The_Workbook_In_One_Piece) {
  Temp_Dir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // The reader must run in its own thread, started before the book is opened: opening a pipe for
  // writing normally waits for a reader, and Read_File returns only once the writing end is
  // closed.
  std::thread reader([&] { received = Read_File(fifo); });
  Xlsx_Book book;
  ASSERT_FALSE(book.Open(fifo));
  Small_Sheet(book);
  EXPECT_EQ(book.Close(), std::nullopt);
  // The join comes before the checks because the other thread fills the string.
  reader.join();
  EXPECT_EQ(received.substr(0, 2), "PK");
  EXPECT_GT(received.size(), 1000u);
}

TEST(Table_Xlsx, A_Full_Sheet_Goes_On_On_The_Next) {
  Temp_Dir dir;
  const std::string path = dir.File("calls.xlsx");
  test_files::Cells_Rows rows(6, Call);  // five record rows
  Xlsx_Book book;
  ASSERT_FALSE(book.Open(path));
  // The limit of 3 counts the title row, so five records split 2 + 2 + 1 and the sheets hold 3, 3
  // and 2 rows. The statistics sheet follows as the fourth.
  Table_Xlsx_Sheets(book, rows, Snapshot(), 3);  // two rows under the titles of a sheet
  ASSERT_EQ(book.Close(), std::nullopt);

  std::string why;
  bool skip = false;
  const auto sheets = test_files::Xlsx_Read(path, why, skip);
  // The skip flag is tested first, so a reading that could not be tried skips the test instead of
  // failing it.
  if (skip) GTEST_SKIP() << why;
  ASSERT_TRUE(sheets) << why;
  ASSERT_EQ(sheets->size(), 4u);
  const std::vector<std::pair<std::string, int>> expected{{"Звонки", 3}, {"Звонки (2)", 3}, {"Звонки (3)", 2}};
  // Runs on across the sheets without restarting, so a record lost, repeated or out of order at a
  // sheet break shows up as a wrong number.
  int number = 0;
  for (size_t s = 0; s < expected.size(); ++s) {
    const test_files::Xlsx_Sheet& sheet = (*sheets)[s];
    EXPECT_EQ(sheet.Name, expected[s].first);
    ASSERT_EQ(sheet.Rows.size(), static_cast<size_t>(expected[s].second)) << sheet.Name;
    EXPECT_EQ(sheet.Freeze, "A2");
    // The filter covers the titles and the records of its own sheet over 16 columns, A to P:
    // "A1:P3" on a full sheet, "A1:P2" on the last.
    EXPECT_EQ(sheet.Filter, "A1:P" + std::to_string(expected[s].second));
    EXPECT_EQ(sheet.Rows[0][0].second, "№");
    for (size_t r = 1; r < sheet.Rows.size(); ++r) {
      ++number;
      const auto& cells = sheet.Rows[r];
      // The number arrives as a string but is stored as a numeric cell, while the module stays
      // text, which keeps its leading zero.
      EXPECT_EQ(cells[0], (std::pair<std::string, std::string>{"number", std::to_string(number)}));
      EXPECT_EQ(cells[1], (std::pair<std::string, std::string>{"text", "07"}));
      EXPECT_EQ(cells[10].first, "duration");
      EXPECT_EQ(cells[10].second, "00:00:0" + std::to_string(number) + ":00");
    }
  }
  EXPECT_EQ(number, 5);

  const test_files::Xlsx_Sheet& stats = (*sheets)[3];
  EXPECT_EQ(stats.Name, "Статистика");
  // Stops here if the sheet is short, since rows up to index 8 are read below.
  ASSERT_GE(stats.Rows.size(), 9u);
  EXPECT_EQ(stats.Texts(1, 3), (std::vector<std::string>{"внутренние соединения", "2", "00:00:01:40"}));
  EXPECT_EQ(stats.Rows[1][2].first, "duration");
  EXPECT_EQ(stats.Texts(5, 3), (std::vector<std::string>{"всего соединений", "2", "00:00:01:40"}));
  EXPECT_EQ(stats.Texts(7, 3), (std::vector<std::string>{"Данные за период", "01.05.2024", "03.05.2024"}));
  EXPECT_EQ(stats.Rows[7][1].first, "date");
  EXPECT_EQ(stats.Texts(8, 3), (std::vector<std::string>{"Отчет построен", "01.06.2024 14:30:05", ""}));
}

TEST(Table_Xlsx, A_Table_Without_Records_Gives_The_Titles_Only) {
  Temp_Dir dir;
  const std::string path = dir.File("empty.xlsx");
  test_files::Cells_Rows rows(std::vector<Row_Cells>{});
  Xlsx_Book book;
  ASSERT_FALSE(book.Open(path));
  Table_Xlsx_Sheets(book, rows, Snapshot());
  ASSERT_EQ(book.Close(), std::nullopt);

  std::string why;
  bool skip = false;
  const auto sheets = test_files::Xlsx_Read(path, why, skip);
  if (skip) GTEST_SKIP() << why;
  ASSERT_TRUE(sheets) << why;
  // Without records both sheets are still made, the calls sheet with its title row alone and a
  // filter over just that row.
  ASSERT_EQ(sheets->size(), 2u);
  EXPECT_EQ((*sheets)[0].Rows.size(), 1u);
  EXPECT_EQ((*sheets)[0].Filter, "A1:P1");
}

}  // namespace
}  // namespace xlsx_book_test
