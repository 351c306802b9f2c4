#include "processing/grouping.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

}  // namespace

void Sort_By_Key(Call_List& list, int column) {
  if (column == 0) {
    for (Call_Node* n = list.Head; n; n = n->Next) {
      n->Dirty = 1;
      n->Text_Slot = n->Own_Slot;
    }
    return;
  }
  if (list.Count < 2) return;

  const size_t pos = static_cast<size_t>(Field_Pos[column - 1]);  // slot byte of the key's first character
  const size_t len = static_cast<size_t>(Field_Len[column - 1]);

  std::vector<Record_Slot*> slots;
  slots.reserve(static_cast<size_t>(list.Count));
  for (Call_Node* n = list.Head; n; n = n->Next) slots.push_back(n->Text_Slot);

  // The order a stable exchange sort gives: ascending keys, equal keys in their
  // current order. Bytes past a record's end are the slot's zero bytes.
  std::vector<uint32_t> order(slots.size());
  if (len <= 10) {
    std::vector<Short_Key> keys(slots.size());
    for (size_t i = 0; i < slots.size(); ++i)
      keys[i] = Make_Short_Key(slots[i]->Bytes + pos, len, static_cast<uint32_t>(i));
    std::sort(keys.begin(), keys.end());
    for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].Place;
  } else {
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      return std::memcmp(slots[a]->Bytes + pos, slots[b]->Bytes + pos, len) < 0;
    });
  }

  // Write the slots back; the exchange sort leaves only the first node marked.
  size_t i = 0;
  for (Call_Node* n = list.Head; n; n = n->Next, ++i) {
    n->Text_Slot = slots[order[i]];
    n->Dirty = n == list.Head ? 1 : 0;
  }
}
