// The call charges over a month of a busy exchange (30 generated days of 40,000 calls,
// in the page cache):
//   - BM_Update_Job: an update job of the main window, tick after tick, without the
//     20 ms waits of the timer between ticks;
//   - BM_Charges_Window: "Стоимость звонков..." from the menu until the window shows the
//     charges of the table's records; ratio_to_update is its mean time divided by the
//     update job's (ratio_fastest the same for the fastest runs), ui_longest_ms the
//     longest the user-interface thread was busy at a time (the menu command or one of
//     the window's polls, the tables filled included; polled every millisecond here,
//     where the window polls every 30);
//   - BM_Charges_Core: the worker's parts timed one by one: rating the
//     records (tally_ms), the sums by subscriber (finish_ms), the columns' orders
//     (orders_ms);
//   - BM_Cli_Report / BM_Cli_Charges: tariff-report writing the call report of the
//     month, and the charges report of the same month (ratio_to_report);
//   - BM_Cli_Charges_Four / BM_Cli_Charges_Banded: the charges report by a plan of 4
//     lines, and by one of 200 lines with days, time bands and valid-from dates
//     (ratio_to_four: the banded plan's mean time over the 4-line plan's).
//   bench_charges [--calls=N] [--days=N] [benchmark options]
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "data/date_time.h"
#include "edge/call_table_model.h"
#include "window_bench.h"
#include "windows/charges/charges_window.h"
#include "windows/main/unit_main.h"
#include "windows/shared/date_picker.h"

