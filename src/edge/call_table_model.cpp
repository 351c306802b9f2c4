// The call table model: a snapshot of slot references, cells split on demand.
#include "edge/call_table_model.h"

#include "edge/code_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <vector>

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
  Store = nullptr;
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
  Store = &list;
}

void Call_Table_Model::Table_Fill_Rows(std::vector<const Record_Slot*> rows, const Call_List* store) {
  if (rows.empty()) return;
  Fail_Point();
  Take_Rows(rows);
  Store = store;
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
  buffer.Row = Model.Row_Text(++Last_Row, buffer.Text.data());
  Row_Split_Views(buffer.Row, buffer.Cells, buffer.Unquoted);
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

// ---------------------------------------------------------------- searching

namespace {

// A needle in lower case, found without regard to case. A short needle is looked for
// at each place that holds its first byte in either case (memchr); a longer one by
// Horspool's method: its last place is compared first and the shift after a mismatch
// read from a table of all 256 bytes, so most of a record is skipped unread (the
// bytes of dates and numbers, frequent in every record, make the first way slow).
struct Folded_Needle {
  static constexpr size_t Skipping_Length = 4;  // from this length on, Horspool

  std::string Lower;
  std::array<char, 4> First{};
  int First_Count = 0;
  std::array<unsigned char, 256> Shift{};
  bool Digits = true;  // only digits: it can stand in a row number

  explicit Folded_Needle(std::string_view needle) {
    const auto& lower = Cp1251_Lower_Map();
    Lower.reserve(needle.size());
    for (const char c : needle) {
      const unsigned char b = lower[static_cast<unsigned char>(c)];
      Lower.push_back(static_cast<char>(b));
      Digits = Digits && b >= '0' && b <= '9';
    }
    if (Lower.empty()) return;
    for (int b = 0; b < 256 && First_Count < static_cast<int>(First.size()); ++b)
      if (lower[b] == static_cast<unsigned char>(Lower[0])) First[First_Count++] = static_cast<char>(b);
    // A row's text is shorter than 255 bytes, so a longer needle is never compared and
    // a shift fits into a byte.
    const size_t length = std::min<size_t>(Lower.size(), 255);
    Shift.fill(static_cast<unsigned char>(length));
    for (size_t i = 0; i + 1 < length; ++i) {
      for (int b = 0; b < 256; ++b)
        if (lower[static_cast<size_t>(b)] == static_cast<unsigned char>(Lower[i]))
          Shift[static_cast<size_t>(b)] = static_cast<unsigned char>(length - 1 - i);
    }
  }

  // The first place in text where the needle begins, or npos.
  size_t Find_In(std::string_view text) const {
    if (Lower.empty() || text.size() < Lower.size()) return std::string_view::npos;
    return Lower.size() < Skipping_Length ? Find_By_First(text) : Find_Skipping(text);
  }

 private:
  size_t Find_By_First(std::string_view text) const {
    const size_t length = Lower.size();
    const auto& lower = Cp1251_Lower_Map();
    const char* begin = text.data();
    const size_t starts = text.size() - length + 1;  // places where the needle fits
    size_t best = std::string_view::npos;
    for (int k = 0; k < First_Count; ++k) {
      const size_t limit = std::min(starts, best);
      const char* p = begin;
      while (static_cast<size_t>(p - begin) < limit) {
        p = static_cast<const char*>(std::memchr(p, First[k], limit - static_cast<size_t>(p - begin)));
        if (!p) break;
        size_t i = 1;
        while (i < length && lower[static_cast<unsigned char>(p[i])] == static_cast<unsigned char>(Lower[i])) ++i;
        if (i == length) {
          best = static_cast<size_t>(p - begin);
          break;
        }
        ++p;
      }
    }
    return best;
  }

  size_t Find_Skipping(std::string_view text) const {
    const size_t length = Lower.size();
    const auto& lower = Cp1251_Lower_Map();
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const auto* folded = reinterpret_cast<const unsigned char*>(Lower.data());
    const unsigned char last = folded[length - 1];
    for (size_t at = 0; at + length <= text.size();) {
      const unsigned char end = data[at + length - 1];
      if (lower[end] == last) {
        size_t i = 0;
        while (i + 1 < length && lower[data[at + i]] == folded[i]) ++i;
        if (i + 1 == length) return at;
      }
      at += Shift[end];
    }
    return std::string_view::npos;
  }
};

// A record as the row shows it: up to its first zero byte.
std::string_view Shown_Record(const Record_Slot* slot) {
  const std::string_view text = slot->Text();
  const void* zero = std::memchr(text.data(), 0, text.size());
  return zero ? text.substr(0, static_cast<size_t>(static_cast<const char*>(zero) - text.data())) : text;
}

bool Holds(const Folded_Needle& needle, const Record_Slot* slot) {
  return needle.Find_In(Shown_Record(slot)) != std::string_view::npos;
}

// The records of a store that hold a needle, marked by where they lie: one bit for each
// 64 bytes of the store's chunks (a few hundred kilobytes for a million records, so the
// marks stay in the cache), set when a record that holds the needle starts there. The
// store is read once, chunk after chunk. A short record can share its 64 bytes with
// another, so a set bit only says that the record may hold the needle.
class Store_Marks {
 public:
  Store_Marks(const Call_List& store, const Folded_Needle& needle) {
    std::vector<std::span<const uint8_t>> stored = store.Stored_Bytes();
    std::sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) { return Address(a) < Address(b); });
    size_t places = 0;  // the store's bytes before each chunk's, in address order
    for (const std::span<const uint8_t>& bytes : stored) {
      Starts.push_back(Address(bytes));
      Chunks.push_back({Address(bytes), bytes.size(), places});
      places += bytes.size();
    }
    Bits.assign((places >> Shift) / 64 + 1, 0);
    for (const Chunk& chunk : Chunks) {
      const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(chunk.Start), chunk.Size);
      Call_List::Walk_Bytes(bytes, 0, SIZE_MAX, [&](const Record_Slot* slot) {
        if (!Holds(needle, slot)) return;
        const size_t bit = (chunk.Before + (Address(slot) - chunk.Start)) >> Shift;
        Bits[bit / 64] |= uint64_t{1} << (bit % 64);
        Marked = true;
      });
    }
  }

  // Whether a record of the store marked the place of the slot; true for a slot that
  // does not lie in the store (it is looked at itself).
  bool May_Hold(const Record_Slot* slot) const {
    const uintptr_t at = Address(slot);
    const auto after = std::upper_bound(Starts.begin(), Starts.end(), at);
    if (after == Starts.begin()) return true;
    const Chunk& chunk = Chunks[static_cast<size_t>(after - Starts.begin()) - 1];
    if (at - chunk.Start >= chunk.Size) return true;
    const size_t bit = (chunk.Before + (at - chunk.Start)) >> Shift;
    return (Bits[bit / 64] >> (bit % 64)) & 1u;
  }
  // Whether any record of the store holds the needle.
  bool Any() const { return Marked; }

 private:
  static constexpr unsigned Shift = 6;  // 64 bytes a bit: no shorter than most records
  struct Chunk {
    uintptr_t Start;
    size_t Size;
    size_t Before;
  };
  static uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }
  static uintptr_t Address(std::span<const uint8_t> bytes) { return Address(bytes.data()); }

  std::vector<uintptr_t> Starts;  // each chunk's first byte, ascending
  std::vector<Chunk> Chunks;
  std::vector<uint64_t> Bits;
  bool Marked = false;
};

}  // namespace

