#pragma once
// The record store: a singly linked list of nodes, each owning one 128-byte slot.
// Grouping exchanges which slot a node presents (Text_Slot) and never relinks nodes.
// Nodes and slots come from large chunks, released together; a slot's bytes past
// its record are zero.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// Byte 0: the record's length L (0..127); bytes 1..L: its characters; the rest are zero.
struct Record_Slot {
  uint8_t Bytes[128];
  uint8_t Length() const { return Bytes[0]; }
  std::string_view Text() const { return {reinterpret_cast<const char*>(Bytes + 1), Bytes[0]}; }
};
static_assert(sizeof(Record_Slot) == 128);

struct Call_Node {
  Call_Node* Next;
  Record_Slot* Own_Slot;   // obtained at creation, owned, never changes
  Record_Slot* Text_Slot;  // the record this node presents now
  int32_t Dirty;           // used only by the grouping sort
};

class Call_List {
 public:
  Call_List() = default;
  Call_List(const Call_List&) = delete;
  Call_List& operator=(const Call_List&) = delete;
  ~Call_List();

  Call_Node* Head = nullptr;
  Call_Node* Tail = nullptr;
  int32_t Count = 0;

  // Bytes held by the store's chunks (for measurements).
  size_t Memory_Bytes() const;

  // Test hook: after this many more successful appends every append fails with
  // std::bad_alloc, as a real failed memory request would. Negative: never.
  void Fail_Appends_After(long appends) { Fail_Countdown = appends; }

 private:
  friend void Call_List_Add(Call_List&, std::string_view);
  friend void Call_List_Free(Call_List&);
  // A slot and a node for one more record, from the last chunk or a new one.
  void Take(Record_Slot*& slot, Call_Node*& node);

  struct Block_Free {
    void operator()(void* block) const;
  };
  struct Chunk {
    std::unique_ptr<Record_Slot, Block_Free> Slots;
    std::unique_ptr<Call_Node, Block_Free> Nodes;
    size_t Size = 0;
    size_t Used = 0;  // records whose slot and node are taken
  };
  std::vector<Chunk> Chunks;
  long Fail_Countdown = -1;
};

// Append one record: a slot, then a node; the first min(127, size) bytes of line are kept.
// Throws std::bad_alloc when memory runs out; nothing is linked then.
void Call_List_Add(Call_List& list, std::string_view line);

// Release every node and slot; Head and Tail become none and Count 0.
void Call_List_Free(Call_List& list);
