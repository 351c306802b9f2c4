// Day loading on a generated day file in the page cache, beside a plain read of the
// same bytes (the floor), and the memory the store holds per record.
//   bench_day_load [--calls=N] [benchmark options]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/date_time.h"
#include "processing/tariff_core.h"
#include "resident.h"
#include "sample_days.h"

namespace {

// A view that shows nothing.
class Null_View : public Core_View {
 public:
  void Show_Progress(int, int, int) override {}
  void Set_Job_Running(bool) override {}
  void Show_Stats(const Stat_Captions&) override {}
  void Table_Reset() override {}
  void Table_Fill(const Call_List&) override {}
  Filter_Settings Filter_Values() override { return {}; }
  std::array<bool, 16> Group_Checks() override { return {}; }
  void Message_Box(const std::string& text) override { std::fprintf(stderr, "message box: %s\n", text.c_str()); }
};

struct Sample_File {
  std::filesystem::path Dir;
  std::string Tariff_Dir;  // Dir with its trailing separator
  std::string Name;        // "yyyymmdd"
  std::string Path;
  int64_t Bytes = 0;
  int64_t Lines = 0;
  // Measured once, in a fresh process, before any benchmark runs.
  double Rss_Per_Record = 0;
};
Sample_File Sample;

void Make_Sample(long calls) {
  Sample.Dir = std::filesystem::temp_directory_path() /
               ("tariff-bench-day-load-" + std::to_string(static_cast<long>(::getpid())));
  std::filesystem::create_directories(Sample.Dir);
  Sample.Tariff_Dir = Sample.Dir.string() + "/";
  const double day = Encode_Date(2024, 3, 15);
  Sample.Name = "20240315";
  Sample.Path = Sample.Tariff_Dir + Sample.Name + ".txt";
  Sample_Options options;
  options.Calls_Per_Day = calls;
  options.Seed = 42;
  Write_Sample_Days(Sample.Tariff_Dir, day, day, options);
  Sample.Bytes = static_cast<int64_t>(std::filesystem::file_size(Sample.Path));
  Sample.Lines = calls;
}

// Resident memory that one day's load adds, per stored record, in a process that has
// not loaded anything before (so no freed chunks can be reused).
void Measure_Rss() {
  Null_View view;
  Tariff_Core core(view);
  core.Set_Tariff_Dir(Sample.Tariff_Dir);
  const long before = Resident_Bytes();
  core.Day_Load(Sample.Name);
  const long after = Resident_Bytes();
  if (core.List().Count > 0) Sample.Rss_Per_Record = static_cast<double>(after - before) / core.List().Count;
  core.Store_Free();
}

// The floor: the same bytes read with large buffers and nothing done with them.
void BM_Plain_Read(benchmark::State& state) {
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    FILE* f = std::fopen(Sample.Path.c_str(), "rb");
    if (!f) {
      state.SkipWithError("cannot open the sample file");
      break;
    }
    std::setvbuf(f, nullptr, _IONBF, 0);
    size_t total = 0, got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) total += got;
    std::fclose(f);
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * Sample.Bytes);
  state.SetItemsProcessed(state.iterations() * Sample.Lines);
}
BENCHMARK(BM_Plain_Read)->Unit(benchmark::kMillisecond);

// The floor and the line split: the same read, and every line found with memchr.
void BM_Read_And_Split(benchmark::State& state) {
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    FILE* f = std::fopen(Sample.Path.c_str(), "rb");
    if (!f) {
      state.SkipWithError("cannot open the sample file");
      break;
    }
    std::setvbuf(f, nullptr, _IONBF, 0);
    size_t lines = 0, got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
      const char* p = buffer.data();
      const char* const end = p + got;
      while (const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) {
        ++lines;
        p = lf + 1;
      }
    }
    std::fclose(f);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * Sample.Bytes);
  state.SetItemsProcessed(state.iterations() * Sample.Lines);
}
BENCHMARK(BM_Read_And_Split)->Unit(benchmark::kMillisecond);

// The parts of Day_Load's work per line, on the lines held in memory.
std::vector<std::string> Sample_Lines() {
  std::ifstream in(Sample.Path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void BM_Store_Only(benchmark::State& state) {
  const std::vector<std::string> lines = Sample_Lines();
  Call_List list;
  for (auto _ : state) {
    for (const std::string& line : lines) Call_List_Add(list, line);
    state.PauseTiming();
    Call_List_Free(list);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_Store_Only)->Unit(benchmark::kMillisecond);

void BM_Tally_Only(benchmark::State& state) {
  const std::vector<std::string> lines = Sample_Lines();
  Stat_Counters stats;
  for (auto _ : state) {
    for (const std::string& line : lines) benchmark::DoNotOptimize(Call_Tally(stats, line));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_Tally_Only)->Unit(benchmark::kMillisecond);

// Day_Load of an update job: every line stored and counted.
void BM_Day_Load(benchmark::State& state) {
  Null_View view;
  Tariff_Core core(view);
  core.Set_Tariff_Dir(Sample.Tariff_Dir);
  for (auto _ : state) {
    core.Day_Load(Sample.Name);
    state.PauseTiming();
    if (core.List().Count != Sample.Lines) {
      state.SkipWithError("Day_Load stored an unexpected number of records");
      break;
    }
    core.Store_Free();
    core.Stat_Reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * Sample.Bytes);
  state.SetItemsProcessed(state.iterations() * Sample.Lines);
}
BENCHMARK(BM_Day_Load)->Unit(benchmark::kMillisecond);

// Memory per stored record: the store's own chunks, and the process's resident growth.
void BM_Memory_Per_Record(benchmark::State& state) {
  Null_View view;
  Tariff_Core core(view);
  core.Set_Tariff_Dir(Sample.Tariff_Dir);
  double store_per_record = 0;
  for (auto _ : state) {
    core.Day_Load(Sample.Name);
    store_per_record = static_cast<double>(core.List().Memory_Bytes()) / core.List().Count;
    state.PauseTiming();
    core.Store_Free();
    core.Stat_Reset();
    state.ResumeTiming();
  }
  state.counters["store_B_per_rec"] = store_per_record;
  state.counters["rss_B_per_rec"] = Sample.Rss_Per_Record;
}
BENCHMARK(BM_Memory_Per_Record)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  long calls = 50000;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--calls=", 8) == 0)
      calls = std::atol(argv[i] + 8);
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  if (calls <= 0) calls = 50000;
  Make_Sample(calls);
  Measure_Rss();
  std::printf("sample day: %ld calls, %lld bytes\n", calls, static_cast<long long>(Sample.Bytes));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(Sample.Dir);
  return 0;
}
