// The grouping sort: key order, stability, read order, short records, the sort job,
// and a comparison with a plain stable exchange sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/day_files.h"
#include "common/fake_view.h"
#include "common/sort_by_key.h"
#include "data/call_record.h"
#include "processing/sort_job.h"
#include "processing/tariff_core.h"

using namespace test_files;

namespace sort_job_test {
namespace {

void Fill(Call_List& list, const std::vector<std::string>& lines) {
  for (const auto& l : lines) Call_List_Add(list, l);
}
std::vector<std::string> Texts(const Call_List& list) { return Fake_View::List_Texts(list); }

TEST(Grouping, Equal_Keys_Keep_Their_Order) {
  Call_List list;
  Fill(list, {"20 R1", "10 R2", "20 R3", "10 R4"});
  Sort_By_Key(list, 1);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"10 R2", "10 R4", "20 R1", "20 R3"}));
}

TEST(Grouping, Column_Zero_Restores_Read_Order) {
  Call_List list;
  const std::vector<std::string> read = {"20 b", "10 a", "30 c", "10 d"};
  Fill(list, read);
  Sort_By_Key(list, 1);
  Sort_By_Key(list, 2);
  ASSERT_NE(Texts(list), read);
  Sort_By_Key(list, 0);
  EXPECT_EQ(Texts(list), read);
  EXPECT_TRUE(list.In_Read_Order());
}

TEST(Grouping, Keys_Compare_As_Unsigned_Bytes) {
  Call_List list;
  Fill(list, {W("а1"), W("А1"), "Z1", W("Ё1"), W("Я1")});
  Sort_By_Key(list, 1);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"Z1", W("Ё1"), W("А1"), W("Я1"), W("а1")}));
}

TEST(Grouping, Key_Past_A_Short_Record_Reads_Zero_Bytes) {
  Call_List list;
  Fill(list, {"1 A", "1", "", "0"});
  Sort_By_Key(list, 1);  // keys "1 ", "1\0", "\0\0", "0\0"
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"", "0", "1", "1 A"}));
  Sort_By_Key(list, 15);  // field 14 lies past every record: all keys equal
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"", "0", "1", "1 A"}));
}

TEST(Grouping, Nothing_To_Sort) {
  Call_List empty;
  Sort_By_Key(empty, 1);
  EXPECT_TRUE(Texts(empty).empty());
  EXPECT_EQ(empty.Count, 0);
  Call_List one;
  Call_List_Add(one, "x");
  Sort_By_Key(one, 1);
  EXPECT_TRUE(one.In_Read_Order());
  EXPECT_EQ(one.Count, 1);
}

// The reference: the stable exchange sort as written, on slot references.
void Reference_Sort(std::vector<const Record_Slot*>& order, int column) {
  if (column == 0) return;  // handled by the caller
  const int pos = Field_Pos[column - 1], len = Field_Len[column - 1];
  auto greater = [&](const Record_Slot* a, const Record_Slot* b) {
    for (int k = 0; k < len; ++k) {
      const uint8_t x = k + pos <= a->Length() ? a->Raw()[pos + k] : 0;
      const uint8_t y = k + pos <= b->Length() ? b->Raw()[pos + k] : 0;
      if (x != y) return x > y;
    }
    return false;
  };
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (size_t i = 0; i + 1 < order.size(); ++i)
      if (greater(order[i], order[i + 1])) {
        std::swap(order[i], order[i + 1]);
        exchanged = true;
      }
  }
}

std::vector<const Record_Slot*> Presented(const Call_List& list) {
  std::vector<const Record_Slot*> v;
  list.Walk([&](const Record_Slot* slot) { v.push_back(slot); });
  return v;
}

