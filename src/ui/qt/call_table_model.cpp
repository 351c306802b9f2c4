// The call table model: a snapshot of slot references, cells split on demand.
#include "ui/qt/call_table_model.h"

#include "ui/qt/code_page.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
void* volatile Room_Seen = nullptr;
}

Call_Table_Model::Call_Table_Model(QObject* parent) : QAbstractTableModel(parent) {}

void Call_Table_Model::Table_Setup() {
  Set_Up = true;
  emit headerDataChanged(Qt::Horizontal, 0, Col_Count - 1);
}

int Call_Table_Model::Column_Width(int column) { return column >= 0 && column < Col_Count ? Col_Width[column] : 0; }

void Call_Table_Model::Table_Reset() {
  beginResetModel();
  std::vector<const Record_Slot*>().swap(Slots);  // row count 2, row 1 empty; memory given back
  Cache_Row = -1;
  endResetModel();
}

void Call_Table_Model::Table_Fill(const Call_List& list) {
  if (list.Count <= 0) return;  // the table keeps exactly what it shows
  Fail_Point();

  // The snapshot, in list order.
  std::vector<const Record_Slot*> fresh;
  fresh.reserve(static_cast<size_t>(list.Count));
  list.Walk([&](const Record_Slot* slot) { fresh.push_back(slot); });
  Take_Rows(fresh);
}

void Call_Table_Model::Table_Fill_Rows(std::vector<const Record_Slot*> rows) {
  if (rows.empty()) return;
  Fail_Point();
  Take_Rows(rows);
}

void Call_Table_Model::Fail_Point() {
  if (Fail_Countdown == 0) throw std::bad_alloc();
  if (Fail_Countdown > 0) --Fail_Countdown;
}

void Call_Table_Model::Take_Rows(std::vector<const Record_Slot*>& rows) {
  if (rows.empty()) return;
  Cache_Row = -1;
  if (rows.size() == Slots.size()) {
    // The same rows in a new order (a sort job): rewrite them in place, so the view
    // keeps its scroll position and current cell.
    Slots.swap(rows);
    emit dataChanged(index(0, 0), index(rowCount() - 1, Col_Count - 1), {Qt::DisplayRole});
    return;
  }
  // A changed row count: also when the table was reset and now gets one row (row 1
  // was empty), the cells change, so a reset is the right notice either way. The views
  // cannot stop halfway through a reset, so the room they will ask for is asked for
  // here first: without it the table keeps its rows.
  Reserve_View_Room(rows.size());
  beginResetModel();
  Slots.swap(rows);
  endResetModel();
}

void Call_Table_Model::Reserve_View_Room(size_t rows) {
  if (rows <= Slots.size()) return;
  if (rows > SIZE_MAX / View_Bytes_Per_Row) throw std::bad_alloc();
  // The block is given back at once: it only shows that the views' requests will be met.
  void* room = std::malloc(rows * View_Bytes_Per_Row);
  if (!room) throw std::bad_alloc();
  Room_Seen = room;  // the request is not left out together with its release
  std::free(room);
}

std::string_view Call_Table_Model::Row_Text(int row, char* buffer) const {
  if (row < 1 || static_cast<size_t>(row) > Slots.size()) return {};
  const Record_Slot* slot = Slots[row - 1];
  return Make_Row_Text(row, slot->Text(), buffer);
}

Row_Cells Call_Table_Model::Row(int row) const {
  char buffer[Row_Text_Max];
  return Row_Split(Row_Text(row, buffer));
}

bool Call_Table_Rows::Next(Row_Buffer& buffer) {
  if (Last_Row + 1 >= Model.Row_Count_M()) return false;
  buffer.Text.resize(Call_Table_Model::Row_Text_Max);
  Row_Split_Views(Model.Row_Text(++Last_Row, buffer.Text.data()), buffer.Cells, buffer.Unquoted);
  return true;
}

const Row_Cells& Call_Table_Model::Cached_Row(int row) const {
  if (row != Cache_Row) {
    char buffer[Row_Text_Max];
    Row_Split_Into(Row_Text(row, buffer), Cache_Cells);
    Cache_Row = row;
  }
  return Cache_Cells;
}

std::string Call_Table_Model::Cell_Bytes(int column, int row) const {
  if (column < 0 || column >= Col_Count || row < 1 || row >= Row_Count_M()) return {};
  return Cached_Row(row)[column];
}

QString Call_Table_Model::Decode(const std::string& bytes) const {
  if (bytes.empty()) return QString();
  return From_1251(bytes);
}

QString Call_Table_Model::Cell_Text(int column, int row) const {
  if (column < 0 || column >= Col_Count || row < 1 || row >= Row_Count_M()) return QString();
  return Decode(Cached_Row(row)[column]);
}

int Call_Table_Model::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Row_Count_M() - 1; }

int Call_Table_Model::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Col_Count; }

QVariant Call_Table_Model::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return QVariant();
  return Cell_Text(index.column(), index.row() + 1);
}

QVariant Call_Table_Model::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= Col_Count) return QVariant();
  if (role != Qt::DisplayRole || !Set_Up) return QVariant();
  const std::string_view title = Col_Title[section];
  return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
}

Qt::ItemFlags Call_Table_Model::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
