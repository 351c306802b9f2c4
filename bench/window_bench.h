#pragma once
// The main window over a month of a busy exchange, for the benchmarks that time what a
// window computes beside the update job that reads the records: the generated days
// (Calls_Per_Day calls on each of Days days from First_Day, in the page cache) and
// config.ini in a folder of their own (Work, the working directory while they run), the
// window's controls by their design names, the update job tick after tick, and main()
// with the options --calls=N and --days=N.
//
// BM_Update_Job is registered here, before the including benchmark's own, so that it
// runs first and leaves its mean and fastest times for their ratios.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "cli_bench.h"
#include "data/date_time.h"
#include "sample_days.h"
#include "windows/main/unit_main.h"
#include "windows/shared/date_picker.h"
#include "windows/shared/speed_button.h"

inline long Calls_Per_Day = 40000;
inline int Days = 30;
inline const double First_Day = Encode_Date(2024, 3, 1);
inline std::filesystem::path Work;
inline std::unique_ptr<TForm_Main> Form;
inline double Update_Seconds = 0;  // mean of the update job's iterations
inline double Update_Fastest = 0;  // the fastest of them

// The main window's control of this name; the benchmark ends if there is none.
template <class T>
T* Control(const char* name) {
  T* control = Form->findChild<T*>(QString::fromLatin1(name));
  if (!control) {
    std::fprintf(stderr, "the main window has no %s\n", name);
    std::exit(1);
  }
  return control;
}

// An update job over the whole month, ticked until it ends.
inline void Run_Update() {
  Control<Date_Picker>("DTP_Start")->Set_Value(First_Day);
  Control<Date_Picker>("DTP_End")->Set_Value(First_Day + Days - 1);
  Control<Speed_Button>("SB_Update")->click();
  while (Form->Core().Job_State() != jsIdle) Form->Timer_Do_Timer();
}

inline void BM_Update_Job(benchmark::State& state) {
  double total = 0, fastest = 1e300;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Run_Update();
    const double s = Seconds_Since(t0);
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

// Runs the benchmarks in a new folder tariff-bench-NAME-* of the temporary directory,
// which holds days/ and a config.ini naming it; `prepare` may write further files
// there and returns further lines of config.ini (each ended by CR LF).
inline int Window_Bench_Main(int argc, char** argv, const char* name,
                             const std::function<std::string()>& prepare = {}) {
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

  Work = std::filesystem::temp_directory_path() /
         ("tariff-bench-" + std::string(name) + "-" +
          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(Work / "days");
  const std::string dir = (Work / "days").string() + "/";
  Sample_Options options;
  options.Calls_Per_Day = Calls_Per_Day;
  options.Seed = 42;
  Write_Sample_Days(dir, First_Day, First_Day + Days - 1, options);
  const std::string more = prepare ? prepare() : std::string();
  std::ofstream((Work / "config.ini").string(), std::ios::binary) << "tariffdir=" << dir << "\r\n" << more;
  QDir::setCurrent(QString::fromStdString(Work.string()));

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