int Call_Table_Model::Find_Row(std::string_view needle, int from, bool forward) const {
  const Folded_Needle folded(needle);
  const int rows = static_cast<int>(Slots.size());
  if (folded.Lower.empty() || rows == 0) return 0;
  const bool in_numbers = folded.Digits && folded.Lower.size() <= 10;
  const auto in_number = [&](int row) {
    if (!in_numbers) return false;
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, row).ptr;
    return std::string_view(digits, static_cast<size_t>(end - digits)).find(folded.Lower) != std::string_view::npos;
  };
  const auto holds = [&](int row) { return Holds(folded, Slots[static_cast<size_t>(row) - 1]) || in_number(row); };
  int row = std::clamp(from, 1, rows);
  const auto step = [&] { row = forward ? (row == rows ? 1 : row + 1) : (row == 1 ? rows : row - 1); };

  // A match near the start is found without reading the whole store.
  const bool by_store = Store && rows > Find_Probe_Rows && static_cast<int64_t>(rows) * 4 >= Store->Count;
  const int probe = by_store ? Find_Probe_Rows : rows;
  int seen = 0;
  for (; seen < probe; ++seen, step())
    if (holds(row)) return row;
  if (seen == rows) return 0;

  const Store_Marks marks(*Store, folded);
  if (!marks.Any() && !in_numbers) return 0;
  for (; seen < rows; ++seen, step()) {
    const Record_Slot* slot = Slots[static_cast<size_t>(row) - 1];
    if ((marks.May_Hold(slot) && Holds(folded, slot)) || in_number(row)) return row;
  }
  return 0;
}

