// The call table as CSV: quoting by RFC 4180, cells a spreadsheet would run as
// formulas, the title record, the rows in table order, and the empty table.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/cells_rows.h"
#include "common/day_files.h"
#include "data/cp1251.h"
#include "output/text/call_table_csv.h"

namespace call_table_csv_test {
namespace {

// The records of a table of these record rows (none: the one empty row of a table
// without records).
std::vector<std::string> Records(const std::vector<Row_Cells>& table, char separator) {
  test_files::Cells_Rows rows(table);
  std::vector<std::string> records;
  Table_Csv_Records(rows, separator, [&](std::string_view r) { records.emplace_back(r); });
  return records;
}

TEST(Csv_Field, Quotes_Only_What_Needs_It) {
  struct Case {
    const char* cell;
    char separator;
    const char* field;
  } cases[] = {
      {"", ',', ""},
      {"07", ',', "07"},
      {" ", ',', " "},  // an empty item of a record: one blank
      {"a,b", ',', "\"a,b\""},
      {"a,b", ';', "a,b"},
      {"a;b", ';', "\"a;b\""},
      {"say \"hi\"", ',', "\"say \"\"hi\"\"\""},
      {"\"", ';', "\"\"\"\""},
      {"line\nbreak", ',', "\"line\nbreak\""},
      {"cr\rhere", ',', "\"cr\rhere\""},
      {"tab\there", '\t', "\"tab\there\""},
  };
  for (const Case& c : cases) {
    std::string field;
    Csv_Field(field, c.cell, c.separator);
    EXPECT_EQ(field, c.field) << c.cell;
  }
}

// Cells from a day file that a spreadsheet would evaluate get an apostrophe inside
// their quotes; numbers with a sign and the state characters stay as they are.
TEST(Csv_Field, Neutralises_What_A_Spreadsheet_Would_Run) {
  struct Case {
    const char* cell;
    const char* field;
  } cases[] = {
      {"=HYPERLINK(\"http://x\";\"y\")", "\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\""},
      {"=1+2", "\"'=1+2\""},
      {"=", "\"'=\""},
      {"@SUM(A1:A9)", "\"'@SUM(A1:A9)\""},
      {"+1+2", "\"'+1+2\""},
      {"+cmd|' /C calc'!A0", "\"'+cmd|' /C calc'!A0\""},
      {"-2+3", "\"'-2+3\""},
      {"-A1", "\"'-A1\""},
      {"+7 916", "\"'+7 916\""},
      {"\tTAB", "\"'\tTAB\""},
      {"\r=1", "\"'\r=1\""},
      {"+79161234567", "+79161234567"},
      {"-15", "-15"},
      {"-", "-"},
      {"+", "+"},
      {"a=b", "a=b"},
      {"07", "07"},
      {" =1", " =1"},
      {"'=1", "'=1"},
  };
  for (const Case& c : cases) {
    std::string field;
    Csv_Field(field, c.cell, ';');
    EXPECT_EQ(field, c.field) << c.cell;
  }
}

TEST(Table_Csv, Titles_Then_Rows_In_Table_Order) {
  Row_Cells first{}, second{};
  first[0] = "1";
  first[1] = "07";
  first[2] = Utf8_To_1251("вн");
  first[15] = "5,6";
  second[0] = "2";
  second[1] = "\"";
  second[3] = "-";
  second[14] = "=1+1";
  const std::vector<Row_Cells> table = {first, second};

  const auto records = Records(table, ',');
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(Cp1251_To_Utf8(records[0]),
            "№,Модуль,Тип вызова,Состояние,Отбой,Дата набора,Время набора,Ожидание,"
            "Дата разговора,Время разговора,Продолжительность разговора,"
            "№ Линейный вызывающего,№ Списочный вызывающего,АОН вызывающего,"
            "№ Линейный вызываемого,№ Списочный вызываемого");
  EXPECT_EQ(records[1], "1,07," + Utf8_To_1251("вн") + ",,,,,,,,,,,,,\"5,6\"");
  EXPECT_EQ(records[2], "2,\"\"\"\",,-" + std::string(11, ',') + "\"'=1+1\",");

  const auto semicolons = Records(table, ';');
  EXPECT_EQ(semicolons[1], "1;07;" + Utf8_To_1251("вн") + ";;;;;;;;;;;;;5,6");
}

// Records read as the command line reads them give the records of their cells, for
// every separator, with quotes, separators and formulas inside regular fields.
TEST(Table_Csv, Records_Give_The_Records_Of_Their_Cells) {
  test_files::Record_Fields f;
  const std::string regular = test_files::Make_Record(f);
  std::vector<std::string> records = {regular, "", "1 2,3"};
  for (const auto& [at, text] : std::vector<std::pair<int, std::string>>{{0, "=1"},
                                                                         {3, "+"},
                                                                         {3, "-"},
                                                                         {75, "-12"},
                                                                         {75, "+1x"},
                                                                         {80, "@x"},
                                                                         {1, "\""},
                                                                         {82, "a\"b"},
                                                                         {82, "a;b"},
                                                                         {82, "a:b"},
                                                                         {82, "905"},
                                                                         {96, "=x"},
                                                                         {2, "\t"}}) {
    std::string r = regular;
    r.replace(static_cast<size_t>(at), text.size(), text);
    records.push_back(r);
  }
  std::vector<std::pair<int, std::string>> rows;
  std::vector<Row_Cells> cells;
  for (const int number : {1, 1234567}) {
    for (const std::string& record : records) {
      rows.emplace_back(number, record);
      char text[Row_Text_Bytes];
      cells.push_back(Row_Split(Make_Row_Text(number, record, text)));
    }
  }
  for (const char separator : {',', ';', '\t', ' ', ':', '0', '5', 'a', '='}) {
    test_files::Record_Rows by_records(rows);
    std::vector<std::string> written;
    Table_Csv_Records(by_records, separator, [&](std::string_view r) { written.emplace_back(r); });
    EXPECT_EQ(written, Records(cells, separator)) << separator;
  }
}

TEST(Table_Csv, A_Table_Without_Records_Gives_The_Titles_Only) {
  EXPECT_EQ(Records({}, ',').size(), 1u);

  // One record whose line was empty shows its number: it is a row of its own.
  Row_Cells numbered{};
  numbered[0] = "1";
  const auto records = Records({numbered}, ',');
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], "1" + std::string(15, ','));
}

}  // namespace
}  // namespace call_table_csv_test
