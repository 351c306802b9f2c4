// The grouping sort and the call table at a million records.
//   Sort_By_Key     one column of 1,000,000 records (goal: under a second)
//   Table_Fill      1,000,000 records (goal: well under 100 ms)
//   Row_Split       per row, and the model's ways of handing out one row's cells
// The records are realistic 122-character calls of one busy day in random order.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/sort_by_key.h"
#include "data/record_store.h"
#include "edge/call_table_model.h"
#include "output/text/call_table.h"
#include "processing/sort_job.h"

#ifdef TARIFF_HAVE_SAMPLE
#include "sample_days.h"
#else
#include "data/cp1251.h"
#endif

namespace {

constexpr int Million = 1'000'000;

#ifdef TARIFF_HAVE_SAMPLE
std::string Next_Record(Sample_Rng& rng) {
  return Sample_Record(rng, 2026, 12, 15, static_cast<int>(rng.Below(86400)));
}
#else
// A small stand-in for the sample generator: fields at their positions, varied values.
struct Sample_Rng {
  uint64_t State;
  uint64_t Next() {
    uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint64_t Below(uint64_t n) { return Next() % n; }
};
std::string Next_Record(Sample_Rng& rng) {
  static const std::string types[] = {Utf8_To_1251("вн"), Utf8_To_1251("вх"), Utf8_To_1251("ис"), Utf8_To_1251("тр")};
  static const std::string ak = Utf8_To_1251("АК"), vk = Utf8_To_1251("ВК"), ik = Utf8_To_1251("ИК");
  const int dial = static_cast<int>(rng.Below(86400)), wait = static_cast<int>(rng.Below(30));
  const int talk = dial + wait, dur = static_cast<int>(rng.Below(900));
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "%02d %s %c %c 15.12.2026 %02d:%02d:%02d 00:00:00:%02d 15.12.2026 %02d:%02d:%02d "
                "00:%02d:%02d:%02d %s%03d %07d %d %s%03d %-26llu",
                static_cast<int>(rng.Below(16)), types[rng.Below(4)].c_str(), rng.Below(2) ? '+' : '-',
                static_cast<char>('0' + rng.Below(4)), dial / 3600, dial / 60 % 60, dial % 60, wait, talk / 3600 % 24,
                talk / 60 % 60, talk % 60, dur / 3600, dur / 60 % 60, dur % 60, (rng.Below(2) ? ak : vk).c_str(),
                static_cast<int>(rng.Below(1000)), static_cast<int>(rng.Below(10'000'000)),
                static_cast<int>(rng.Below(10)), ik.c_str(), static_cast<int>(rng.Below(1000)),
                static_cast<unsigned long long>(84950000000ull + rng.Below(10'000'000)));
  return buf;
}
#endif

// One store of a million records, built once for every benchmark of the run.
Call_List& Million_Records() {
  static Call_List* list = [] {
    auto* l = new Call_List;
    Sample_Rng rng(20261215);
    for (int i = 0; i < Million; ++i) Call_List_Add(*l, Next_Record(rng));
    return l;
  }();
  return *list;
}

// A model filled from the million records, in read order.
Call_Table_Model& Million_Model() {
  static Call_Table_Model* model = [] {
    auto* m = new Call_Table_Model;
    m->Table_Setup();
    Call_List& list = Million_Records();
    Sort_By_Key(list, 0);
    m->Table_Fill(list);
    return m;
  }();
  return *model;
}

void BM_Sort_By_Key(benchmark::State& state) {
  Call_List& list = Million_Records();
  const int column = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Sort_By_Key(list, 0);  // start from the read order every time
    state.ResumeTiming();
    Sort_By_Key(list, column);
  }
  state.SetItemsProcessed(state.iterations() * list.Count);
  Sort_By_Key(list, 0);
}
// Grouping columns: 1 module (2 bytes), 2 type (2 bytes), 8 talk date (10 bytes),
// 9 talk time (8 bytes), 14 called line (5 bytes).
BENCHMARK(BM_Sort_By_Key)
    ->ArgName("column")
    ->Arg(1)
    ->Arg(2)
    ->Arg(8)
    ->Arg(9)
    ->Arg(14)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Sorting an order that is already sorted by the same column (a second sort job).