int Call_Table_Model::Find_Column(int row, std::string_view needle) const {
  char buffer[Row_Text_Max];
  std::string_view text = Row_Text(row, buffer);
  if (const void* zero = std::memchr(text.data(), 0, text.size()))
    text = text.substr(0, static_cast<size_t>(static_cast<const char*>(zero) - text.data()));
  const size_t at = Folded_Needle(needle).Find_In(text);
  if (at == std::string_view::npos) return -1;
  // The last cell that starts in the row text at or before the place.
  Row_Views cells;
  std::string unquoted;
  Row_Split_Views(text, cells, unquoted);
  int column = 0;
  for (int c = 0; c < Col_Count; ++c) {
    const char* start = cells[static_cast<size_t>(c)].data();
    if (start >= text.data() && start < text.data() + text.size() && start <= text.data() + at) column = c;
  }
  return column;
}

// ---------------------------------------------------------------- copying

QString Call_Table_Model::Cells_Text(const std::vector<Row_Run>& runs) const {
  uint16_t all = 0;
  for (const Row_Run& run : runs) all |= run.Columns;
  std::array<int, Col_Count> columns{};
  int count = 0;
  for (int c = 0; c < Col_Count; ++c)
    if (all & (1u << c)) columns[static_cast<size_t>(count++)] = c;
  if (count == 0) return QString();

  // Every row of the runs cut into cells, handed to f with its run's columns.
  char buffer[Row_Text_Max];
  Row_Views cells;
  std::string unquoted;
  const auto each_row = [&](auto&& f) {
    for (const Row_Run& run : runs) {
      for (int row = std::max(run.First, 1); row <= run.Last && row < Row_Count_M(); ++row) {
        Row_Split_Views(Row_Text(row, buffer), cells, unquoted);
        f(run.Columns);
      }
    }
  };
  // The exact length first, then the text in place: one allocation.
  qsizetype length = 0;
  each_row([&](uint16_t mask) {
    length += count;  // the tabs between the cells and the line end
    for (int i = 0; i < count; ++i) {
      const int c = columns[static_cast<size_t>(i)];
      if (mask & (1u << c)) length += static_cast<qsizetype>(cells[static_cast<size_t>(c)].size());
    }
  });
  static const std::array<char16_t, 256> chars = [] {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
      table[static_cast<size_t>(b)] = b < 32 ? u' ' : Cp1251_Char(static_cast<unsigned char>(b));
    return table;
  }();
  QString text(length, Qt::Uninitialized);
  QChar* out = text.data();
  each_row([&](uint16_t mask) {
    for (int i = 0; i < count; ++i) {
      if (i > 0) *out++ = u'\t';
      const int c = columns[static_cast<size_t>(i)];
      if (!(mask & (1u << c))) continue;
      for (const char b : cells[static_cast<size_t>(c)]) *out++ = QChar(chars[static_cast<unsigned char>(b)]);
    }
    *out++ = u'\n';
  });
  return text;
}
