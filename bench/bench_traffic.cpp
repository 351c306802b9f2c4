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
#include "processing/traffic.h"
#include "sample_days.h"
#include "ui/forms/date_picker.h"
#include "ui/forms/speed_button.h"
#include "ui/forms/traffic_window.h"
#include "ui/forms/unit_main.h"
#include "ui/qt/call_table_model.h"

namespace {

long Calls_Per_Day = 40000;
int Days = 30;
const double First_Day = Encode_Date(2024, 3, 1);
std::filesystem::path Work;
std::unique_ptr<TForm_Main> Form;
double Update_Seconds = 0;  // mean of the update job's iterations
double Update_Fastest = 0;  // the fastest of them

void Make_Days() {
  Work = std::filesystem::temp_directory_path() /
         ("tariff-bench-traffic-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(Work / "days");
  const std::string dir = (Work / "days").string() + "/";
  Sample_Options options;
  options.Calls_Per_Day = Calls_Per_Day;
  options.Seed = 42;
  Write_Sample_Days(dir, First_Day, First_Day + Days - 1, options);
  std::ofstream((Work / "config.ini").string(), std::ios::binary) << "tariffdir=" << dir << "\r\n";
  QDir::setCurrent(QString::fromStdString(Work.string()));
}

// The main window's control of this name (the names of the window's design).
template <class T>
T* Control(const char* name) {
  T* control = Form->findChild<T*>(QString::fromLatin1(name));
  if (!control) {
    std::fprintf(stderr, "the main window has no %s\n", name);
    std::exit(1);
  }
  return control;
}

void Run_Update() {
  Control<Date_Picker>("DTP_Start")->Set_Value(First_Day);
  Control<Date_Picker>("DTP_End")->Set_Value(First_Day + Days - 1);
  Control<Speed_Button>("SB_Update")->click();
  while (Form->Core().Job_State() != jsIdle) Form->Timer_Do_Timer();
}

void BM_Update_Job(benchmark::State& state) {
  double total = 0, fastest = 1e300;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Run_Update();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    total += s;
    fastest = std::min(fastest, s);
  }
  Update_Seconds = total / static_cast<double>(state.iterations());
  Update_Fastest = fastest;
  state.counters["fastest_ms"] = fastest * 1e3;
  state.counters["records"] = static_cast<double>(Form->Core().List().Count);
}
BENCHMARK(BM_Update_Job)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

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

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const bool calls = std::strncmp(argv[i], "--calls=", 8) == 0;
    const bool days = std::strncmp(argv[i], "--days=", 7) == 0;
    if (calls || days) {
      if (calls) Calls_Per_Day = std::max(1L, std::atol(argv[i] + 8));
      if (days) Days = std::max(1, std::atoi(argv[i] + 7));
      std::copy(argv + i + 1, argv + argc, argv + i);
      --argc;
      --i;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Make_Days();
  Form = std::make_unique<TForm_Main>();
  Form->Set_Quit_On_Close(false);
  Form->show();
  QApplication::processEvents();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  Form.reset();
  std::error_code ec;
  std::filesystem::remove_all(Work, ec);
  return 0;
}
