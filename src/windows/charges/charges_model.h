#pragma once
// The tables of the charges window as item models over totals that are
// computed elsewhere: the model keeps no text of its own, only the number of rows, a
// function that writes one cell when a view asks for it, and for each column the rows
// in ascending order, computed beforehand (by the charges worker), so that a click on
// a title sorts at once; the descending order is the reverse. A totals row, when there
// is one, stays the last row whatever the order.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class Charges_Table_Model : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit Charges_Table_Model(QObject* parent = nullptr);

  // The text of a data row's cell (0 <= row < rows).
  using Cell_Text = std::function<QString(size_t row, int column)>;
  struct Column {
    QString Title;
    bool Number = false;  // aligned to the right
  };

  // A new table: columns, rows, their cells, for each column the data rows in ascending
  // order (one vector per column, each a permutation of 0..rows-1), and the totals row
  // (one text per column; empty for none). The rows show in data order until sort().
  void Set_Table(std::vector<Column> columns, size_t rows, Cell_Text cell, std::vector<std::vector<uint32_t>> orders,
                 QStringList totals);
  // The same with the orders where they are (the worker's outcome, which the cells read
  // too): they must stay until the next table or Clear. A month's subscribers are
  // hundreds of thousands, their orders megabytes not to be copied on this thread.
  void Set_Table(std::vector<Column> columns, size_t rows, Cell_Text cell,
                 std::vector<std::span<const uint32_t>> orders, QStringList totals);
  // No rows (the columns stay).
  void Clear();

  // The data row that table row `row` shows; -1 for the totals row or a row out of range.
  int64_t Data_Row(int row) const;
  size_t Data_Rows() const { return Rows; }
  int Sort_Column() const { return Sorted_By; }
  Qt::SortOrder Sort_Order() const { return Order; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

 private:
  std::vector<Column> Columns;
  size_t Rows = 0;
  Cell_Text Cell;
  std::vector<std::span<const uint32_t>> Orders;
  std::vector<std::vector<uint32_t>> Own_Orders;  // what Orders views, when the table keeps its orders
  QStringList Totals;
  int Sorted_By = -1;  // -1: data order
  Qt::SortOrder Order = Qt::AscendingOrder;
};
