#pragma once
// What the benchmarks that time tariff-report as a program share: running it (its
// output thrown away) and timing its runs over a benchmark's iterations. Header-only.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

inline double Seconds_Since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The program (tariff-report's path) with these arguments in the folder work (empty:
// the current one); the seconds it took. A run that fails ends the benchmark with its
// standard error.
inline double Run_Report_Program(const QString& program, const QString& work, const QStringList& arguments) {
  QProcess cli;
  cli.setStandardOutputFile(QProcess::nullDevice());
  if (!work.isEmpty()) cli.setWorkingDirectory(work);
  const auto t0 = std::chrono::steady_clock::now();
  cli.start(program, arguments);
  if (!cli.waitForFinished(-1) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
    std::fprintf(stderr, "tariff-report failed: %s\n", cli.readAllStandardError().constData());
    std::exit(1);
  }
  return Seconds_Since(t0);
}

// Each iteration is one run (manual time); mean and fastest of them, the fastest also
// as the counter fastest_ms.
template <class Run>
void Time_Report_Program(benchmark::State& state, Run run, double& mean, double& fastest) {
  double total = 0;
  fastest = 1e300;
  for (auto _ : state) {
    const double s = run();
    state.SetIterationTime(s);
    total += s;
    fastest = std::min(fastest, s);
  }
  mean = total / static_cast<double>(state.iterations());
  state.counters["fastest_ms"] = fastest * 1e3;
}
