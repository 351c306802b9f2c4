// The readers of the record store: the core stops and waits for every one of them
// before the records go (the sanitizer build sees a read of freed records), tells them
// before the table is reset, in any number, and answers which records a reader takes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/day_files.h"
#include "common/fake_view.h"
#include "data/tariff_plan.h"
#include "processing/charges_job.h"
#include "processing/tariff_core.h"
#include "sample_days.h"

using namespace test_files;

namespace store_readers_test {
namespace {

// A reader that notes when it is told and does what it is given then.
struct Noting_Reader : Store_Reader {
  Fake_View* View = nullptr;
  std::vector<size_t> Told_At;  // the view's table events so far, at each notice
  std::function<void()> On_Freeing;
  void Store_Freeing() override {
    Told_At.push_back(View->Table_Events.size());
    if (On_Freeing) On_Freeing();
  }
};

// The window's way: the owner of a charges worker is a reader and stops it.
struct Charges_Reader : Store_Reader {
  Charges_Worker Worker;
  void Store_Freeing() override { Worker.Stop(); }
};

std::shared_ptr<const Tariff_Plan> Plan() {
  Plan_Read read = Parse_Tariff_Plan("Префикс;Направление;Цена;Шаг;Бесплатно;Соединение\n;Город;0,50;60;5;0\n");
  EXPECT_TRUE(read.Errors.empty());
  return std::make_shared<const Tariff_Plan>(std::move(*read.Plan));
}

struct Store_Readers_Test : ::testing::Test {
  Temp_Dir dir;
  Fake_View view;
  Tariff_Core core{view};
  void SetUp() override { core.Set_Tariff_Dir(dir.Prefix()); }

