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

#include "call_table_model.h"
#include "data/date_time.h"
#include "data/record_store.h"
#include "report_text.h"
#include "sample_days.h"

#ifdef BENCH_REPORT_WINDOW
#include <QApplication>
#include <QPlainTextEdit>
#include "unit_print.h"
#endif

namespace {

// A store of generated records over a run of days and the table that shows them.
struct Sample_Table {
  Call_List List;
  Call_Table_Model Model;
  explicit Sample_Table(long rows) {
    Sample_Rng rng(42);
    const int calls_per_day = 20000;
    for (long i = 0; i < rows; ++i) {
      const int day = 1 + int(i / calls_per_day) % 28;
      const int second = int((i % calls_per_day) * 86400L / calls_per_day);
      Call_List_Add(List, Sample_Record(rng, 2024, 2, day, second));
    }
    Model.Table_Setup();
    Model.Table_Fill(List);
  }
};

const Sample_Table& Table_Of(long rows) {
  static std::map<long, std::unique_ptr<Sample_Table>> tables;
  auto& t = tables[rows];
  if (!t) t = std::make_unique<Sample_Table>(rows);
  return *t;
}

Report_Snapshot Snapshot_Of(const Table_Cells& table) {
  Report_Snapshot s;
  s.Built_At = Civil_Date_Time{2024, 3, 1, 9, 15, 0, 0};
  s.Long_Time = "9:15:00";
  s.Period_Start = Encode_Date(2024, 2, 1);
  s.Period_End = Encode_Date(2024, 2, 28);
  Stat_Counters stats;
  stats.Inner_Count = 123456;
  stats.Inner_Time = 9876543;
  s.Captions = Stat_Texts(stats);
  s.Table = &table;
  return s;
}

void BM_Report_Lines(benchmark::State& state) {
  const Sample_Table& table = Table_Of(state.range(0));
  const Report_Snapshot s = Snapshot_Of(table.Model);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    Report_Build_Lines(s, [&](std::string_view line) { bytes += line.size() + 1; });
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["rows/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_Report_Lines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

#ifdef BENCH_REPORT_WINDOW
void BM_Report_Window(benchmark::State& state) {
  const Sample_Table& table = Table_Of(state.range(0));
  const Report_Snapshot s = Snapshot_Of(table.Model);
  TForm_Print form;
  // The window shown once beforehand, as in the program, where the fonts and the
  // style are loaded long before the first report.
  Report_Build(Snapshot_Of(Table_Of(1).Model), form);
  for (auto _ : state) {
    Report_Build(s, form);
    benchmark::DoNotOptimize(form.RE_Print->Line_Count());
  }
  state.counters["rows/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["lines"] = double(form.RE_Print->Line_Count());
}
BENCHMARK(BM_Report_Window)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// For comparison, the plain text control the window had before its own view: the
// report's text handed to a fresh control.
void BM_Report_Set_Plain_Text(benchmark::State& state) {
  const Sample_Table& table = Table_Of(state.range(0));
  TForm_Print form;
  Report_Build(Snapshot_Of(table.Model), form);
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
