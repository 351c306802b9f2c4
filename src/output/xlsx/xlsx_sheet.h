#pragma once
// The XML part of one sheet (xl/worksheets/sheetN.xml), written by the workbook itself
// as its rows come and deflated into the zip file as it fills: the dimension, the
// view (the first sheet selected, the title row frozen), the columns' widths and
// styles, the rows with their heights and cells (text inline, numbers in their
// shortest form that reads back as the same number), the autofilter and the page
// margins, in the form a spreadsheet writes them. The dimension comes first in the
// part but is known only at its end: it sits in the part's stored first bytes, which
// the zip writer can still change when the part ends. Plain C++.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "output/xlsx/xlsx_zip.h"

class Sheet_Xml {
 public:
  explicit Sheet_Xml(Zip_Writer& zip) : Zip(zip) {}

  // Starts sheet `number` (from 1); first: the one selected when the book opens.
  void Start(int number, bool first);
  // Columns first..last this wide (in characters) and in the style of index xf.
  void Columns(int first, int last, double width, int xf);
  // Row `row` this high (in points), before any cell of it.
  void Row_Height(int row, double points);
  void Freeze_Title_Row() { Frozen = true; }
  void Filter(int last_row, int last_column);
  // A cell of the current or a later row, in the style of index xf; false when its
  // row has gone out already or it lies beyond a sheet's rows or columns. A cell
  // written again in its row replaces the one before. text: UTF-8 as a cell holds it,
  // not empty.
  bool Text(int row, int column, std::string_view text, int xf);
  bool Number(int row, int column, double value, int xf);
  // Ends the part.
  void End();

  // Bytes gathered before they go to the zip writer.
  static constexpr size_t Chunk = 1 << 18;

 private:
  struct Column {
    int Last;
    double Width;
    int Xf;
  };
  struct Piece {
    int Column;
    size_t At;
  };
  bool Cell(int row, int column, int xf);
  void Rows_Start();
  void Height_Rows(int before);
  void Begin_Row(int row);
  void End_Row();
  void Head();
  void Dimension(int row, int column, bool rows, bool columns);
  std::string Prefix() const;

  Zip_Writer& Zip;
  bool First = false, Frozen = false, Head_Out = false;
  std::map<int, Column> Cols;     // by first column
  std::map<int, double> Heights;  // rows not yet written
  int Row_Min = 0, Row_Max = 0, Col_Min = 0, Col_Max = 0;
  bool Has_Rows = false, Has_Cols = false;
  bool Filtered = false;
  int Filter_Row = 0, Filter_Column = 0;
  std::string Out;  // the part's bytes not yet deflated
  // The row being written: its number, its reference digits, its cells.
  int Row_At = -1;
  std::string Row_Digits;
  size_t Cells_At = 0;
  bool Row_Open = false;
  int Last_Column = -1;
  bool In_Order = true;
  std::vector<Piece> Pieces;
  std::vector<std::string> Column_Names;
};
