// Workbooks on disk: the file named appears whole or not at all, keeps an old file's
// permissions, takes a pipe, and says why it cannot be made; the call table's sheets
// go on over further sheets when a sheet is full; read back with openpyxl.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "common/cells_rows.h"
#include "common/day_files.h"
#include "common/xlsx_sheets.h"
#include "data/cp1251.h"
#include "data/date_time.h"
#include "output/xlsx/call_table_xlsx.h"
#include "output/xlsx/charges_xlsx.h"
#include "output/xlsx/xlsx_book.h"
#include "processing/statistics.h"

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

// The rows of these records, cut as the table cuts them, each with its row text.
class Record_Rows : public Row_Source {
 public:
  explicit Record_Rows(std::vector<std::string> records) : Records(std::move(records)) {}
  int Row_Count() const override { return static_cast<int>(Records.size()) + 1; }
  bool Next(Row_Buffer& buffer) override {
    if (Given >= Records.size()) return false;
    buffer.Text.resize(Row_Text_Bytes);
    buffer.Row = Make_Row_Text(static_cast<int>(Given + 1), Records[Given], buffer.Text.data());
    ++Given;
    Row_Split_Views(buffer.Row, buffer.Cells, buffer.Unquoted);
    return true;
  }

 private:
  std::vector<std::string> Records;
  size_t Given = 0;
};

// The sheets of the workbook at path read back; skips the test without openpyxl.
#define READ_BACK(sheets, path)                               \
  std::string why;                                            \
  bool skip = false;                                          \
  const auto sheets = test_files::Xlsx_Read(path, why, skip); \
  if (skip) GTEST_SKIP() << why;                              \
  ASSERT_TRUE(sheets) << why

TEST(Xlsx_Book, The_File_Appears_Whole_Or_Not_At_All) {
  Temp_Dir dir;
  const std::string path = dir.File("book.xlsx");
  Write_File(path, "old");
  ::chmod(path.c_str(), 0640);

  {
    Xlsx_Book given_up;
    ASSERT_FALSE(given_up.Open(path));
    Small_Sheet(given_up);
    given_up.Cancel();
  }
  {
    Xlsx_Book dropped;  // neither closed nor given up
    ASSERT_FALSE(dropped.Open(path));
    Small_Sheet(dropped);
  }
  {
    Xlsx_Book stopped;  // another thread asked it to stop
    ASSERT_FALSE(stopped.Open(path));
    Small_Sheet(stopped);
    const std::atomic<bool> give_up{true};
    EXPECT_EQ(stopped.Close(&give_up), std::string(std::strerror(ECANCELED)));
  }
  EXPECT_EQ(Read_File(path), "old");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"book.xlsx"});

  Xlsx_Book book;
  ASSERT_FALSE(book.Open(path));
  Small_Sheet(book);
  EXPECT_EQ(Read_File(path), "old");  // nothing changes before the workbook is complete
  EXPECT_EQ(book.Close(), std::nullopt);
  EXPECT_EQ(Read_File(path).substr(0, 2), "PK");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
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

// A record split into shifted cells is text in every cell but its row number, so that
// no column sums another column's values; the statistics sheet counts such rows.
TEST(Table_Xlsx, Shifted_Cells_Are_Text_And_Counted) {
  Temp_Dir dir;
  const std::string path = dir.File("split.xlsx");
  test_files::Record_Fields blank_state;
  blank_state.State = " ";
  test_files::Record_Fields short_line;
  short_line.Line_Out = "12";
  Record_Rows rows(
      {test_files::Make_Record({}), test_files::Make_Record(blank_state), test_files::Make_Record(short_line)});
  Xlsx_Book book;
  ASSERT_FALSE(book.Open(path));
  Table_Xlsx_Sheets(book, rows, Snapshot());
  ASSERT_EQ(book.Close(), std::nullopt);

  READ_BACK(sheets, path);
  ASSERT_EQ(sheets->size(), 2u);
  const auto& calls = (*sheets)[0].Rows;
  ASSERT_EQ(calls.size(), 4u);
  for (const size_t r : {1u, 3u}) {  // in place: typed by their columns
    EXPECT_EQ(calls[r][5].first, "date") << r;
    EXPECT_EQ(calls[r][10], (std::pair<std::string, std::string>{"duration", "00:00:01:05"})) << r;
  }
  EXPECT_EQ(calls[2][0], (std::pair<std::string, std::string>{"number", "2"}));
  for (size_t c = 1; c < calls[2].size(); ++c)
    EXPECT_TRUE(calls[2][c].first == "text" || calls[2][c].first == "empty") << c << " " << calls[2][c].second;
  EXPECT_EQ(calls[2][4].second, "01.02.2024");  // the date of dialling, one column to the left
  const test_files::Xlsx_Sheet& stats = (*sheets)[1];
  ASSERT_EQ(stats.Rows.size(), 10u);
  EXPECT_EQ(stats.Texts(9, 2), (std::vector<std::string>{"Строк со сдвинутыми полями (ячейки текстом)", "1"}));
}

