#include "data/record_store.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "data/file_access.h"

namespace {
// 8 MiB chunks, in blocks that the system can back with huge pages; pages that are
// never written cost no memory. A slot never crosses a chunk's end: at most 127 bytes
// of a chunk stay unused.
constexpr size_t Chunk_Bytes = size_t{8} << 20;
}  // namespace

void Call_List::Block_Free::operator()(void* block) const { Big_Block_Free(block); }

Call_List::~Call_List() = default;

size_t Call_List::Memory_Bytes() const {
  // The pages in use: the chunks' blocks are only committed as far as they are written.
  size_t total = Order.capacity() * sizeof(std::uintptr_t);  // one slot address a node
  for (const Chunk& c : Chunks) total += c.Used;
  return total;
}

uint8_t* Call_List::Take(size_t size) {
  if (Chunks.empty() || Chunks.back().Size - Chunks.back().Used < size) {
    if (Chunks.size() == Chunks.capacity()) Chunks.reserve(2 * Chunks.size() + 8);  // before a block is taken
    Chunk c;
    c.Bytes.reset(static_cast<uint8_t*>(Big_Block_Alloc(Chunk_Bytes)));
    c.Size = Chunk_Bytes;
    Chunks.push_back(std::move(c));
  }
  Chunk& c = Chunks.back();
  uint8_t* slot = c.Bytes.get() + c.Used;
  c.Used += size;
  return slot;
}

std::vector<std::span<const uint8_t>> Call_List::Stored_Bytes() const {
  std::vector<std::span<const uint8_t>> spans;
  spans.reserve(Chunks.size());
  for (const Chunk& c : Chunks) spans.emplace_back(c.Bytes.get(), c.Used);
  return spans;
}

void Call_List::Present_Read_Order() { std::vector<const Record_Slot*>().swap(Order); }

void Call_List_Add(Call_List& list, std::string_view line) {
  if (list.Fail_Countdown == 0) throw std::bad_alloc();
  if (list.Fail_Countdown > 0) --list.Fail_Countdown;

  const size_t length = std::min<size_t>(127, line.size());
  // A list that presents an order of its own presents the new record last; its room
  // comes first, so that a failure leaves nothing half appended.
  if (!list.Order.empty() && list.Order.size() == list.Order.capacity()) list.Order.reserve(2 * list.Order.size());
  uint8_t* slot = list.Take(1 + length);
  slot[0] = static_cast<uint8_t>(length);
  if (length) std::memcpy(slot + 1, line.data(), length);
  if (!list.Order.empty()) list.Order.push_back(reinterpret_cast<const Record_Slot*>(slot));
  ++list.Count;
}

void Call_List_Free(Call_List& list) {
  // Every slot lives in a chunk; releasing the chunks releases each exactly once,
  // whatever order grouping left.
  list.Chunks.clear();
  list.Chunks.shrink_to_fit();
  list.Present_Read_Order();
  list.Count = 0;
}
