#include "processing/grouping.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <system_error>

#include "data/call_record.h"

namespace {

// A key of up to ten bytes as two unsigned integers that compare like the bytes,
// with the record's place in the current order to keep equal keys in that order.
struct Short_Key {
  uint64_t High;
  uint16_t Low;
  uint32_t Place;
  bool operator<(const Short_Key& o) const {
    if (High != o.High) return High < o.High;
    if (Low != o.Low) return Low < o.Low;
    return Place < o.Place;
  }
};

Short_Key Make_Short_Key(const uint8_t* key, size_t length, uint32_t place) {
  uint8_t bytes[10] = {};
  std::memcpy(bytes, key, length);
  uint64_t high = 0;
  for (int i = 0; i < 8; ++i) high = (high << 8) | bytes[i];
  uint16_t low = static_cast<uint16_t>((bytes[8] << 8) | bytes[9]);
  return {high, low, place};
}

// Thrown out of a sort's comparison when the cancel flag is raised; the sort's work
// is thrown away with it.
struct Sort_Cancelled {};

// Looks at the cancel flag every 65,536 calls: often enough to answer within a few
// milliseconds, seldom enough to cost nothing measurable.
class Cancel_Check {
 public:
  explicit Cancel_Check(const std::atomic<bool>* flag) : Flag(flag) {}
  void operator()() {
    if (Flag && (++Calls & 0xFFFF) == 0 && Flag->load(std::memory_order_relaxed)) throw Sort_Cancelled{};
  }

 private:
  const std::atomic<bool>* Flag;
  uint32_t Calls = 0;
};

// Every node presents rows[i] (i in list order); the exchange sort leaves only the
// first node marked.
void Present(Call_List& list, const std::vector<const Record_Slot*>& rows) {
  size_t i = 0;
  for (Call_Node* n = list.Head; n && i < rows.size(); n = n->Next, ++i) {
    // The rows are the list's own slots, handed round read-only.
    n->Text_Slot = const_cast<Record_Slot*>(rows[i]);
    n->Dirty = n == list.Head ? 1 : 0;
  }
}

}  // namespace

std::vector<const Record_Slot*> Presented_Slots(const Call_List& list) {
  std::vector<const Record_Slot*> rows;
  rows.reserve(static_cast<size_t>(std::max<int32_t>(list.Count, 0)));
  for (const Call_Node* n = list.Head; n; n = n->Next) rows.push_back(n->Text_Slot);
  return rows;
}

bool Order_By_Key(std::vector<const Record_Slot*>& rows, int column, const std::atomic<bool>* cancel) {
  if (rows.size() < 2 || column < 1 || column > Field_Count) return true;
  const size_t pos = static_cast<size_t>(Field_Pos[column - 1]);  // slot byte of the key's first character
  const size_t len = static_cast<size_t>(Field_Len[column - 1]);
  Cancel_Check check(cancel);

  // The order a stable exchange sort gives: ascending keys, equal keys in their
  // current order. Bytes past a record's end are the slot's zero bytes.
  try {
    if (len <= 10) {
      std::vector<Short_Key> keys(rows.size());
      for (size_t i = 0; i < rows.size(); ++i) {
        keys[i] = Make_Short_Key(rows[i]->Bytes + pos, len, static_cast<uint32_t>(i));
        check();
      }
      std::sort(keys.begin(), keys.end(), [&](const Short_Key& a, const Short_Key& b) {
        check();
        return a < b;
      });
      // The sorted keys' first halves carry the slots to their new places.
      for (Short_Key& k : keys) k.High = reinterpret_cast<uintptr_t>(rows[k.Place]);
      for (size_t i = 0; i < rows.size(); ++i) rows[i] = reinterpret_cast<const Record_Slot*>(keys[i].High);
    } else {
      std::vector<uint32_t> order(rows.size());
      std::iota(order.begin(), order.end(), 0u);
      std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        check();
        return std::memcmp(rows[a]->Bytes + pos, rows[b]->Bytes + pos, len) < 0;
      });
      std::vector<const Record_Slot*> sorted(rows.size());
      for (size_t i = 0; i < rows.size(); ++i) sorted[i] = rows[order[i]];
      rows.swap(sorted);
    }
  } catch (const Sort_Cancelled&) {
    return false;
  }
  return true;
}

