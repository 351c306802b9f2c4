// The call table as CSV: quoting by RFC 4180, the title record, the rows in table
// order, and the empty table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/cp1251.h"
#include "ui/text/call_table_csv.h"

namespace {

class Rows : public Table_Cells {
 public:
  std::vector<Row_Cells> Cells;  // record rows 1..m-1
  int Row_Count() const override { return Cells.empty() ? 2 : static_cast<int>(Cells.size()) + 1; }
  Row_Cells Row(int row) const override { return Cells.empty() ? Row_Cells{} : Cells[row - 1]; }
};

std::vector<std::string> Records(const Table_Cells& table, char separator) {
  std::vector<std::string> records;
  Table_Csv_Records(table, separator, [&](std::string_view r) { records.emplace_back(r); });
  return records;
}

}  // namespace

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

TEST(Table_Csv, Titles_Then_Rows_In_Table_Order) {
  Rows table;
  Row_Cells first{}, second{};
  first[0] = "1";
  first[1] = "07";
  first[2] = Utf8_To_1251("вн");
  first[15] = "5,6";
  second[0] = "2";
  second[1] = "\"";
  table.Cells = {first, second};

  const auto records = Records(table, ',');
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(Cp1251_To_Utf8(records[0]),
            "№,Модуль,Тип вызова,Состояние,Отбой,Дата набора,Время набора,Ожидание,"
            "Дата разговора,Время разговора,Продолжительность разговора,"
            "№ Линейный вызывающего,№ Списочный вызывающего,АОН вызывающего,"
            "№ Линейный вызываемого,№ Списочный вызываемого");
  EXPECT_EQ(records[1], "1,07," + Utf8_To_1251("вн") + ",,,,,,,,,,,,,\"5,6\"");
  EXPECT_EQ(records[2], "2,\"\"\"\"" + std::string(14, ','));

  const auto semicolons = Records(table, ';');
  EXPECT_EQ(semicolons[1], "1;07;" + Utf8_To_1251("вн") + ";;;;;;;;;;;;;5,6");
}

TEST(Table_Csv, A_Table_Without_Records_Gives_The_Titles_Only) {
  Rows empty;
  EXPECT_EQ(Records(empty, ',').size(), 1u);

  // One record whose line was empty shows its number: it is a row of its own.
  Rows one;
  Row_Cells numbered{};
  numbered[0] = "1";
  one.Cells = {numbered};
  const auto records = Records(one, ',');
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], "1" + std::string(15, ','));
}
