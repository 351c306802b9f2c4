// The suspicious calls over a month of a busy exchange (30 generated days of 40,000
// calls, in the page cache), with rules of the five kinds:
//   - BM_Cli_Report: tariff-report writing the plain call report of the month;
//   - BM_Cli_Alerts: tariff-report --alerts (with --charges, so that each call is also
//     rated) over the same month; ratio_to_report is its mean time divided by the
//     report's (ratio_fastest the same for the fastest runs), which should stay at 1 or
//     below;
//   - BM_Cli_Alerts_Few: the same with rules of the five kinds that find about 2,000
//     calls (the generated days spread their calls evenly over the clock and their
//     callers are nearly all different, so the rules above find every tenth call);
//   - BM_Alerts_Core: the engine alone over the records in memory (tally_ms, finish_ms).
//   bench_alerts [--calls=N] [--days=N] [benchmark options]
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_bench.h"
#include "data/alert_rules.h"
#include "data/date_time.h"
#include "data/tariff_plan.h"
#include "processing/alerts.h"
#include "sample_days.h"

namespace {

long Calls_Per_Day = 40'000;
int Days = 30;
const double First_Day = Encode_Date(2024, 3, 1);
std::filesystem::path Work;
double Report_Seconds = 0, Report_Fastest = 0;

const char* const Plan_Text =
    "Префикс;Направление;Цена;Шаг;Бесплатно;Соединение\n"
    "8;Межгород;3,00;60;3;0,25\n8495;Москва;2,5;30;0;0,10\n;Город;0,50;60;5;0\n";
const char* const Rules_Text =
    "Правило;Вид\n"
    "Ночь;time;8, 810;22:00-07:00;\nВыходные;time;8;00:00-00:00;выходные\nДолгий;long;;240\n"
    "Серия;burst;8;5;10\nМинуты;volume;600;мин\nРубли;volume;2000;руб\nВсплеск;spike;10;60\n";

const char* const Few_Rules_Text =
    "Правило;Вид\n"
    "Ночь;time;810;02:00-04:00;выходные\nДолгий;long;810;1200\nСерия;burst;8;3;10\n"
    "Минуты;volume;1500;мин\nВсплеск;spike;10;1500\n";

// tariff-report over the month with these further arguments, its output thrown away.
double Run_Cli(const QStringList& more) {
  const Civil_Date_Time last = Decode_Date_Time(First_Day + Days - 1);
  const QString to =
      QStringLiteral("%1-%2-%3").arg(last.Year).arg(last.Month, 2, 10, QChar(u'0')).arg(last.Day, 2, 10, QChar(u'0'));
  QStringList arguments{QStringLiteral("--dir"),  QString::fromStdString((Work / "days").string()),
                        QStringLiteral("--from"), QStringLiteral("2024-03-01"),
                        QStringLiteral("--to"),   to,
                        QStringLiteral("--quiet")};
  arguments += more;
  return Run_Report_Program(QStringLiteral(TARIFF_REPORT_PROGRAM), QString(), arguments);
}

void Time_Cli(benchmark::State& state, const QStringList& more, double& mean, double& fastest) {
  Time_Report_Program(
      state, [&more] { return Run_Cli(more); }, mean, fastest);
}

void BM_Cli_Report(benchmark::State& state) { Time_Cli(state, {}, Report_Seconds, Report_Fastest); }
BENCHMARK(BM_Cli_Report)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_Cli_Alerts(benchmark::State& state) {
  double mean = 0, fastest = 0;
  Time_Cli(state,
           {QStringLiteral("--alerts"), QString::fromStdString((Work / "rules.csv").string()),
            QStringLiteral("--charges"), QString::fromStdString((Work / "plan.csv").string())},
           mean, fastest);
  if (Report_Seconds > 0) state.counters["ratio_to_report"] = mean / Report_Seconds;
  if (Report_Fastest > 0) state.counters["ratio_fastest"] = fastest / Report_Fastest;
}
BENCHMARK(BM_Cli_Alerts)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_Cli_Alerts_Few(benchmark::State& state) {
  double mean = 0, fastest = 0;
  Time_Cli(state,
           {QStringLiteral("--alerts"), QString::fromStdString((Work / "few.csv").string()),
            QStringLiteral("--charges"), QString::fromStdString((Work / "plan.csv").string())},
           mean, fastest);
  if (Report_Seconds > 0) state.counters["ratio_to_report"] = mean / Report_Seconds;
  if (Report_Fastest > 0) state.counters["ratio_fastest"] = fastest / Report_Fastest;
}
BENCHMARK(BM_Cli_Alerts_Few)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_Alerts_Core(benchmark::State& state) {
  Sample_Options options;
  options.Calls_Per_Day = Calls_Per_Day;
  options.Seed = 42;
  std::vector<std::string> records;
  for (int d = 0; d < Days; ++d) {
    const Civil_Date_Time c = Decode_Date_Time(First_Day + d);
    const std::string text = Sample_Day(c.Year, c.Month, c.Day, options);
    for (size_t from = 0, at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
      records.push_back(text.substr(from, at - from));
  }
  const Rules_Read rules = Parse_Alert_Rules(Rules_Text);
  const Plan_Read plan = Parse_Tariff_Plan(Plan_Text);
  double tally_s = 0, finish_s = 0;
  size_t findings = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    Alerts_Tally tally(*rules.Rules, &*plan.Plan, static_cast<int64_t>(First_Day),
                       static_cast<int64_t>(First_Day) + Days - 1);
    for (const std::string& r : records) tally.Add(r);
    tally_s += Seconds_Since(t0);
    t0 = std::chrono::steady_clock::now();
    const Alerts_Result result = tally.Finish(nullptr);
    finish_s += Seconds_Since(t0);
    findings = result.Findings.size();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["tally_ms"] = tally_s / n * 1e3;
  state.counters["finish_ms"] = finish_s / n * 1e3;
  state.counters["records"] = static_cast<double>(records.size());
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_Alerts_Core)->Iterations(3)->Unit(benchmark::kMillisecond);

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
  QCoreApplication app(argc, argv);
  Work = std::filesystem::temp_directory_path() /
         ("tariff-bench-alerts-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(Work / "days");
  Sample_Options options;
  options.Calls_Per_Day = Calls_Per_Day;
  options.Seed = 42;
  Write_Sample_Days((Work / "days").string() + "/", First_Day, First_Day + Days - 1, options);
  std::ofstream((Work / "plan.csv").string(), std::ios::binary) << Plan_Text;
  std::ofstream((Work / "rules.csv").string(), std::ios::binary) << Rules_Text;
  std::ofstream((Work / "few.csv").string(), std::ios::binary) << Few_Rules_Text;

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::error_code ec;
  std::filesystem::remove_all(Work, ec);
  return 0;
}
