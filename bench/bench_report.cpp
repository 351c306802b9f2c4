// Building the report of a call table of 100,000 and 1,000,000 generated records:
// the report lines alone into a sink that only counts them, and, with the window,
// the whole Report_Build (lines kept by the report window's view), and for comparison
// the same text handed to a plain text control. The window runs offscreen unless a platform is set.
//   bench_report [benchmark options]
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "data/date_time.h"
#include "data/record_store.h"
#include "edge/call_table_model.h"
#include "output/text/report_text.h"
#include "sample_table.h"

#ifdef BENCH_REPORT_WINDOW
#include <QApplication>
#include <QPlainTextEdit>
#include "windows/report/unit_print.h"
#endif

namespace {

// Records a day in the sample tables.
constexpr int Calls_Per_Day = 20000;

void BM_Report_Lines(benchmark::State& state) {
  const Sample_Table& table = Table_Of(state.range(0), Calls_Per_Day);
  const Report_Snapshot s = Sample_Snapshot();
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    Call_Table_Rows rows = table.Rows();
    Report_Build_Lines(s, rows, [&](std::string_view line) { bytes += line.size() + 1; });
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["rows/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_Report_Lines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

#ifdef BENCH_REPORT_WINDOW
void BM_Report_Window(benchmark::State& state) {
  const Sample_Table& table = Table_Of(state.range(0), Calls_Per_Day);
  const Report_Snapshot s = Sample_Snapshot();
  TForm_Print form;
  // The window shown once beforehand, as in the program, where the fonts and the
  // style are loaded long before the first report.
  Call_Table_Rows first = Table_Of(1, Calls_Per_Day).Rows();
  Report_Build(s, first, form);
  for (auto _ : state) {
    Call_Table_Rows rows = table.Rows();
    Report_Build(s, rows, form);
    benchmark::DoNotOptimize(form.RE_Print->Line_Count());
  }
  state.counters["rows/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["lines"] = double(form.RE_Print->Line_Count());
}
BENCHMARK(BM_Report_Window)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// For comparison, the plain text control the window had before its own view: the
// report's text handed to a fresh control.
void BM_Report_Set_Plain_Text(benchmark::State& state) {
  const Sample_Table& table = Table_Of(state.range(0), Calls_Per_Day);
  TForm_Print form;
  Call_Table_Rows rows = table.Rows();
  Report_Build(Sample_Snapshot(), rows, form);
  const QString text = form.RE_Print->toPlainText();
  for (auto _ : state) {
    state.PauseTiming();
    auto edit = std::make_unique<QPlainTextEdit>();
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setFont(form.RE_Print->font());
    state.ResumeTiming();
    edit->setPlainText(text);
    benchmark::DoNotOptimize(edit->document()->blockCount());
    state.PauseTiming();
    edit.reset();
    state.ResumeTiming();
  }
  state.counters["rows/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Report_Set_Plain_Text)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef BENCH_REPORT_WINDOW
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
