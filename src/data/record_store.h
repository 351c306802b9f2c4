#pragma once
// The record store. Records are packed one after another in large chunks, each as a
// Record_Slot: one length byte, then the record's characters, nothing more. A record's
// place in read order stands for its node: node i owns the i-th slot (its own slot) and
// presents a slot that is the same one unless a grouping sort has set an order of its
// own (a permutation of the own slots, one reference per node). Grouping never moves a
// record, so the read order can always be restored and every slot has exactly one owner.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

// One stored record where it lies in the store: byte 0 is its length L (0..127),
// bytes 1..L are its characters. Slots are never built, only pointed at.
class Record_Slot {
 public:
  Record_Slot() = delete;
  Record_Slot(const Record_Slot&) = delete;
  Record_Slot& operator=(const Record_Slot&) = delete;

  uint8_t Length() const { return Size; }
  // The slot's bytes: [0] the length, [1..Length()] the characters.
  const uint8_t* Raw() const { return reinterpret_cast<const uint8_t*>(this); }
  std::string_view Text() const { return {reinterpret_cast<const char*>(this) + 1, Size}; }
  // Byte `pos` of the slot (pos >= 1: the record's character pos), 0 past the record.
  uint8_t Byte(size_t pos) const { return pos <= Size ? Raw()[pos] : 0; }

 private:
  uint8_t Size;
};

// A place in a list's read order, to go on walking after more records were appended.
struct Call_List_Cursor {
  size_t Chunk = 0;
  size_t Offset = 0;
};

class Call_List {
 public:
  Call_List() = default;
  Call_List(const Call_List&) = delete;
  Call_List& operator=(const Call_List&) = delete;
  ~Call_List();

  int32_t Count = 0;

  using Cursor = Call_List_Cursor;

  // f(const Record_Slot*) for each own slot from `from` on, in read order; returns the
  // place after the last one.
  template <class F>
  Cursor Walk_Own(F&& f, Cursor from = {}) const;
  // f(const Record_Slot*) for the slot each node presents, in list order.
  template <class F>
  void Walk(F&& f) const;
  // The own slots stored so far, as the bytes of each chunk that they fill, in read
  // order. These bytes never move or change until Call_List_Free, and appends go after
  // them, so another thread may walk them (Walk_Bytes) while the list grows.
  std::vector<std::span<const uint8_t>> Stored_Bytes() const;
  // f(const Record_Slot*) for the slots packed in bytes (one span of Stored_Bytes) from
  // offset `at` on, until `count` slots were given or the bytes end; returns the offset
  // after the last slot given.
  template <class F>
  static size_t Walk_Bytes(std::span<const uint8_t> bytes, size_t at, size_t count, F&& f);

  // True while every node presents its own slot.
  bool In_Read_Order() const { return Order.empty(); }

  // From now on node i presents rows[i]; rows must be a permutation of the own slots.
  void Present(std::vector<const Record_Slot*> rows) { Order.swap(rows); }
  // Every node presents its own slot again.
  void Present_Read_Order();

  // Bytes held by the store's chunks and its order (for measurements).
  size_t Memory_Bytes() const;

  // Test hook: after this many more successful appends every append fails with
  // std::bad_alloc, as a real failed memory request would. Negative: never.
  void Fail_Appends_After(long appends) { Fail_Countdown = appends; }

 private:
  friend void Call_List_Add(Call_List&, std::string_view);
  friend void Call_List_Free(Call_List&);
  // Room for one more slot of `size` bytes, in the last chunk or a new one.
  uint8_t* Take(size_t size);

  struct Block_Free {
    void operator()(void* block) const;
  };
  struct Chunk {
    std::unique_ptr<uint8_t, Block_Free> Bytes;
    size_t Size = 0;
    size_t Used = 0;  // bytes taken by slots, from the start
  };
  std::vector<Chunk> Chunks;
  // The slot each node presents, when a grouping sort has set an order; empty while
  // every node presents its own.
  std::vector<const Record_Slot*> Order;
  long Fail_Countdown = -1;
};

// Append one record; the first min(127, size) bytes of line are kept.
// Throws std::bad_alloc when memory runs out; nothing is appended then.
void Call_List_Add(Call_List& list, std::string_view line);

// Release every slot; the list is empty and in read order again.
void Call_List_Free(Call_List& list);

template <class F>
Call_List::Cursor Call_List::Walk_Own(F&& f, Cursor from) const {
  for (; from.Chunk < Chunks.size(); ++from.Chunk, from.Offset = 0) {
    const Chunk& c = Chunks[from.Chunk];
    const uint8_t* bytes = c.Bytes.get();
    while (from.Offset < c.Used) {
      const auto* slot = reinterpret_cast<const Record_Slot*>(bytes + from.Offset);
      from.Offset += 1u + slot->Length();
      f(slot);
    }
    if (from.Chunk + 1 == Chunks.size()) break;  // stay at the end of the last chunk
  }
  return from;
}

template <class F>
void Call_List::Walk(F&& f) const {
  if (Order.empty()) {
    Walk_Own(f);
  } else {
    for (const Record_Slot* slot : Order) f(slot);
  }
}

template <class F>
size_t Call_List::Walk_Bytes(std::span<const uint8_t> bytes, size_t at, size_t count, F&& f) {
  for (; count > 0 && at < bytes.size(); --count) {
    const auto* slot = reinterpret_cast<const Record_Slot*>(bytes.data() + at);
    at += 1u + slot->Length();
    f(slot);
  }
  return at;
}
