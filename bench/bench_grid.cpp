// The call table's find and copy at a million generated rows:
//   Find_Row    a text no row holds (the whole table searched), in read order and in a
//               shuffled order (a sorted table's rows lie all over the store); goal:
//               well under 0.2 s
//   Cells_Text  every row whole as tab-separated text (Ctrl+A, Ctrl+C), with the
//               text's size
//   bench_grid [benchmark options]
#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "data/cp1251.h"
#include "edge/call_table_model.h"
#include "sample_table.h"

namespace {

constexpr long Million = 1'000'000;
constexpr int Calls_Per_Day = 20000;

// The million rows in a shuffled order.
const Call_Table_Model& Shuffled_Model() {
  static Call_Table_Model* model = [] {
    const Sample_Table& table = Table_Of(Million, Calls_Per_Day);
    std::vector<const Record_Slot*> rows = table.Model.Snapshot();
    std::shuffle(rows.begin(), rows.end(), std::mt19937_64(7));
    auto* m = new Call_Table_Model;
    m->Table_Setup();
    m->Table_Fill_Rows(std::move(rows), &table.List);
    return m;
  }();
  return *model;
}

// Needles that no generated record holds: Cyrillic letters, a date that starts with a
// frequent digit, a line number with a blank.
const char* const Needles[] = {"ЮЖЭ", "31.12.1999", "ак 999x"};

void Find(benchmark::State& state, const Call_Table_Model& model) {
  const std::string needle = Utf8_To_1251(Needles[state.range(0)]);
  state.SetLabel(Needles[state.range(0)]);
  for (auto _ : state) {
    const int row = model.Find_Row(needle, 1, true);
    if (row != 0) state.SkipWithError("a row holds the needle");
    benchmark::DoNotOptimize(row);
  }
  state.counters["rows/s"] = benchmark::Counter(double(Million), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Find_Row(benchmark::State& state) { Find(state, Table_Of(Million, Calls_Per_Day).Model); }
BENCHMARK(BM_Find_Row)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Find_Row_Shuffled(benchmark::State& state) { Find(state, Shuffled_Model()); }
BENCHMARK(BM_Find_Row_Shuffled)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Cells_Text_All_Rows(benchmark::State& state) {
  const Call_Table_Model& model = Table_Of(Million, Calls_Per_Day).Model;
  const std::vector<Call_Table_Model::Row_Run> runs{{1, static_cast<int>(Million), 0xFFFF}};
  qsizetype length = 0;
  for (auto _ : state) {
    const QString text = model.Cells_Text(runs);
    length = text.size();
    benchmark::DoNotOptimize(text.constData());
  }
  state.counters["text_MB"] = double(length) * 2 / 1e6;
  state.counters["rows/s"] = benchmark::Counter(double(Million), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Cells_Text_All_Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
