// The report window's view at the scale of a month, over a call table of generated
// records (10,000 and 1,000,000 rows):
//   - Report_Lines: the report text alone, into a sink that only counts it;
//   - To_First_Screen: "&Отчет" as the window runs it (Report_Build into the view)
//     and the first screen drawn;
//   - Memory: what the window holds beyond the record store and the table, in bytes
//     a row, by the process's resident size and by the view's own count;
//   - Type_Char, Page_Down, Caret_To_End: one key and the screen drawn again;
//     these must not depend on the report's size;
//   - Save: the report written through Save_Text, against Write_File, the same
//     bytes written at once through QSaveFile (the time of writing the file).
// The window runs offscreen unless a platform is set. Medians:
//   bench_report_view --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "data/date_time.h"
#include "data/record_store.h"
#include "edge/call_table_model.h"
#include "output/text/report_text.h"
#include "resident.h"
#include "sample_table.h"
#include "windows/report/unit_print.h"

namespace {

// Records a day in the sample tables.
constexpr int Calls_Per_Day = 40000;

// One report window for the whole run, shown once beforehand as in the program.
TForm_Print& Form() {
  static TForm_Print* form = [] {
    auto* f = new TForm_Print;
    Call_Table_Rows rows = Table_Of(1, Calls_Per_Day).Rows();
    Report_Build(Sample_Snapshot(), rows, *f);
    f->RE_Print->viewport()->repaint();
    return f;
  }();
  return *form;
}

// The report of `rows` rows in the window, built once per size.
Report_View& View_With(long rows) {
  static long shown = -1;
  TForm_Print& form = Form();
  if (shown != rows) {
    Call_Table_Rows table_rows = Table_Of(rows, Calls_Per_Day).Rows();
    Report_Build(Sample_Snapshot(), table_rows, form);
    shown = rows;
  }
  form.RE_Print->setFocus();
  return *form.RE_Print;
}

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
}

void BM_Report_Lines(benchmark::State& state) {
  const Report_Snapshot s = Sample_Snapshot();
  const Sample_Table& table = Table_Of(state.range(0), Calls_Per_Day);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    Call_Table_Rows rows = table.Rows();
    Report_Build_Lines(s, rows, [&](std::string_view line) { bytes += line.size(); });
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["B/row"] = double(bytes) / double(state.range(0));
}

void BM_To_First_Screen(benchmark::State& state) {
  const Report_Snapshot s = Sample_Snapshot();
  const Sample_Table& table = Table_Of(state.range(0), Calls_Per_Day);
  TForm_Print& form = Form();
  for (auto _ : state) {
    Call_Table_Rows rows = table.Rows();
    Report_Build(s, rows, form);
    form.RE_Print->viewport()->repaint();
  }
  state.counters["lines"] = form.RE_Print->Line_Count();
}

void BM_Memory(benchmark::State& state) {
  const long rows = state.range(0);
  const Report_Snapshot s = Sample_Snapshot();
  const Sample_Table& table = Table_Of(rows, Calls_Per_Day);
  const Sample_Table& one_row = Table_Of(1, Calls_Per_Day);
  TForm_Print& form = Form();
  double rss = 0, held = 0, text = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Call_Table_Rows one = one_row.Rows();
    Report_Build(s, one, form);  // the old report's memory freed
    Call_Table_Rows all = table.Rows();
    const long before = Resident_Bytes();
    state.ResumeTiming();
    Report_Build(s, all, form);
    form.RE_Print->viewport()->repaint();
    state.PauseTiming();
    rss = double(Resident_Bytes() - before);
    held = double(form.RE_Print->Text_Lines().Memory());
    text = double(form.RE_Print->Text_Lines().Size());
    state.ResumeTiming();
  }
  state.counters["rss_B/row"] = rss / double(rows);
  state.counters["held_B/row"] = held / double(rows);
  state.counters["text_B/row"] = text / double(rows);
  state.counters["held/text"] = held / text;
}

void BM_Type_Char(benchmark::State& state) {
  Report_View& view = View_With(state.range(0));
  int line = 13;
  for (auto _ : state) {
    view.Set_Caret({line, 20});
    Key(&view, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ж"));
    view.viewport()->repaint();
    line = line + 1 < view.Line_Count() ? line + 1 : 13;
  }
}

void BM_Page_Down(benchmark::State& state) {
  Report_View& view = View_With(state.range(0));
  view.Set_Caret({0, 0});
  const int last = view.Line_Count() - 1;
  for (auto _ : state) {
    if (view.Caret().Line == last) view.Set_Caret({0, 0});
    Key(&view, Qt::Key_PageDown);
    view.viewport()->repaint();
  }
}

void BM_Caret_To_End(benchmark::State& state) {
  Report_View& view = View_With(state.range(0));
  for (auto _ : state) {
    Key(&view, Qt::Key_End, Qt::ControlModifier);
    view.viewport()->repaint();
    Key(&view, Qt::Key_Home, Qt::ControlModifier);
    view.viewport()->repaint();
  }
  state.counters["pairs"] = 1;
}

// A line split near the top and joined again: the line entries after it move.
void BM_Enter_Backspace_Near_Top(benchmark::State& state) {
  Report_View& view = View_With(state.range(0));
  for (auto _ : state) {
    view.Set_Caret({13, 20});
    Key(&view, Qt::Key_Return);
    Key(&view, Qt::Key_Backspace);
    view.viewport()->repaint();
  }
}

void BM_Save(benchmark::State& state) {
  Report_View& view = View_With(state.range(0));
  QTemporaryDir dir;
  const QString path = dir.filePath("report.txt");
  for (auto _ : state) {
    if (!Form().Save_Text(path)) state.SkipWithError("save failed");
  }
  state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
  (void)view;
}

// The bytes of the saved file written at once: what writing the file itself costs.
void BM_Write_File(benchmark::State& state) {
  Report_View& view = View_With(state.range(0));
  QTemporaryDir dir;
  const QString path = dir.filePath("report.txt");
  QByteArray bytes;
  const Report_Store& lines = view.Text_Lines();
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string_view l = lines.Line(i);
    bytes.append(l.data(), qsizetype(l.size()));
    bytes.append("\r\n", 2);
  }
  for (auto _ : state) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
      state.SkipWithError("write failed");
  }
}

#define SIZES ->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Report_Lines) SIZES->Iterations(3);
BENCHMARK(BM_To_First_Screen) SIZES->Iterations(3);
BENCHMARK(BM_Memory) SIZES->Iterations(1);
BENCHMARK(BM_Type_Char) SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Page_Down) SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Caret_To_End) SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Enter_Backspace_Near_Top) SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save) SIZES->Iterations(3);
BENCHMARK(BM_Write_File) SIZES->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
