// The traffic load over a month of a busy exchange (30 generated days of 40,000 calls,
// in the page cache), beside the update job that reads them:
//   - BM_Update_Job: an update job of the main window, tick after tick (day loading,
//     statistics, progress, and the finishing Table_Fill), without the 20 ms waits of
//     the timer between ticks;
//   - BM_Traffic: what "Нагрузка..." computes (Traffic_Compute over the table's record
//     references); its counter ratio_to_update is its mean time divided by the update
//     job's, ratio_fastest the same for the fastest iterations of each;
//   - BM_Window_First_Open / BM_Window_Reopen: "Нагрузка..." from the menu until the
//     window has been painted (offscreen), the first time (the window is created) and
//     again.
//   bench_traffic [--calls=N] [--days=N] [benchmark options]
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "data/date_time.h"
#include "edge/call_table_model.h"
#include "processing/traffic.h"
#include "window_bench.h"
#include "windows/main/unit_main.h"
#include "windows/shared/date_picker.h"
#include "windows/traffic/traffic_window.h"

namespace {

void BM_Traffic(benchmark::State& state) {
  if (Form->Core().List().Count == 0) Run_Update();
  double total = 0, fastest = 1e300;
  Traffic_Result t;
  const double start = Control<Date_Picker>("DTP_Start")->Value();
  const double end = Control<Date_Picker>("DTP_End")->Value();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    t = *Traffic_Window::Traffic_Now(Form->Core(), Form->Table_Model(), start, end);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    total += s;
    fastest = std::min(fastest, s);
    benchmark::DoNotOptimize(t);
  }
  // On a shared machine the fastest runs are the least disturbed ones: both ratios.
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["fastest_ms"] = fastest * 1e3;
  if (Update_Seconds > 0) state.counters["ratio_to_update"] = mean / Update_Seconds;
  if (Update_Fastest > 0) state.counters["ratio_fastest"] = fastest / Update_Fastest;
  state.counters["records"] = static_cast<double>(t.Records);
  state.counters["busy_erlangs"] = t.Busy_Erlangs;
  state.counters["peak_calls"] = static_cast<double>(t.Peak_Calls);
  state.counters["lines_1pct"] = static_cast<double>(t.Lines_1);
}
BENCHMARK(BM_Traffic)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// "Нагрузка..." until the window is on the screen and painted.
double Open_Window() {
  QAction* traffic = Control<QAction>("N31");
  const auto t0 = std::chrono::steady_clock::now();
  traffic->trigger();
  Form->Form_Traffic()->repaint();
  QApplication::processEvents();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Window_First_Open(benchmark::State& state) {
  if (Form->Core().List().Count == 0) Run_Update();
  for (auto _ : state) {
    state.PauseTiming();
    delete Form->Form_Traffic();  // the next "Нагрузка..." creates it again
    state.ResumeTiming();
    state.SetIterationTime(Open_Window());
  }
}
BENCHMARK(BM_Window_First_Open)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Window_Reopen(benchmark::State& state) {
  if (Form->Core().List().Count == 0) Run_Update();
  Open_Window();
  for (auto _ : state) state.SetIterationTime(Open_Window());
}
BENCHMARK(BM_Window_Reopen)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return Window_Bench_Main(argc, argv, "traffic"); }