TEST(Grouping, Matches_A_Stable_Exchange_Sort) {
  std::mt19937 rng(20240201);
  const char alphabet[] = {'0', '1', ' ', '\xC0', '\xE0', '\xA8'};
  for (int round = 0; round < 5; ++round) {
    Call_List list;
    for (int i = 0; i < 300; ++i) {
      // Few distinct keys; some records end early, some are long.
      const size_t len = rng() % 4 == 0 ? rng() % 100 : 122 + rng() % 10;
      std::string line(len, '0');
      for (auto& ch : line) ch = alphabet[rng() % 3 == 0 ? rng() % 6 : rng() % 2];
      Call_List_Add(list, line);
    }
    std::vector<const Record_Slot*> own;
    list.Walk_Own([&](const Record_Slot* slot) { own.push_back(slot); });

    std::vector<const Record_Slot*> expected = Presented(list);
    for (int step = 0; step < 6; ++step) {
      const int column = Group_Columns[rng() % Group_Columns.size()];
      Sort_By_Key(list, column);
      if (column == 0)
        expected.assign(own.begin(), own.end());
      else
        Reference_Sort(expected, column);
      ASSERT_EQ(Presented(list), expected) << "round " << round << " step " << step << " column " << column;
    }
    // Only the presented slots moved: the owned slots and the count are as they were,
    // and the presented slots are a permutation of the owned ones.
    EXPECT_EQ(list.Count, 300);
    std::vector<const Record_Slot*> owned_now;
    list.Walk_Own([&](const Record_Slot* slot) { owned_now.push_back(slot); });
    EXPECT_EQ(owned_now, own);
    std::vector<const Record_Slot*> presented = Presented(list), owned = own;
    std::sort(presented.begin(), presented.end());
    std::sort(owned.begin(), owned.end());
    EXPECT_EQ(presented, owned);
    Call_List_Free(list);  // every slot once, whatever the permutation (see the sanitizer build)
    EXPECT_EQ(list.Count, 0);
  }
}

struct Sort_Job_Test : ::testing::Test {
  Temp_Dir dir;
  Fake_View view;
  Tariff_Core core{view};
  void SetUp() override { core.Set_Tariff_Dir(dir.Prefix()); }

  // Loads the lines through an update job of one day.
  void Load(const std::string& bytes) {
    Write_Day(dir, 2024, 2, 1, bytes);
    view.Start = view.End = Encode_Date(2024, 2, 1);
    core.Job_Start(jsUpdate, view.Period());
    while (core.Job_State() != jsIdle) core.Job_Tick();
  }
  // Runs a sort job with these grouping columns; returns its ticks and checks the
  // position after every tick.
  int Sort(std::initializer_list<int> columns) {
    view.Groups = {};
    for (int c : columns) view.Groups[c] = true;
    core.Job_Start(jsSort, {});
    EXPECT_EQ(core.Job_State(), jsSort);
    EXPECT_TRUE(view.Running());
    EXPECT_EQ(view.Last_Progress().Min, 0);
    EXPECT_EQ(view.Last_Progress().Max, 15);
    EXPECT_EQ(view.Last_Progress().Position, 0);
    int ticks = 0;
    while (core.Job_State() != jsIdle && ticks < 100) {
      core.Job_Wait();  // the worker has done the column this tick shows
      core.Job_Tick();
      ++ticks;
      if (core.Job_State() != jsIdle) {
        EXPECT_EQ(view.Last_Progress().Position, ticks - 1) << "tick " << ticks;
      }
    }
    EXPECT_EQ(view.Last_Progress().Position, 0);
    EXPECT_FALSE(view.Running());
    return ticks;
  }
};

TEST_F(Sort_Job_Test, Module_Then_Type) {
  Load(W("02 вх a\r\n01 тр b\r\n02 вн c\r\n01 вн d\r\n02 вн e\r\n"));
  const int resets = static_cast<int>(view.Table_Events.size());
  EXPECT_EQ(Sort({1, 2}), 17);
  EXPECT_EQ(view.Table_Rows(),
            (std::vector<std::string>{W("01 вн d"), W("01 тр b"), W("02 вн c"), W("02 вн e"), W("02 вх a")}));
  for (size_t i = resets; i < view.Table_Events.size(); ++i)
    EXPECT_TRUE(view.Table_Events[i].Fill) << "a sort job does not reset the table";
  EXPECT_EQ(core.Stats().Lines_Read, 5) << "a sort job leaves the statistics alone";

  // Only "по порядку": back to read order, whatever came before.
  EXPECT_EQ(Sort({0}), 17);
  EXPECT_EQ(view.Table_Rows(),
            (std::vector<std::string>{W("02 вх a"), W("01 тр b"), W("02 вн c"), W("01 вн d"), W("02 вн e")}));
  // Column 0 together with others: column 0 comes last, so read order again.
  Sort({1});
  Sort({0, 1, 2});
  EXPECT_EQ(view.Table_Rows()[0], W("02 вх a"));
}