namespace {

double Report_Seconds = 0, Report_Fastest = 0;

// The generated numbers: long distance 8 and ten digits, city numbers from 2 to 7.
const char* const Plan_Text =
    "Префикс;Направление;Цена;Шаг;Бесплатно;Соединение\n"
    "8;Межгород;3,00;60;3;0,25\n8495;Москва;2,5;30;0;0,10\n8812;Санкт-Петербург;2,2;30;0;0,10\n"
    "2;Город 2;0,50;60;5;0\n3;Город 3;0,50;60;5;0\n4;Город 4;0,55;60;5;0\n5;Город 5;0,60;1;0;0\n"
    "6;Город 6;0,60;1;0;0\n7;Город 7;0,65;60;5;0\n";

// 4 lines: every generated number has a rate.
const char* const Four_Line_Plan =
    "Префикс;Направление;Цена;Шаг;Бесплатно;Соединение\n"
    "8;Межгород;3,00;60;3;0,25\n8495;Москва;2,5;30;0;0,10\n5;Город посекундно;0,60;1;0;0\n;Город;0,50;60;5;0\n";

// 200 lines: long distance by 45 area codes and the city numbers, each by working day
// and night and days off, long distance also a new day price from the middle of the
// month; every generated number has a rate at every moment.
std::string Banded_Plan() {
  std::string plan = "Префикс;Направление;Цена;Шаг;Бесплатно;Соединение;Дни;Время;Действует с\n";
  const auto long_distance = [&](const std::string& prefix) {
    plan += prefix + ";день;3,00;60;3;0,25;рабочие;08:00-20:00\n";
    plan += prefix + ";ночь;1,50;60;3;0,25;рабочие;20:00-08:00\n";
    plan += prefix + ";выходные;1,20;60;3;0,25;выходные\n";
    plan += prefix + ";день, новая цена;3,30;60;3;0,25;рабочие;08:00-20:00;15.03.2024\n";
  };
  long_distance("8");
  long_distance("8495");
  for (int code = 0; code < 43; ++code) long_distance("8" + std::to_string(300 + 7 * code));
  for (const char* city : {"2", "3", "4", "5", "6", "7"}) {
    plan += std::string(city) + ";город, день;0,50;60;5;0;пн-пт;07:00-23:00\n";
    plan += std::string(city) + ";город, ночь;0,30;60;5;0;пн-пт;23:00-07:00\n";
    plan += std::string(city) + ";город, выходные;0,30;60;5;0;сб,вс\n";
  }
  plan += "8800;бесплатные;0;60;0;0\n;прочие;0,50;60;5;0\n";
  return plan;
}

void BM_Charges_Window(benchmark::State& state) {
  if (Form->Core().List().Count == 0) Run_Update();
  QAction* command = Control<QAction>("N32");
  double total = 0, fastest = 1e300, ui_longest = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    command->trigger();
    ui_longest = std::max(ui_longest, Seconds_Since(t0));
    Charges_Window* w = Form->Form_Charges();
    while (w->Computing()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const auto poll = std::chrono::steady_clock::now();
      w->Poll();
      ui_longest = std::max(ui_longest, Seconds_Since(poll));
    }
    const auto last = std::chrono::steady_clock::now();
    w->Poll();
    w->repaint();
    ui_longest = std::max(ui_longest, Seconds_Since(last));
    const double s = Seconds_Since(t0);
    if (!w->Shown()) {
      std::fprintf(stderr, "the window shows no charges\n");
      std::exit(1);
    }
    state.SetIterationTime(s);
    total += s;
    fastest = std::min(fastest, s);
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["fastest_ms"] = fastest * 1e3;
  state.counters["ui_longest_ms"] = ui_longest * 1e3;
  if (Update_Seconds > 0) state.counters["ratio_to_update"] = mean / Update_Seconds;
  if (Update_Fastest > 0) state.counters["ratio_fastest"] = fastest / Update_Fastest;
  const Charges_Result& r = Form->Form_Charges()->Shown()->Result;
  state.counters["records"] = static_cast<double>(r.Records);
  state.counters["subscribers"] = static_cast<double>(r.Subscribers.size());
}
BENCHMARK(BM_Charges_Window)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// tariff-report over the month with these further arguments, its output thrown away.
double Run_Cli(const QStringList& more) {
  const QDate first(2024, 3, 1);
  QStringList arguments{QStringLiteral("--from"), first.toString(Qt::ISODate), QStringLiteral("--to"),
                        first.addDays(Days - 1).toString(Qt::ISODate), QStringLiteral("--quiet")};
  arguments += more;
  return Run_Report_Program(QStringLiteral(TARIFF_REPORT_PROGRAM), QString::fromStdString(Work.string()), arguments);
}

void Time_Cli(benchmark::State& state, const QStringList& more, double& mean, double& fastest) {
  Time_Report_Program(
      state, [&more] { return Run_Cli(more); }, mean, fastest);
}

void BM_Cli_Report(benchmark::State& state) { Time_Cli(state, {}, Report_Seconds, Report_Fastest); }
BENCHMARK(BM_Cli_Report)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_Cli_Charges(benchmark::State& state) {
  double mean = 0, fastest = 0;
  Time_Cli(state, {QStringLiteral("--charges"), QStringLiteral("plan.csv")}, mean, fastest);
  if (Report_Seconds > 0) state.counters["ratio_to_report"] = mean / Report_Seconds;
  if (Report_Fastest > 0) state.counters["ratio_fastest"] = fastest / Report_Fastest;
}
BENCHMARK(BM_Cli_Charges)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
double Four_Seconds = 0;

void BM_Cli_Charges_Four(benchmark::State& state) {
  double fastest = 0;
  Time_Cli(state, {QStringLiteral("--charges"), QStringLiteral("four.csv")}, Four_Seconds, fastest);
}

void BM_Cli_Charges_Banded(benchmark::State& state) {
  double mean = 0, fastest = 0;
  Time_Cli(state, {QStringLiteral("--charges"), QStringLiteral("banded.csv")}, mean, fastest);
  if (Four_Seconds > 0) state.counters["ratio_to_four"] = mean / Four_Seconds;
}

BENCHMARK(BM_Cli_Charges_Four)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cli_Charges_Banded)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_Charges_Core(benchmark::State& state) {
  if (Form->Core().List().Count == 0) Run_Update();
  const auto& records = Form->Table_Model().Snapshot();
  const Plan_Read plan = Read_Tariff_Plan((Work / "plan.csv").string());
  double tally_s = 0, finish_s = 0, orders_s = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    Charges_Tally tally(*plan.Plan);
    for (const Record_Slot* slot : records) tally.Add(slot->Text());
    tally_s += Seconds_Since(t0);
    t0 = std::chrono::steady_clock::now();
    Charges_Result r = tally.Finish(nullptr);
    finish_s += Seconds_Since(t0);
    t0 = std::chrono::steady_clock::now();
    auto o = Subscriber_Orders(r, nullptr);
    orders_s += Seconds_Since(t0);
    benchmark::DoNotOptimize(o);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["tally_ms"] = tally_s / n * 1e3;
  state.counters["finish_ms"] = finish_s / n * 1e3;
  state.counters["orders_ms"] = orders_s / n * 1e3;
}
BENCHMARK(BM_Charges_Core)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return Window_Bench_Main(argc, argv, "charges", [] {
    std::ofstream((Work / "plan.csv").string(), std::ios::binary) << Plan_Text;
    std::ofstream((Work / "four.csv").string(), std::ios::binary) << Four_Line_Plan;
    std::ofstream((Work / "banded.csv").string(), std::ios::binary) << Banded_Plan();
    return "tariffplan=" + (Work / "plan.csv").string() + "\r\n";
  });
}
