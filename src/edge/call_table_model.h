#pragma once
// The call table as a Qt item model (QtCore only): sixteen columns, the title row as
// the horizontal header, one row per stored record.
//
// The model keeps no copy of the records. Table_Fill takes a snapshot of the slots the
// list presents, in list order (one pointer per row); the cells of a row are made when
// a view or the report asks for them: the row number, one blank and the slot's record
// bytes, cut by Row_Split. This is safe because a slot's bytes cannot
// change until the next Call_List_Free, and the store is freed only after the table
// has been emptied by Table_Reset (the core frees its store only through an operation
// that resets the table first). A sort job only permutes slot references, so the
// table shows the old order until the job's Table_Fill.
#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/record_store.h"
#include "output/text/call_table.h"

class Call_Table_Model : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit Call_Table_Model(QObject* parent = nullptr);

  // --- the table's three writers ---
  // Titles (horizontal header) and widths become available to the view.
  void Table_Setup();
  // Row count 2, row 1 empty; drops the snapshot.
  void Table_Reset();
  // Count <= 0: nothing changes. Otherwise rows 1..Count, one per node in list order,
  // numbered from 1. An unchanged row count (after a sort) keeps the view's position.
  // Throws std::bad_alloc when the snapshot, or the room the views need for its rows,
  // cannot be had; the table is then unchanged.
  void Table_Fill(const Call_List& list);
  // Table_Fill with the snapshot already collected: rows[i] presents node i's record.
  // store, when given, is the list whose slots the rows are: a search over many rows
  // then reads the records in the order they lie in it (see Find_Row).
  void Table_Fill_Rows(std::vector<const Record_Slot*> rows, const Call_List* store = nullptr);

  // Test hook: after this many more successful fills, a fill (Table_Fill or
  // Table_Fill_Rows) fails with std::bad_alloc before it changes anything, as a failed
  // memory request for the snapshot or the view's notices would. Negative: never.
  void Fail_Fills_After(long fills) { Fail_Countdown = fills; }

  bool Is_Set_Up() const { return Set_Up; }
  static int Column_Width(int column);

  // --- reading back ---
  // Row count m (title row 0 included, never below 2).
  int Row_Count_M() const { return Slots.empty() ? 2 : static_cast<int>(Slots.size()) + 1; }
  int Row_Count() const { return Row_Count_M(); }
  // Cells of record row 1 <= row < m (row 1 of an empty table: all empty).
  Row_Cells Row(int row) const;
  // The row text that Row_Split cuts: "<row> <record bytes>" (Windows-1251).
  // buffer must hold Row_Text_Max bytes; returns the view of it. Empty for row 1 of an
  // empty table and for rows out of range.
  static constexpr size_t Row_Text_Max = Row_Text_Bytes;
  std::string_view Row_Text(int row, char* buffer) const;
  // One cell as bytes and as decoded text (table row numbering, 1 <= row < m).
  std::string Cell_Bytes(int column, int row) const;
  QString Cell_Text(int column, int row) const;
  // The record of each record row in table order (row k presents element k - 1).
  const std::vector<const Record_Slot*>& Snapshot() const { return Slots; }
  // Bytes the model holds for its rows (the snapshot), for measurements.
  size_t Memory_Bytes() const { return Slots.capacity() * sizeof(void*); }  // one pointer a row

  // --- searching and copying ---
  // The first record row, starting at `from` and going forward (from, from + 1, ...,
  // m - 1, then 1, ...) or backward, that holds `needle` (Windows-1251 bytes; a letter
  // matches either case) in its record or its number; each row is looked at once. 0
  // when no row holds it, for an empty needle and for a table without records. The
  // record is searched as it stands (up to a zero byte), so a needle with a blank can
  // span neighbouring cells.
  // A search that goes on past the first Find_Probe_Rows rows reads the records of the
  // table's store (when the table knows it) one after another as they lie in memory,
  // marking the 64-byte places where a record that holds the needle starts, and then
  // goes on in table order looking only at these marks; a sorted table's rows lie all
  // over the store, and reading them in table order would wait for memory at each row.
  static constexpr int Find_Probe_Rows = 1024;
  int Find_Row(std::string_view needle, int from, bool forward) const;
  // The column of row `row` in which `needle` first begins (0 for its number); -1 when
  // the row does not hold it.
  int Find_Column(int row, std::string_view needle) const;
  // Rows First..Last (table numbering) whose cells in the columns of Columns (bit c:
  // column c) are copied.
  struct Row_Run {
    int First;
    int Last;
    uint16_t Columns;
  };
  // The cells of the runs as tab-separated text, in the runs' order: one line per row,
  // each ending in "\n", holding the columns of all runs in table order, a cell outside
  // its own run's columns left empty; a control byte inside a cell becomes a blank.
  // Built in one string of its exact length. Throws std::bad_alloc.
  QString Cells_Text(const std::vector<Row_Run>& runs) const;

  // --- QAbstractTableModel: record rows only; the title row is the header ---
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // The cells of one table row, split once for the sixteen data() calls of that row.
  const Row_Cells& Cached_Row(int row) const;
  void Fail_Point();
  // The snapshot becomes rows (swapped in; empty rows change nothing). Throws
  // std::bad_alloc, changing nothing, when the views cannot have room for the rows.
  void Take_Rows(std::vector<const Record_Slot*>& rows);
  // A view keeps a few bytes a row of its own (a row header's section sizes); the grid
  // shows the table in two views (the fixed number column is the second). Growing the
  // table asks for twice their room first and throws std::bad_alloc without it: a view
  // that runs out of memory in the middle of a reset cannot recover.
  static constexpr size_t View_Bytes_Per_Row = 32;
  void Reserve_View_Room(size_t rows);
  QString Decode(const std::string& bytes) const;

  bool Set_Up = false;
  long Fail_Countdown = -1;
  std::vector<const Record_Slot*> Slots;  // row k presents Slots[k - 1]
  const Call_List* Store = nullptr;       // the list of the rows' slots, when known

  mutable int Cache_Row = -1;
  mutable Row_Cells Cache_Cells;
};

// The model's rows in table order, for the report and the CSV: rows 1 to m - 1 of the
// snapshot the model holds while they are read (the model must not be reset or
// filled in between).
class Call_Table_Rows : public Row_Source {
 public:
  explicit Call_Table_Rows(const Call_Table_Model& model) : Model(model) {}
  int Row_Count() const override { return Model.Row_Count_M(); }
  bool Next(Row_Buffer& buffer) override;

 private:
  const Call_Table_Model& Model;
  int Last_Row = 0;  // the row Next gave last
};