TEST_F(Sort_Job_Test, No_Or_One_Record_Still_Takes_Seventeen_Ticks) {
  EXPECT_EQ(Sort({1, 2}), 17);
  EXPECT_TRUE(view.Table_Rows().empty());
  Load("only\r\n");
  EXPECT_EQ(Sort({1, 9, 14}), 17);
  EXPECT_EQ(view.Table_Rows(), std::vector<std::string>{"only"});
  EXPECT_EQ(Sort({}), 17);
  EXPECT_TRUE(core.List().In_Read_Order());
}

TEST_F(Sort_Job_Test, Flags_Are_Read_When_The_Job_Starts) {
  Load("2\r\n1\r\n");
  view.Groups = {};
  view.Groups[1] = true;
  view.Groups[5] = true;  // not a grouping column: never set
  core.Job_Start(jsSort, {});
  view.Groups[1] = false;                              // a later change counts only at the next sort job
  while (core.Job_State() != jsIdle) core.Job_Tick();  // ticks until the worker is done
  EXPECT_TRUE(core.Sort_Flags()[1]);
  EXPECT_FALSE(core.Sort_Flags()[5]);
  EXPECT_EQ(view.Table_Rows(), (std::vector<std::string>{"1", "2"}));
}

// The job's worker gives exactly what Sort_By_Key column by column gives (columns 15
// down to 0).
TEST(Sort_Worker, Gives_The_Order_Of_Sort_By_Key_Column_By_Column) {
  std::mt19937 rng(7);
  for (int round = 0; round < 8; ++round) {
    Call_List by_worker, by_columns;
    for (int i = 0; i < 200; ++i) {
      std::string line(rng() % 4 == 0 ? rng() % 60 : 122, '0');
      for (auto& ch : line) ch = "01\xC0 "[rng() % 4];
      Call_List_Add(by_worker, line);
      Call_List_Add(by_columns, line);
    }
    Sort_By_Key(by_worker, 2);  // a previous sort job's order to start from
    Sort_By_Key(by_columns, 2);
    std::array<bool, 16> flags{};
    for (int c : Group_Columns) flags[c] = rng() % (round == 7 ? 1000 : 3) == 0 || (round == 6 && c == 0);
    Sort_Worker worker;
    worker.Start(by_worker, flags);
    ASSERT_EQ(worker.Join(false), Sort_Worker::Outcome::Done);
    const std::vector<std::string> before = Texts(by_worker);
    Sort_Order order = worker.Take_Order();
    EXPECT_EQ(Texts(by_worker), before) << "the worker only reads the list";
    worker.Apply(by_worker, order);
    for (int c = 15; c >= 0; --c)
      if (flags[c]) Sort_By_Key(by_columns, c);
    EXPECT_EQ(Texts(by_worker), Texts(by_columns)) << "round " << round;
    EXPECT_EQ(order.Rows, Presented_Slots(by_worker)) << "the rows for the table, in list order";
  }
}

// The cancel flag is looked at inside a long sort, not only between columns.
TEST(Sort_Worker, A_Raised_Cancel_Flag_Stops_A_Long_Sort) {
  Call_List list;
  for (int i = 0; i < 100000; ++i) Call_List_Add(list, std::to_string(i * 7919 % 100000));
  std::vector<const Record_Slot*> rows = Presented_Slots(list);
  std::atomic<bool> cancel{true};
  EXPECT_FALSE(Order_By_Key(rows, 1, &cancel));
  cancel = false;
  EXPECT_TRUE(Order_By_Key(rows, 1, &cancel));
}

