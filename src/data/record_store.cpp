#include "data/record_store.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "data/file_access.h"

namespace {
// Records per chunk: 8 MiB of slots and 2 MiB of nodes, in blocks that the system
// can back with huge pages; pages that are never written cost no memory.
constexpr size_t Chunk_Records = 65536;
}  // namespace

void Call_List::Block_Free::operator()(void* block) const { Big_Block_Free(block); }

Call_List::~Call_List() = default;

size_t Call_List::Memory_Bytes() const {
  // The pages in use: the chunks' blocks are only committed as far as they are written.
  size_t total = 0;
  for (const Chunk& c : Chunks) total += c.Used * (sizeof(Record_Slot) + sizeof(Call_Node));
  return total;
}

void Call_List::Take(Record_Slot*& slot, Call_Node*& node) {
  if (Chunks.empty() || Chunks.back().Used == Chunks.back().Size) {
    Chunk c;
    // Not cleared here: every slot is written in full (record, then zeros) when it is taken.
    c.Slots.reset(static_cast<Record_Slot*>(Big_Block_Alloc(Chunk_Records * sizeof(Record_Slot))));
    c.Nodes.reset(static_cast<Call_Node*>(Big_Block_Alloc(Chunk_Records * sizeof(Call_Node))));
    c.Size = Chunk_Records;
    Chunks.push_back(std::move(c));
  }
  Chunk& c = Chunks.back();
  slot = c.Slots.get() + c.Used;
  node = c.Nodes.get() + c.Used;
  ++c.Used;
}

void Call_List_Add(Call_List& list, std::string_view line) {
  if (list.Fail_Countdown == 0) throw std::bad_alloc();
  if (list.Fail_Countdown > 0) --list.Fail_Countdown;

  Record_Slot* slot;
  Call_Node* node;
  list.Take(slot, node);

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
