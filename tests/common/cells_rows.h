#pragma once
// Forward row sources over plain cells, for the fakes of the report and CSV tests:
// the cells of a row are made when the reader gets to it and copied into its buffer;
// and over records, cut as the command line's reading cuts them.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "output/text/call_table.h"

namespace test_files {

class Cells_Rows : public Row_Source {
 public:
  // A table of row count `count` (title row included, at least 2) whose record row r
  // has the cells cells(r).
  Cells_Rows(int count, std::function<Row_Cells(int row)> cells) : Count(count), Cells(std::move(cells)) {}
  // These record rows; none: the one empty row of a table without records.
  explicit Cells_Rows(std::vector<Row_Cells> rows)
      : Cells_Rows(rows.empty() ? 2 : static_cast<int>(rows.size()) + 1,
                   [rows](int row) { return rows.empty() ? Row_Cells{} : rows[static_cast<size_t>(row) - 1]; }) {}

  int Row_Count() const override { return Count; }
  bool Next(Row_Buffer& buffer) override {
    if (Last_Row + 1 >= Count) return false;
    const Row_Cells cells = Cells(++Last_Row);
    buffer.Text.clear();
    for (const std::string& cell : cells) buffer.Text += cell;
    size_t at = 0;  // the views point into buffer.Text, which is no longer changed
    for (int c = 0; c < Col_Count; ++c) {
      buffer.Cells[c] = std::string_view(buffer.Text).substr(at, cells[c].size());
      at += cells[c].size();
    }
    return true;
  }

 private:
  int Count;
  std::function<Row_Cells(int)> Cells;
  int Last_Row = 0;
};

// Records with their row numbers, given as the command line's reading gives them
// (Row_Of_Record: a regular record's cells point into the record itself).
class Record_Rows : public Row_Source {
 public:
  explicit Record_Rows(std::vector<std::pair<int, std::string>> rows) : Rows(std::move(rows)) {}
  int Row_Count() const override { return static_cast<int>(Rows.size()) + 1; }
  bool Next(Row_Buffer& buffer) override {
    if (Next_Row == Rows.size()) return false;
    Row_Of_Record(Rows[Next_Row].first, Rows[Next_Row].second, buffer);
    ++Next_Row;
    return true;
  }

 private:
  std::vector<std::pair<int, std::string>> Rows;
  size_t Next_Row = 0;
};

}  // namespace test_files