// Holds the worker at a stage until released or cancelled.
struct Gate {
  std::atomic<bool> Release{false};
  std::atomic<bool> Reached{false};
  void Install(Sort_Worker& worker, Sort_Worker::Stage at) {
    worker.Hook = [this, at](Sort_Worker::Stage stage, const std::atomic<bool>& cancel) {
      if (stage != at) return;
      Reached = true;
      while (!Release && !cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
  }
};

TEST_F(Sort_Job_Test, Stop_Cancels_And_Leaves_Table_And_Store_As_They_Were) {
  Load(W("02 a\r\n01 b\r\n03 c\r\n"));
  const std::vector<std::string> read = {W("02 a"), W("01 b"), W("03 c")};
  Gate gate;
  gate.Install(core.Sort_Job_Worker(), Sort_Worker::Stage::Started);
  view.Groups = {};
  view.Groups[1] = true;
  core.Job_Start(jsSort, {});
  view.Clear_Records();
  for (int i = 0; i < 5; ++i) core.Job_Tick();  // the worker is held: the ticks show nothing new
  EXPECT_EQ(core.Job_State(), jsSort);
  EXPECT_TRUE(view.Progress_Calls.empty());
  core.Job_Finish();  // "Остановить"
  EXPECT_EQ(core.Job_State(), jsIdle);
  EXPECT_FALSE(view.Running());
  EXPECT_EQ(view.Fill_Count(), 0) << "the table stays as it was";
  EXPECT_EQ(Texts(core.List()), read);
  EXPECT_TRUE(view.Messages.empty());
  // The next sort job runs to its end.
  core.Sort_Job_Worker().Hook = nullptr;
  EXPECT_EQ(Sort({1}), 17);
  EXPECT_EQ(view.Table_Rows(), (std::vector<std::string>{W("01 b"), W("02 a"), W("03 c")}));
}

TEST_F(Sort_Job_Test, Ending_The_Program_During_A_Sort_Job_Joins_Its_Worker) {
  Load("2\r\n1\r\n");
  auto other = std::make_unique<Tariff_Core>(view);
  other->Set_Tariff_Dir(dir.Prefix());
  view.Start = view.End = Encode_Date(2024, 2, 1);
  other->Job_Start(jsUpdate, view.Period());
  while (other->Job_State() != jsIdle) other->Job_Tick();
  // The worker is held until it is cancelled; then it notes that it has seen the cancel
  // and, a moment later, that it has ended.
  std::atomic<bool> reached{false}, cancelled{false}, ended{false};
  other->Sort_Job_Worker().Hook = [&](Sort_Worker::Stage stage, const std::atomic<bool>& cancel) {
    if (stage != Sort_Worker::Stage::Started) return;
    reached = true;
    while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cancelled = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ended = true;
  };
  view.Groups[1] = true;
  other->Job_Start(jsSort, {});
  other->Job_Tick();
  while (!reached) std::this_thread::yield();
  EXPECT_FALSE(cancelled);
  other.reset();
  EXPECT_TRUE(cancelled) << "the core's end cancels the worker";
  EXPECT_TRUE(ended) << "and waits for it: a worker left running would read freed records";
}

// A failed memory request for the job's vectors (the rows, a column's keys, the list's
// new order):
// the memory message, the job ends, the table and the store as they were.
TEST_F(Sort_Job_Test, Memory_Failure_In_The_Sort_Ends_The_Job_With_Nothing_Lost) {
  Load(W("02 a\r\n01 b\r\n03 c\r\n"));
  const std::vector<std::string> read = {W("02 a"), W("01 b"), W("03 c")};
  for (long fail_after : {0L, 1L, 2L, 3L}) {
    view.Clear_Records();
    core.Sort_Job_Worker().Fail_Allocations_After(fail_after);
    view.Groups = {};
    view.Groups[1] = view.Groups[2] = true;
    core.Job_Start(jsSort, {});
    for (int i = 0; i < 100 && core.Job_State() != jsIdle; ++i) {
      core.Job_Wait();
      core.Job_Tick();
    }
    ASSERT_EQ(core.Job_State(), jsIdle) << fail_after;
    EXPECT_FALSE(view.Running()) << fail_after;
    EXPECT_EQ(view.Messages, std::vector<std::string>{Memory_Message()}) << fail_after;
    EXPECT_TRUE(core.Ran_Short_Of_Memory()) << fail_after;
    EXPECT_EQ(view.Fill_Count(), 0) << fail_after;
    EXPECT_EQ(Texts(core.List()), read) << fail_after;
  }
  core.Sort_Job_Worker().Fail_Allocations_After(-1);
  view.Messages.clear();
  EXPECT_EQ(Sort({1}), 17);
  EXPECT_TRUE(view.Messages.empty());
  EXPECT_FALSE(core.Ran_Short_Of_Memory());
  EXPECT_EQ(view.Table_Rows(), (std::vector<std::string>{W("01 b"), W("02 a"), W("03 c")}));
}

}  // namespace
}  // namespace sort_job_test