  // An update job over two sample days, run to its end.
  void Load() {
    Sample_Options options;
    options.Calls_Per_Day = 2000;
    Write_Day(dir, 2024, 3, 1, Sample_Day(2024, 3, 1, options));
    Write_Day(dir, 2024, 3, 2, Sample_Day(2024, 3, 2, options));
    core.Job_Start(jsUpdate, Job_Period::Of(Encode_Date(2024, 3, 1), Encode_Date(2024, 3, 2)));
    while (core.Job_State() != jsIdle) core.Job_Tick();
    ASSERT_GT(core.List().Count, 0);
  }
};

// Each reader of the records is stopped in Store_Free while it reads them: after it no
// thread reads the freed records.
TEST_F(Store_Readers_Test, Store_Free_Stops_Each_Reader_While_It_Reads) {
  Load();
  // The sort job's worker, held at the start of its work until it is cancelled.
  std::atomic<bool> sort_reached{false}, sort_cancelled{false};
  core.Sort_Job_Worker().Hook = [&](Sort_Worker::Stage stage, const std::atomic<bool>& cancel) {
    if (stage != Sort_Worker::Stage::Started) return;
    sort_reached = true;
    while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sort_cancelled = true;
  };
  view.Groups[1] = true;
  core.Job_Start(jsSort, {});
  while (!sort_reached) std::this_thread::yield();
  core.Store_Free();
  EXPECT_TRUE(sort_cancelled);
  core.Job_Finish();
  EXPECT_EQ(core.List().Count, 0);

  // The charges worker, held after its first batch until it is cancelled.
  Load();
  Charges_Reader charges;
  core.Add_Reader(charges);
  std::atomic<bool> charges_reached{false}, charges_cancelled{false};
  charges.Worker.Batch_Hook = [&](const std::atomic<bool>& cancel) {
    charges_reached = true;
    while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    charges_cancelled = true;
  };
  charges.Worker.Start(core.Stored_Now(), Plan(), nullptr);
  while (!charges_reached) std::this_thread::yield();
  ASSERT_EQ(charges.Worker.Result(), Charges_Worker::Outcome::Running);
  core.Store_Free();
  EXPECT_TRUE(charges_cancelled);
  EXPECT_EQ(charges.Worker.Result(), Charges_Worker::Outcome::Cancelled);
  core.Remove_Reader(charges);
}

// Any number of readers are told once each, in the order they were added, before the
// table lets go of the records; a reader removed meanwhile is not told.
TEST_F(Store_Readers_Test, Readers_Are_Told_Before_The_Table_Is_Reset) {
  Load();
  Noting_Reader first, second, third;
  for (Noting_Reader* reader : {&first, &second, &third}) {
    reader->View = &view;
    core.Add_Reader(*reader);
  }
  core.Add_Reader(first);  // added once
  std::vector<const Noting_Reader*> order;
  first.On_Freeing = [&] {
    order.push_back(&first);
    core.Remove_Reader(third);
  };
  second.On_Freeing = [&] { order.push_back(&second); };
  view.Clear_Records();
  core.Store_Free();
  EXPECT_EQ(order, (std::vector<const Noting_Reader*>{&first, &second}));
  EXPECT_EQ(first.Told_At, std::vector<size_t>{0}) << "before the table's reset";
  EXPECT_EQ(second.Told_At, std::vector<size_t>{0});
  EXPECT_TRUE(third.Told_At.empty());
  ASSERT_EQ(view.Table_Events.size(), 1U);
  EXPECT_FALSE(view.Table_Events[0].Fill);

  // An update job frees the store at its start: the readers are told then.
  core.Remove_Reader(first);
  core.Job_Start(jsUpdate, Job_Period::Of(Encode_Date(2024, 3, 1), Encode_Date(2024, 3, 1)));
  EXPECT_EQ(second.Told_At.size(), 2U);
  EXPECT_EQ(first.Told_At.size(), 1U);
  core.Job_Finish();
  core.Remove_Reader(second);
}

// The records now: those read so far while an update job runs, those of the filled
// table afterwards, none once the store is freed.
TEST_F(Store_Readers_Test, Records_Now_Follow_The_Job_And_The_Table) {
  EXPECT_TRUE(core.Read_So_Far().empty());
  EXPECT_TRUE(core.Stored_Now().empty());
  Write_Day(dir, 2024, 3, 1, "1\r\n2\r\n");
  Write_Day(dir, 2024, 3, 2, "3\r\n");
  core.Job_Start(jsUpdate, Job_Period::Of(Encode_Date(2024, 3, 1), Encode_Date(2024, 3, 2)));
  EXPECT_TRUE(core.Reads_Days());
  EXPECT_TRUE(core.Read_So_Far().empty());
  core.Job_Tick();  // the first day
  EXPECT_EQ(core.Read_So_Far().size(), 2U);
  EXPECT_EQ(core.Stored_Now().size(), 1U) << "one chunk of bytes";
  EXPECT_FALSE(core.Table_Holds_Records());
  while (core.Job_State() != jsIdle) core.Job_Tick();
  EXPECT_FALSE(core.Reads_Days());
  EXPECT_TRUE(core.Table_Holds_Records());
  EXPECT_EQ(core.Read_So_Far().size(), 3U);
  core.Store_Free();
  EXPECT_FALSE(core.Table_Holds_Records());
  EXPECT_TRUE(core.Read_So_Far().empty());
  EXPECT_TRUE(core.Stored_Now().empty());
}

// A job's period is a value made whole once: a reversed one reads the start day alone
// and keeps the end given.
TEST(Job_Period_Value, Reversed_End_Reads_The_Start_Day_Alone) {
  struct Case {
    double Start, End, First, Last;
    bool Reversed;
  } cases[] = {{10, 12, 10, 12, false}, {10, 10, 10, 10, false}, {12, 10, 12, 12, true}};
  for (const Case& c : cases) {
    const Job_Period p = Job_Period::Of(c.Start, c.End);
    EXPECT_EQ(p.First, c.First);
    EXPECT_EQ(p.Last, c.Last);
    EXPECT_EQ(p.Reversed_End, c.Reversed ? std::optional<double>(c.End) : std::nullopt);
  }
}

}  // namespace
}  // namespace store_readers_test