// Each table of the charges goes on over further sheets when a sheet is full, its
// totals row after its last row (alone on a sheet when need be); "Итого" carries the
// period and the moment of building.
TEST(Charges_Xlsx, Long_Tables_Go_On_And_The_Totals_Carry_The_Period) {
  Temp_Dir dir;
  const std::string path = dir.File("charges.xlsx");
  Tariff_Plan plan;
  ASSERT_TRUE(plan.Add(Tariff_Rate{"8", W("межгород"), 10000, 60, 0, 0, 1}));
  Charges_Result result;
  for (int i = 1; i <= 5; ++i) result.Subscribers.push_back({"200" + std::to_string(i), -1, i, 60L * i, 100L * i});
  for (int i = 1; i <= 4; ++i) result.Unrated.push_back({"99" + std::to_string(i), 1});
  result.Directions.push_back({15, 900, 1500});
  result.Calls = 19;
  result.Rated_Calls = 15;
  result.Unrated_Calls = 4;
  result.Kopecks = 1500;
  const Charges_Report report{result, plan, nullptr, "plan.csv", ""};
  Xlsx_Book book;
  ASSERT_FALSE(book.Open(path));
  Charges_Xlsx_Sheets(book, Snapshot(), report, 3);  // two rows under the titles of a sheet
  ASSERT_EQ(book.Close(), std::nullopt);

  READ_BACK(sheets, path);
  // Sheet name, its rows' first cells (after the titles), its filter.
  const std::vector<std::tuple<std::string, std::vector<std::string>, std::string>> expected{
      {"Абоненты", {"2001", "2002"}, "A1:F3"},
      {"Абоненты (2)", {"2003", "2004"}, "A1:F3"},
      {"Абоненты (3)", {"2005", "Итого"}, "A1:F2"},
      {"Направления", {"8", "Итого"}, "A1:E2"},
      {"Итого", {}, ""},
      {"Без тарифа", {"991", "992"}, "A1:B3"},
      {"Без тарифа (2)", {"993", "994"}, "A1:B3"},
      {"Без тарифа (3)", {"Итого"}, ""},
  };
  ASSERT_EQ(sheets->size(), expected.size());
  for (size_t s = 0; s < expected.size(); ++s) {
    const auto& [name, firsts, filter] = expected[s];
    const test_files::Xlsx_Sheet& sheet = (*sheets)[s];
    EXPECT_EQ(sheet.Name, name);
    if (name == "Итого") continue;
    EXPECT_EQ(sheet.Filter, filter) << name;
    EXPECT_EQ(sheet.Freeze, "A2") << name;
    ASSERT_EQ(sheet.Rows.size(), firsts.size() + 1) << name;
    for (size_t r = 0; r < firsts.size(); ++r) EXPECT_EQ(sheet.Rows[r + 1][0].second, firsts[r]) << name;
  }
  EXPECT_EQ((*sheets)[2].Texts(2, 6), (std::vector<std::string>{"Итого", "", "", "19", "00:00:00:00", "15"}));
  EXPECT_EQ((*sheets)[7].Texts(1, 2), (std::vector<std::string>{"Итого", "4"}));
  const test_files::Xlsx_Sheet& totals = (*sheets)[4];
  ASSERT_GE(totals.Rows.size(), 3u);
  EXPECT_EQ(totals.Texts(0, 3), (std::vector<std::string>{"Данные за период", "01.05.2024", "03.05.2024"}));
  EXPECT_EQ(totals.Rows[0][1].first, "date");
  EXPECT_EQ(totals.Texts(1, 2), (std::vector<std::string>{"Отчет построен", "01.06.2024 14:30:05"}));
  EXPECT_EQ(totals.Texts(2, 2), (std::vector<std::string>{"Тарифный план", "plan.csv"}));
}

// A cell keeps every character of its text, as the text and CSV outputs do: control
// characters, a zero byte, and what looks like a spreadsheet's own escape.
TEST(Xlsx_Book, A_Cell_Keeps_Every_Character) {
  Temp_Dir dir;
  const std::string path = dir.File("cells.xlsx");
  const std::vector<std::string> texts{std::string("Иванов\0Петров", 13),
                                       std::string("\0", 1),
                                       std::string("a\0_x0041_\0", 11),
                                       "a\x01b\tc",
                                       "_x0000_",
                                       "Ж_x00"};
  Xlsx_Book book;
  ASSERT_FALSE(book.Open(path));
  book.Add_Sheet("Лист");
  for (size_t r = 0; r < texts.size(); ++r) book.Text_1251(static_cast<int>(r), 0, W(texts[r]));
  ASSERT_EQ(book.Close(), std::nullopt);

  READ_BACK(sheets, path);
  ASSERT_EQ(sheets->size(), 1u);
  ASSERT_EQ((*sheets)[0].Rows.size(), texts.size());
  for (size_t r = 0; r < texts.size(); ++r)
    EXPECT_EQ((*sheets)[0].Rows[r][0], (std::pair<std::string, std::string>{"text", texts[r]})) << r;
}

// A text longer than a cell holds is cut at the cell's limit, its last character "…";
// one at the limit stays whole (counted in characters, not bytes).
TEST(Xlsx_Book, A_Text_Longer_Than_A_Cell_Holds_Is_Cut) {
  Temp_Dir dir;
  const std::string path = dir.File("long.xlsx");
  std::string at_limit;
  for (size_t i = 0; i < Xlsx_Cell_Max; ++i) at_limit += "Ж";
  const std::string longer = at_limit + "ЖЖЖ";
  Xlsx_Book book;
  ASSERT_FALSE(book.Open(path));
  book.Add_Sheet("Лист");
  book.Text(0, 0, at_limit);
  book.Text(1, 0, longer);
  book.Text(2, 0, std::string(100000, 'a'));
  ASSERT_EQ(book.Close(), std::nullopt);

  READ_BACK(sheets, path);
  ASSERT_EQ((*sheets)[0].Rows.size(), 3u);
  EXPECT_EQ((*sheets)[0].Rows[0][0].second, at_limit);
  std::string cut = at_limit.substr(0, at_limit.size() - 2) + "…";
  EXPECT_EQ((*sheets)[0].Rows[1][0].second, cut);
  EXPECT_EQ((*sheets)[0].Rows[2][0].second, std::string(Xlsx_Cell_Max - 1, 'a') + "…");
}

}  // namespace
}  // namespace xlsx_book_test
