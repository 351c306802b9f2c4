// The record store: appending, cutting to 127 characters, packed slots across chunks,
// presented orders, release after any order, failed memory requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "data/record_store.h"

namespace record_store_test {
namespace {

std::vector<std::string> Texts(const Call_List& list) {
  std::vector<std::string> texts;
  list.Walk([&](const Record_Slot* slot) { texts.emplace_back(slot->Text()); });
  return texts;
}

std::vector<const Record_Slot*> Own(const Call_List& list) {
  std::vector<const Record_Slot*> own;
  list.Walk_Own([&](const Record_Slot* slot) { own.push_back(slot); });
  return own;
}

TEST(Record_Store, Appends_In_Read_Order_And_Cuts_At_127) {
  Call_List list;
  EXPECT_EQ(list.Count, 0);
  EXPECT_TRUE(Texts(list).empty());
  const std::string long_line(130, 'x');
  Call_List_Add(list, "first");
  Call_List_Add(list, long_line);
  Call_List_Add(list, "");
  Call_List_Add(list, "abc");
  EXPECT_EQ(list.Count, 4);
  EXPECT_TRUE(list.In_Read_Order());
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"first", long_line.substr(0, 127), "", "abc"}));

  const auto own = Own(list);
  ASSERT_EQ(own.size(), 4u);
  EXPECT_EQ(own[1]->Length(), 127);
  EXPECT_EQ(own[1]->Raw()[0], 127);
  // Bytes past a record's end read as zeros, whatever follows it in the store.
  EXPECT_EQ(own[0]->Byte(5), 't');
  EXPECT_EQ(own[0]->Byte(6), 0);
  EXPECT_EQ(own[2]->Byte(1), 0);
  EXPECT_EQ(own[3]->Byte(3), 'c');
  EXPECT_EQ(own[3]->Byte(127), 0);
}

TEST(Record_Store, Walks_Resume_Across_Chunks) {
  // Enough records of every length to fill several chunks; a walk resumed from its
  // cursor after each batch sees each record once, in read order.
  Call_List list;
  std::vector<std::string> lines, walked;
  Call_List::Cursor cursor;
  for (int batch = 0; batch < 5; ++batch) {
    for (int i = 0; i < 40000; ++i) {
      std::string line(static_cast<size_t>((batch * 40000 + i) % 128), static_cast<char>('a' + i % 26));
      if (!line.empty()) line[0] = static_cast<char>(i & 0xFF);
      Call_List_Add(list, line);
      lines.push_back(line.substr(0, 127));
    }
    cursor = list.Walk_Own([&](const Record_Slot* slot) { walked.emplace_back(slot->Text()); }, cursor);
    ASSERT_EQ(walked.size(), lines.size()) << "batch " << batch;
  }
  EXPECT_GT(list.Memory_Bytes(), size_t{8} << 20) << "more than one chunk";
  EXPECT_EQ(walked, lines);
  EXPECT_EQ(Texts(list), lines);
  EXPECT_EQ(list.Count, 200000);
}

TEST(Record_Store, Presented_Order_Then_Read_Order_Again) {
  Call_List list;
  for (const char* l : {"a", "b", "c"}) Call_List_Add(list, l);
  auto own = Own(list);
  list.Present({own[2], own[0], own[1]});
  EXPECT_FALSE(list.In_Read_Order());
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(Own(list), own) << "the owned slots never move";
  // A record appended to a list in an order of its own comes last.
  Call_List_Add(list, "d");
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "a", "b", "d"}));
  list.Present_Read_Order();
  EXPECT_TRUE(list.In_Read_Order());
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(Record_Store, Free_After_Any_Order_Releases_Everything) {
  // Run under AddressSanitizer too: a slot released twice or never shows up there.
  std::mt19937 rng(7);
  for (int round = 0; round < 3; ++round) {
    Call_List list;
    const int n = 1000 + round * 30000;
    for (int i = 0; i < n; ++i) Call_List_Add(list, "record " + std::to_string(i));
    auto order = Own(list);
    std::shuffle(order.begin(), order.end(), rng);
    list.Present(order);

    Call_List_Free(list);
    EXPECT_EQ(list.Count, 0);
    EXPECT_TRUE(list.In_Read_Order());
    EXPECT_TRUE(Texts(list).empty());
    EXPECT_EQ(list.Memory_Bytes(), 0u);

    // The list is usable again after being emptied.
    Call_List_Add(list, "again");
    EXPECT_EQ(list.Count, 1);
    EXPECT_EQ(Texts(list), std::vector<std::string>{"again"});
  }
}

TEST(Record_Store, Failed_Append_Appends_Nothing) {
  Call_List list;
  list.Fail_Appends_After(2);
  Call_List_Add(list, "one");
  Call_List_Add(list, "two");
  EXPECT_THROW(Call_List_Add(list, "three"), std::bad_alloc);
  EXPECT_THROW(Call_List_Add(list, "four"), std::bad_alloc);
  EXPECT_EQ(list.Count, 2);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"one", "two"}));

  list.Fail_Appends_After(-1);
  Call_List_Add(list, "five");
  EXPECT_EQ(list.Count, 3);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"one", "two", "five"}));
}

}  // namespace
}  // namespace record_store_test
