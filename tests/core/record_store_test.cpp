// The record store: appending, cutting to 127 characters, zero-filled slots,
// release after any permutation of the presented slots, failed memory requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/record_store.h"

namespace {

std::vector<Call_Node*> Nodes(const Call_List& list) {
  std::vector<Call_Node*> nodes;
  for (Call_Node* n = list.Head; n; n = n->Next) nodes.push_back(n);
  return nodes;
}

TEST(Record_Store, First_Append_Is_Head_And_Tail) {
  Call_List list;
  EXPECT_EQ(list.Head, nullptr);
  EXPECT_EQ(list.Count, 0);
  Call_List_Add(list, "first");
  ASSERT_NE(list.Head, nullptr);
  EXPECT_EQ(list.Head, list.Tail);
  EXPECT_EQ(list.Count, 1);
  const Call_Node* n = list.Head;
  EXPECT_EQ(n->Next, nullptr);
  EXPECT_EQ(n->Own_Slot, n->Text_Slot);
  EXPECT_EQ(n->Dirty, 1);
  EXPECT_EQ(n->Text_Slot->Text(), "first");

  Call_List_Add(list, "second");
  EXPECT_EQ(list.Count, 2);
  EXPECT_EQ(list.Head->Next, list.Tail);
  EXPECT_EQ(list.Tail->Text_Slot->Text(), "second");
  EXPECT_EQ(list.Tail->Next, nullptr);
}

TEST(Record_Store, Slot_Holds_Length_Text_And_Zeros) {
  Call_List list;
  const std::string long_line(130, 'x');
  Call_List_Add(list, long_line);
  Call_List_Add(list, "");
  Call_List_Add(list, "abc");
  const auto nodes = Nodes(list);
  ASSERT_EQ(nodes.size(), 3u);

  const Record_Slot* s = nodes[0]->Own_Slot;
  EXPECT_EQ(s->Bytes[0], 127);
  EXPECT_EQ(s->Text(), long_line.substr(0, 127));

  EXPECT_EQ(nodes[1]->Own_Slot->Length(), 0);
  for (int i = 1; i < 128; ++i) EXPECT_EQ(nodes[1]->Own_Slot->Bytes[i], 0) << "byte " << i;

  s = nodes[2]->Own_Slot;
  EXPECT_EQ(s->Bytes[0], 3);
  EXPECT_EQ(s->Text(), "abc");
  for (int i = 4; i < 128; ++i) EXPECT_EQ(s->Bytes[i], 0) << "byte " << i;
}

TEST(Record_Store, Free_After_Permuted_Slots_Releases_Everything) {
  // Run under AddressSanitizer too: a slot released twice or never shows up there.
  std::mt19937 rng(7);
  for (int round = 0; round < 3; ++round) {
    Call_List list;
    const int n = 1000 + round * 3000;
    for (int i = 0; i < n; ++i) Call_List_Add(list, "record " + std::to_string(i));
    auto nodes = Nodes(list);
    std::vector<Record_Slot*> slots;
    for (auto* node : nodes) slots.push_back(node->Text_Slot);
    std::shuffle(slots.begin(), slots.end(), rng);
    for (size_t i = 0; i < nodes.size(); ++i) nodes[i]->Text_Slot = slots[i];

    Call_List_Free(list);
    EXPECT_EQ(list.Head, nullptr);
    EXPECT_EQ(list.Tail, nullptr);
    EXPECT_EQ(list.Count, 0);

    // The list is usable again after being emptied.
    Call_List_Add(list, "again");
    EXPECT_EQ(list.Count, 1);
    EXPECT_EQ(list.Head, list.Tail);
    EXPECT_EQ(list.Head->Text_Slot->Text(), "again");
  }
}

TEST(Record_Store, Failed_Append_Links_Nothing) {
  Call_List list;
  list.Fail_Appends_After(2);
  Call_List_Add(list, "one");
  Call_List_Add(list, "two");
  EXPECT_THROW(Call_List_Add(list, "three"), std::bad_alloc);
  EXPECT_THROW(Call_List_Add(list, "four"), std::bad_alloc);
  EXPECT_EQ(list.Count, 2);
  ASSERT_NE(list.Tail, nullptr);
  EXPECT_EQ(list.Tail->Text_Slot->Text(), "two");
  EXPECT_EQ(list.Tail->Next, nullptr);
  EXPECT_EQ(Nodes(list).size(), 2u);

  list.Fail_Appends_After(-1);
  Call_List_Add(list, "five");
  EXPECT_EQ(list.Count, 3);
  EXPECT_EQ(list.Tail->Text_Slot->Text(), "five");
}

}  // namespace