void BM_Sort_By_Key_Sorted(benchmark::State& state) {
  Call_List& list = Million_Records();
  const int column = static_cast<int>(state.range(0));
  Sort_By_Key(list, column);
  for (auto _ : state) Sort_By_Key(list, column);
  state.SetItemsProcessed(state.iterations() * list.Count);
  Sort_By_Key(list, 0);
}
BENCHMARK(BM_Sort_By_Key_Sorted)->ArgName("column")->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(5);

// Table_Fill after Table_Reset (an update or filter job): the row count changes.
void BM_Table_Fill(benchmark::State& state) {
  Call_List& list = Million_Records();
  Call_Table_Model model;
  model.Table_Setup();
  for (auto _ : state) {
    state.PauseTiming();
    model.Table_Reset();
    state.ResumeTiming();
    model.Table_Fill(list);
  }
  state.SetItemsProcessed(state.iterations() * list.Count);
  state.counters["model_bytes_per_row"] = static_cast<double>(model.Memory_Bytes()) / static_cast<double>(list.Count);
  state.counters["store_bytes_per_record"] = static_cast<double>(list.Memory_Bytes()) / static_cast<double>(list.Count);
}
BENCHMARK(BM_Table_Fill)->Unit(benchmark::kMillisecond)->Iterations(10);

// Table_Fill after a sort job: the same row count, rows rewritten in place.
void BM_Table_Fill_Same_Rows(benchmark::State& state) {
  Call_List& list = Million_Records();
  Call_Table_Model model;
  model.Table_Setup();
  model.Table_Fill(list);
  for (auto _ : state) model.Table_Fill(list);
  state.SetItemsProcessed(state.iterations() * list.Count);
}
BENCHMARK(BM_Table_Fill_Same_Rows)->Unit(benchmark::kMillisecond)->Iterations(10);

// Row_Split of one row text ("<number> <record>"), new cells each time.
void BM_Row_Split(benchmark::State& state) {
  const Call_Table_Model& model = Million_Model();
  char buffer[Call_Table_Model::Row_Text_Max];
  int row = 1;
  for (auto _ : state) {
    Row_Cells cells = Row_Split(model.Row_Text(row, buffer));
    benchmark::DoNotOptimize(cells);
    if (++row == Million + 1) row = 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Row_Split);

// Row_Split into cells that are reused from row to row (the model's one-row cache).
void BM_Row_Split_Into(benchmark::State& state) {
  const Call_Table_Model& model = Million_Model();
  char buffer[Call_Table_Model::Row_Text_Max];
  Row_Cells cells;
  int row = 1;
  for (auto _ : state) {
    Row_Split_Into(model.Row_Text(row, buffer), cells);
    benchmark::DoNotOptimize(cells);
    if (++row == Million + 1) row = 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Row_Split_Into);

// What a view asks for one visible row: sixteen DisplayRole texts (split once, decoded per cell).
void BM_Display_Row(benchmark::State& state) {
  const Call_Table_Model& model = Million_Model();
  int row = 0;
  for (auto _ : state) {
    for (int c = 0; c < Col_Count; ++c) benchmark::DoNotOptimize(model.data(model.index(row, c)));
    if (++row == Million) row = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Display_Row);

// What the report reads: every row's cells, in order, into one reused buffer, a
// million rows.
void BM_Report_All_Rows(benchmark::State& state) {
  const Call_Table_Model& model = Million_Model();
  Row_Buffer buffer;
  for (auto _ : state) {
    size_t bytes = 0;
    Call_Table_Rows rows(model);
    while (rows.Next(buffer)) bytes += buffer.Cells[15].size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * (model.Row_Count() - 1));
}
BENCHMARK(BM_Report_All_Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
