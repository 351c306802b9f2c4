/*
 * Maps table rows to data rows and asks for a cell's text when a view wants it. Set_Table and
 * Clear swap the contents inside a model reset; sort stores the column and direction, and Data_Row
 * applies them at lookup through the ready orders, so nothing is sorted here. rowCount and data
 * agree on the totals row: it is the one at index Rows.
 */
#include "windows/charges/charges_model.h"

#include <QFont>

#include <utility>

Charges_Table_Model::Charges_Table_Model(QObject* parent) : QAbstractTableModel(parent) {}

// The views are taken before the vectors are moved. The other overload empties the former
// Own_Orders, so the new vectors may be stored there after it has returned, not before.
void Charges_Table_Model::Set_Table(std::vector<Column> columns, size_t rows, Cell_Text cell,
                                    std::vector<std::vector<uint32_t>> orders, QStringList totals) {
  std::vector<std::span<const uint32_t>> views(orders.begin(), orders.end());
  Set_Table(std::move(columns), rows, std::move(cell), std::move(views), std::move(totals));
  Own_Orders = std::move(orders);  // moving keeps the vectors' bytes where the views see them
}

void Charges_Table_Model::Set_Table(std::vector<Column> columns, size_t rows, Cell_Text cell,
                                    std::vector<std::span<const uint32_t>> orders, QStringList totals) {
  beginResetModel();
  Own_Orders.clear();
  // With the same number of columns the sort column and direction carry over to the new data;
  // another number goes back to data order.
  const bool same_columns = columns.size() == Columns.size();
  Columns = std::move(columns);
  Rows = rows;
  Cell = std::move(cell);
  Orders = std::move(orders);
  // A column without an order gets an empty view, which Data_Row answers with data order.
  Orders.resize(Columns.size());
  Totals = std::move(totals);
  if (!same_columns) Sorted_By = -1;
  endResetModel();
  if (!same_columns) emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(Columns.size()) - 1);
}

void Charges_Table_Model::Clear() {
  beginResetModel();
  Rows = 0;
  Cell = nullptr;
  Orders.assign(Columns.size(), {});
  Own_Orders.clear();
  Totals.clear();
  endResetModel();
}

int64_t Charges_Table_Model::Data_Row(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= Rows) return -1;
  const auto r = static_cast<size_t>(row);
  if (Sorted_By < 0) return static_cast<int64_t>(r);
  const std::span<const uint32_t> order = Orders[static_cast<size_t>(Sorted_By)];
  if (order.size() != Rows) return static_cast<int64_t>(r);
  // With Rows = 3 and order {2, 0, 1}, row 0 shows data row 2 when ascending and, read from the
  // end, data row 1 when descending.
  return order[Order == Qt::AscendingOrder ? r : Rows - 1 - r];
}

int Charges_Table_Model::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(Rows) + (Totals.isEmpty() ? 0 : 1);
}

int Charges_Table_Model::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Columns.size());
}

QVariant Charges_Table_Model::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int column = index.column();
  const bool totals = static_cast<size_t>(index.row()) == Rows;
  switch (role) {
    case Qt::DisplayRole:
      if (totals) return Totals.value(column);
      return Cell ? Cell(static_cast<size_t>(Data_Row(index.row())), column) : QString();
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignVCenter |
                                 (Columns[static_cast<size_t>(column)].Number ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::FontRole:
      if (totals) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    default:
      return {};
  }
}

QVariant Charges_Table_Model::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || static_cast<size_t>(section) >= Columns.size()) return {};
  if (role == Qt::DisplayRole) return Columns[static_cast<size_t>(section)].Title;
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignVCenter |
                               (Columns[static_cast<size_t>(section)].Number ? Qt::AlignRight : Qt::AlignLeft));
  return {};
}

// A column of -1 is ignored, so data order comes back only through Set_Table. The reset also
// clears a view's current row.
void Charges_Table_Model::sort(int column, Qt::SortOrder order) {
  if (column < 0 || static_cast<size_t>(column) >= Columns.size()) return;
  if (column == Sorted_By && order == Order) return;
  // Every row may move: a reset is the plain notice, and it costs nothing here.
  beginResetModel();
  Sorted_By = column;
  Order = order;
  endResetModel();
}
