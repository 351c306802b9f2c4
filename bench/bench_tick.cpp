// One tick of a job on generated day files of 50,000 calls in the page cache. A job
// advances one tick per 20 ms timer event and the window answers "Остановить" only
// between ticks, so the longest tick is the window's response time while a job runs.
//   - update tick: one Day_Load (store and count every line) plus Stat_Show and the
//     progress bar;
//   - filter tick: the same with a module pattern;
//   - finishing tick: Job_Finish with Table_Fill into the table model (100,000 rows);
//   - sort ticks: the longest of the seventeen ticks of a sort job by module and type
//     over 100,000 records (the order is computed by the job's worker between ticks).
// bench_year drives whole jobs over a long period.
//   bench_tick [--calls=N] [benchmark options]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench_view.h"
#include "data/date_time.h"
#include "processing/tariff_core.h"
#include "sample_days.h"

namespace {

long Calls_Per_Day = 50000;
const double Day1 = Encode_Date(2024, 3, 1);
const double Day2 = Encode_Date(2024, 3, 2);
std::string Tariff_Dir;

void Make_Days() {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tariff-bench-tick-" + std::to_string(Calls_Per_Day) + "-" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(dir);
  Tariff_Dir = dir.string() + "/";
  Sample_Options options;
  options.Calls_Per_Day = Calls_Per_Day;
  options.Seed = 42;
  Write_Sample_Days(Tariff_Dir, Day1, Day2, options);
}

void Remove_Days() {
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(Tariff_Dir).parent_path(), ec);
}

// One tick that reads one day: the job is started outside the measured time.
void Day_Tick(benchmark::State& state, bool filtering) {
  Bench_View view;
  view.Start = view.End = Day1;
  Tariff_Core core(view);
  core.Set_Tariff_Dir(Tariff_Dir);
  if (filtering) {
    view.Filter.CB_F_Module = true;
    view.Filter.ME_F_Module = "0.";
  }
  for (auto _ : state) {
    state.PauseTiming();
    if (core.Job_State() != jsIdle) core.Job_Finish();
    core.Job_Start(filtering ? jsFilter : jsUpdate, Job_Period::Of(view.Start, view.End));
    state.ResumeTiming();
    core.Job_Tick();
  }
  state.counters["records"] = static_cast<double>(core.List().Count);
  state.counters["lines"] = static_cast<double>(core.Stats().Lines_Read);
}

void BM_Update_Tick(benchmark::State& state) { Day_Tick(state, false); }
BENCHMARK(BM_Update_Tick)->Unit(benchmark::kMillisecond);

void BM_Filter_Tick(benchmark::State& state) { Day_Tick(state, true); }
BENCHMARK(BM_Filter_Tick)->Unit(benchmark::kMillisecond);

// The finishing tick of a two-day update: Table_Fill of every record.
void BM_Finish_Tick(benchmark::State& state) {
  Bench_View view;
  view.Start = Day1;
  view.End = Day2;
  Tariff_Core core(view);
  core.Set_Tariff_Dir(Tariff_Dir);
  for (auto _ : state) {
    state.PauseTiming();
    core.Job_Start(jsUpdate, Job_Period::Of(view.Start, view.End));
    core.Job_Tick();
    core.Job_Tick();
    state.ResumeTiming();
    core.Job_Tick();  // past the end: Job_Finish
  }
  state.counters["rows"] = static_cast<double>(view.Model.rowCount());
}
BENCHMARK(BM_Finish_Tick)->Unit(benchmark::kMillisecond);

// The longest tick of a sort job by module and type over two days of records.
void BM_Sort_Longest_Tick(benchmark::State& state) {
  Bench_View view;
  view.Start = Day1;
  view.End = Day2;
  view.Groups[1] = view.Groups[2] = true;
  Tariff_Core core(view);
  core.Set_Tariff_Dir(Tariff_Dir);
  core.Job_Start(jsUpdate, Job_Period::Of(view.Start, view.End));
  while (core.Job_State() != jsIdle) core.Job_Tick();
  for (auto _ : state) {
    core.Job_Start(jsSort, {});
    double longest = 0;
    int ticks = 0;
    while (core.Job_State() != jsIdle) {
      core.Job_Wait();  // the worker sorts between the ticks
      const auto t0 = std::chrono::steady_clock::now();
      core.Job_Tick();
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      longest = std::max(longest, s);
      ++ticks;
    }
    state.SetIterationTime(longest);
    state.counters["ticks"] = ticks;
  }
  state.counters["records"] = static_cast<double>(core.List().Count);
}
BENCHMARK(BM_Sort_Longest_Tick)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--calls=", 8) == 0) {
      Calls_Per_Day = std::max(1L, std::atol(argv[i] + 8));
      std::copy(argv + i + 1, argv + argc, argv + i);
      --argc;
      --i;
    }
  }
  Make_Days();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Remove_Days();
  return 0;
}