void Sort_By_Key(Call_List& list, int column) {
  if (column == 0) {
    for (Call_Node* n = list.Head; n; n = n->Next) {
      n->Dirty = 1;
      n->Text_Slot = n->Own_Slot;
    }
    return;
  }
  if (list.Count < 2) return;
  std::vector<const Record_Slot*> rows = Presented_Slots(list);
  Order_By_Key(rows, column);
  Present(list, rows);
}

// ---------------------------------------------------------------- the worker

void Grouping_Worker::Start(Call_List& list, const std::array<bool, 16>& flags) {
  Join(true);
  Cancel.store(false);
  Rows.clear();
  State.store(static_cast<int>(Outcome::Running));
  Next.store(15);
  try {
    Thread = std::thread(&Grouping_Worker::Run, this, std::ref(list), flags);
  } catch (const std::system_error&) {
    Run(list, flags);  // no thread to be had: the order is computed here and now
  }
}

void Grouping_Worker::Wait_For(int column) const {
  for (;;) {
    const int next = Next.load(std::memory_order_acquire);
    if (next < column) return;
    Next.wait(next, std::memory_order_acquire);
  }
}

Grouping_Worker::Outcome Grouping_Worker::Join(bool cancel) {
  if (cancel) Cancel.store(true);
  if (Thread.joinable()) Thread.join();
  return Result();
}

void Grouping_Worker::Allocation() {
  if (Fail_Countdown == 0) throw std::bad_alloc();
  if (Fail_Countdown > 0) --Fail_Countdown;
}

void Grouping_Worker::Finish(Outcome outcome) {
  if (outcome != Outcome::Done) std::vector<const Record_Slot*>().swap(Rows);
  State.store(static_cast<int>(outcome), std::memory_order_release);
  Next.store(-1, std::memory_order_release);
  Next.notify_all();
}

void Grouping_Worker::Run(Call_List& list, std::array<bool, 16> flags) {
  try {
    if (Hook) Hook(Stage::Started, Cancel);
    Compute(list, flags);
  } catch (const std::bad_alloc&) {
    Finish(Outcome::Out_Of_Memory);
  }
}

void Grouping_Worker::Compute(Call_List& list, const std::array<bool, 16>& flags) {
  auto cancelled = [&] {
    if (!Cancel.load(std::memory_order_relaxed)) return false;
    Finish(Outcome::Cancelled);
    return true;
  };
  auto column_done = [&](int column) {
    Next.store(column - 1, std::memory_order_release);
    Next.notify_all();
  };

  Allocation();
  bool reordered = false;
  if (flags[0]) {
    // Column 0 comes last and brings back the read order whatever the other columns
    // did before it: they cannot change the outcome.
    Rows.reserve(static_cast<size_t>(std::max<int32_t>(list.Count, 0)));
    for (const Call_Node* n = list.Head; n; n = n->Next) Rows.push_back(n->Own_Slot);
    column_done(1);
  } else {
    Rows = Presented_Slots(list);
    for (int column = 15; column >= 1; --column) {
      if (cancelled()) return;
      if (flags[column] && Rows.size() >= 2) {
        Allocation();
        if (!Order_By_Key(Rows, column, &Cancel)) {
          Finish(Outcome::Cancelled);
          return;
        }
        reordered = true;
      }
      column_done(column);
    }
  }
  if (cancelled()) return;

  // From here on the job is complete: the list takes the order.
  if (flags[0]) {
    for (Call_Node* n = list.Head; n; n = n->Next) {
      n->Dirty = 1;
      n->Text_Slot = n->Own_Slot;
    }
  } else if (reordered) {
    Present(list, Rows);
  }
  if (Hook) Hook(Stage::Written, Cancel);
  Finish(Outcome::Done);
}
