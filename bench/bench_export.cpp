// Exporting the call table of 1,000,000 generated records (and of 100,000) to a file:
// the CSV as tariff-report writes it (Table_Csv_Records into Report_Output, UTF-8),
// the CSV of the window's "Экспорт в CSV..." (Save_Table_Csv), and the Excel workbook
// (Xlsx_Book and Table_Xlsx_Sheets, as both write it). Each reports its rows per
// second, the file's size and the most resident memory it took beyond the table (read
// every millisecond while it runs). The files go to TMPDIR (or /tmp), as do the
// workbook's sheets while they are written.
//   bench_export [benchmark options]
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/cli/report_output.h"
#include "output/text/call_table_csv.h"
#include "output/xlsx/call_table_xlsx.h"
#include "output/xlsx/xlsx_book.h"
#include "resident.h"
#include "sample_table.h"

#ifdef BENCH_EXPORT_WINDOW
#include "windows/shared/csv_export.h"
#endif

namespace {

constexpr int Calls_Per_Day = 20000;

std::string Out_File(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return (std::filesystem::path(dir && *dir ? dir : "/tmp") / name).string();
}

// The most resident memory while it lives, beyond what there was when it started.
class Peak_Memory {
 public:
  Peak_Memory() : Base(Resident_Bytes()), Peak(Base) {
    Sampler = std::thread([this] {
      while (!Done) {
        const long now = Resident_Bytes();
        if (now > Peak) Peak = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  ~Peak_Memory() { Stop(); }
  double Mb_Beyond() {
    Stop();
    return double(std::max(Peak.load(), Resident_Bytes()) - Base) / 1e6;
  }

 private:
  void Stop() {
    Done = true;
    if (Sampler.joinable()) Sampler.join();
  }
  long Base;
  std::atomic<long> Peak;
  std::atomic<bool> Done{false};
  std::thread Sampler;
};

void Counters(benchmark::State& state, double peak_mb, const std::string& path) {
  state.counters["rows/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = peak_mb;
  state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
  std::filesystem::remove(path);
}

void BM_Csv_Command_Line(benchmark::State& state) {
  const Sample_Table& table = Table_Of(state.range(0), Calls_Per_Day);
  const std::string path = Out_File("bench-export.csv");
  double peak = 0;
  for (auto _ : state) {
    Peak_Memory memory;
    Report_Output output(std::cout, std::cerr, Report_Encoding::Utf8, "\r\n");
    int error = 0;
    if (!output.Open(path, error)) state.SkipWithError(std::strerror(error));
    Call_Table_Rows rows = table.Rows();
    Table_Csv_Records(rows, ',', [&](std::string_view record) { output.Line(record); });
    if (!output.Finish(error)) state.SkipWithError(std::strerror(error));
    peak = std::max(peak, memory.Mb_Beyond());
  }
  Counters(state, peak, path);
}
BENCHMARK(BM_Csv_Command_Line)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef BENCH_EXPORT_WINDOW
void BM_Csv_Window(benchmark::State& state) {
  const Sample_Table& table = Table_Of(state.range(0), Calls_Per_Day);
  const std::string path = Out_File("bench-export-window.csv");
  double peak = 0;
  for (auto _ : state) {
    Peak_Memory memory;
    Call_Table_Rows rows = table.Rows();
    QString why;
    if (!Save_Table_Csv(rows, QString::fromStdString(path), why)) state.SkipWithError(why.toStdString().c_str());
    peak = std::max(peak, memory.Mb_Beyond());
  }
  Counters(state, peak, path);
}
BENCHMARK(BM_Csv_Window)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

void BM_Xlsx(benchmark::State& state) {
  const Sample_Table& table = Table_Of(state.range(0), Calls_Per_Day);
  const std::string path = Out_File("bench-export.xlsx");
  const Report_Snapshot snapshot = Sample_Snapshot();
  double peak = 0;
  for (auto _ : state) {
    Peak_Memory memory;
    Xlsx_Book book;
    if (auto why = book.Open(path)) state.SkipWithError(why->c_str());
    Call_Table_Rows rows = table.Rows();
    Table_Xlsx_Sheets(book, rows, snapshot);
    if (auto why = book.Close()) state.SkipWithError(why->c_str());
    peak = std::max(peak, memory.Mb_Beyond());
  }
  Counters(state, peak, path);
}
BENCHMARK(BM_Xlsx)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
