#include "data/record_store.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// Records per chunk: 1 MiB of slots and 256 KiB of nodes.
constexpr size_t Chunk_Records = 8192;
}  // namespace

Call_List::~Call_List() = default;

size_t Call_List::Memory_Bytes() const {
  size_t total = 0;
  for (const Chunk& c : Chunks) total += c.Size * (sizeof(Record_Slot) + sizeof(Call_Node));
  return total;
}

Record_Slot* Call_List::New_Slot() {
  if (Chunks.empty() || Chunks.back().Used_Slots == Chunks.back().Size) {
    Chunk c;
    // Not cleared here: every slot is written in full (record, then zeros) when it is taken.
    c.Slots.reset(new Record_Slot[Chunk_Records]);
    c.Nodes.reset(new Call_Node[Chunk_Records]);
    c.Size = Chunk_Records;
    Chunks.reserve(Chunks.size() + 1);
    Chunks.push_back(std::move(c));
  }
  Chunk& c = Chunks.back();
  return &c.Slots[c.Used_Slots++];
}

Call_Node* Call_List::New_Node() {
  Chunk& c = Chunks.back();  // New_Slot made room for one node as well
  return &c.Nodes[c.Used_Nodes++];
}

void Call_List_Add(Call_List& list, std::string_view line) {
  if (list.Fail_Countdown == 0) throw std::bad_alloc();
  if (list.Fail_Countdown > 0) --list.Fail_Countdown;

  Record_Slot* slot = list.New_Slot();
  Call_Node* node = list.New_Node();

  if (list.Head == nullptr)
    list.Head = node;
  else
    list.Tail->Next = node;
  list.Tail = node;

  node->Next = nullptr;
  node->Own_Slot = slot;
  node->Text_Slot = slot;
  size_t length = std::min<size_t>(127, line.size());
  slot->Bytes[0] = static_cast<uint8_t>(length);
  if (length) std::memcpy(slot->Bytes + 1, line.data(), length);
  std::memset(slot->Bytes + 1 + length, 0, sizeof(slot->Bytes) - 1 - length);
  node->Dirty = 1;
  ++list.Count;
}

void Call_List_Free(Call_List& list) {
  // Slots and nodes live in the chunks; releasing the chunks releases every
  // slot exactly once, whatever permutation of Text_Slot grouping left.
  list.Chunks.clear();
  list.Chunks.shrink_to_fit();
  list.Head = nullptr;
  list.Tail = nullptr;
  list.Count = 0;
}
