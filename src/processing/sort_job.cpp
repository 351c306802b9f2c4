#include "processing/sort_job.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <system_error>
#include <utility>

#include "data/call_record.h"

namespace {

// The key bytes of a record: `len` bytes from slot byte `pos`, zeros past its end.
void Key_Bytes(const Record_Slot* slot, size_t pos, size_t len, uint8_t* out) {
  for (size_t k = 0; k < len; ++k) out[k] = slot->Byte(pos + k);
}

// A key of up to four bytes and the record's place in the current order, as one
// unsigned integer that compares like the key, equal keys in their current order.
uint64_t Make_Small_Key(const Record_Slot* slot, size_t pos, size_t len, uint32_t place) {
  uint8_t bytes[4] = {};
  Key_Bytes(slot, pos, len, bytes);
  const uint64_t key = (uint64_t{bytes[0]} << 24) | (uint64_t{bytes[1]} << 16) | (uint64_t{bytes[2]} << 8) | bytes[3];
  return (key << 32) | place;
}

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

Short_Key Make_Short_Key(const Record_Slot* slot, size_t pos, size_t len, uint32_t place) {
  uint8_t bytes[10] = {};
  Key_Bytes(slot, pos, len, bytes);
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

}  // namespace

std::vector<const Record_Slot*> Presented_Slots(const Call_List& list) {
  std::vector<const Record_Slot*> rows;
  rows.reserve(static_cast<size_t>(std::max<int32_t>(list.Count, 0)));
  list.Walk([&](const Record_Slot* slot) { rows.push_back(slot); });
  return rows;
}

bool Order_By_Key(std::vector<const Record_Slot*>& rows, int column, const std::atomic<bool>* cancel) {
  if (rows.size() < 2 || column < 1 || column > Field_Count) return true;
  const size_t pos = static_cast<size_t>(Field_Pos[column - 1]);  // slot byte of the key's first character
  const size_t len = static_cast<size_t>(Field_Len[column - 1]);
  Cancel_Check check(cancel);

  // The order a stable exchange sort gives: ascending keys, equal keys in their
  // current order. Bytes past a record's end count as zeros.
  try {
    if (len <= 4) {
      // Key and place in one integer; sorted, each carries its slot to its new place.
      std::vector<uint64_t> keys(rows.size());
      for (size_t i = 0; i < rows.size(); ++i) {
        keys[i] = Make_Small_Key(rows[i], pos, len, static_cast<uint32_t>(i));
        check();
      }
      std::sort(keys.begin(), keys.end(), [&](uint64_t a, uint64_t b) {
        check();
        return a < b;
      });
      for (uint64_t& k : keys) k = reinterpret_cast<uintptr_t>(rows[static_cast<uint32_t>(k)]);
      for (size_t i = 0; i < rows.size(); ++i) rows[i] = reinterpret_cast<const Record_Slot*>(keys[i]);
    } else if (len <= 10) {
      std::vector<Short_Key> keys(rows.size());
      for (size_t i = 0; i < rows.size(); ++i) {
        keys[i] = Make_Short_Key(rows[i], pos, len, static_cast<uint32_t>(i));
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
        for (size_t k = 0; k < len; ++k) {
          const uint8_t x = rows[a]->Byte(pos + k), y = rows[b]->Byte(pos + k);
          if (x != y) return x < y;
        }
        return false;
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

// ---------------------------------------------------------------- the worker

void Sort_Worker::Start(const Call_List& list, const std::array<bool, 16>& flags) {
  Join(true);
  Cancel.store(false);
  Order = {};
  State.store(static_cast<int>(Outcome::Running));
  Next.store(15);
  try {
    Thread = std::thread(&Sort_Worker::Run, this, std::ref(list), flags);
  } catch (const std::system_error&) {
    Run(list, flags);  // no thread to be had: the order is computed here and now
  }
}

void Sort_Worker::Wait_For(int column) const {
  for (;;) {
    const int next = Next.load(std::memory_order_acquire);
    if (next < column) return;
    Next.wait(next, std::memory_order_acquire);
  }
}

Sort_Worker::Outcome Sort_Worker::Join(bool cancel) {
  if (cancel) Cancel.store(true);
  if (Thread.joinable()) Thread.join();
  return Result();
}

void Sort_Worker::Apply(Call_List& list, Sort_Order& order) {
  if (order.Read_Order)
    list.Present_Read_Order();
  else if (order.Reordered)
    list.Present(std::move(order.List_Rows));
}

void Sort_Worker::Allocation() {
  if (Fail_Countdown == 0) throw std::bad_alloc();
  if (Fail_Countdown > 0) --Fail_Countdown;
}

void Sort_Worker::Finish(Outcome outcome) {
  if (outcome != Outcome::Done) Order = {};
  State.store(static_cast<int>(outcome), std::memory_order_release);
  Next.store(-1, std::memory_order_release);
  Next.notify_all();
}

void Sort_Worker::Run(const Call_List& list, std::array<bool, 16> flags) {
  try {
    if (Hook) Hook(Stage::Started, Cancel);
    Compute(list, flags);
  } catch (const std::bad_alloc&) {
    Finish(Outcome::Out_Of_Memory);
  }
}

void Sort_Worker::Compute(const Call_List& list, const std::array<bool, 16>& flags) {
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
  std::vector<const Record_Slot*>& rows = Order.Rows;
  if (flags[0]) {
    // Column 0 comes last and brings back the read order whatever the other columns
    // did before it: they cannot change the outcome.
    rows.reserve(static_cast<size_t>(std::max<int32_t>(list.Count, 0)));
    list.Walk_Own([&](const Record_Slot* slot) { rows.push_back(slot); });
    column_done(1);
  } else {
    rows = Presented_Slots(list);
    for (int column = 15; column >= 1; --column) {
      if (cancelled()) return;
      if (flags[column] && rows.size() >= 2) {
        Allocation();
        if (!Order_By_Key(rows, column, &Cancel)) {
          Finish(Outcome::Cancelled);
          return;
        }
        Order.Reordered = true;
      }
      column_done(column);
    }
  }
  if (cancelled()) return;
  if (Order.Reordered && !flags[0]) {
    Allocation();
    Order.List_Rows = rows;
  }

  // The job is complete; the user-interface thread gives the list the order (Apply).
  Order.Read_Order = flags[0];
  if (Hook) Hook(Stage::Computed, Cancel);
  Finish(Outcome::Done);
}
