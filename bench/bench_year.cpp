// A long period driven as the window's 20 ms timer drives it: an update job, a sort job
// by module and type, and a filter job over day files already on disk (tariff-gen
// writes them; bench/year_compare.sh runs this next to mawk over the same files).
//
// Every tick is timed on the thread that runs it. The window gives an update or filter
// tick Window_Tick_Budget for further days; the timer starts the next tick 20 ms after
// the previous one started, or at once when the tick took longer. Reported per job:
//   longest tick (the window's worst response), the finishing tick, the job's time on
//   the timer's pace (the sum over ticks of max(20 ms, tick)), ticks and records.
// Between the sort job's ticks the program sleeps 20 ms, as the worker then runs while
// the window waits for its timer.
//
//   bench_year --dir DIR --from YYYY-MM-DD --to YYYY-MM-DD [--jobs update,sort,filter]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "bench_view.h"
#include "data/date_time.h"
#include "processing/tariff_core.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double Timer_Interval_Ms = 20;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// This thread's processor time, ms: on a machine shared with other work a tick's
// wall time also holds the time the thread waited for a processor.
double Cpu_Ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

bool Parse_Date(const char* text, double& value) {
  int y = 0, m = 0, d = 0;
  if (std::sscanf(text, "%4d-%2d-%2d", &y, &m, &d) != 3) return false;
  value = Encode_Date(y, m, d);
  return true;
}

struct Job_Figures {
  double Start_Ms = 0;        // Job_Start (the button's click)
  double Longest_Ms = 0;      // longest tick before the finishing one
  double Longest_Cpu_Ms = 0;  // the longest tick's processor time on this thread
  double Cpu_Max_Ms = 0;      // the most processor time of one tick
  long Longest_At = 0;        // the longest tick's number (1 = first tick)
  double Finish_Ms = 0;       // the finishing tick
  double Paced_Ms = 0;        // on the timer's pace: sum of max(20 ms, tick)
  double Work_Ms = 0;         // sum of the ticks
  double Cpu_Ms = 0;          // sum of the ticks' processor time on this thread
  long Ticks = 0;
};

Job_Figures Run(Tariff_Core& core, Job_Kind kind, const Job_Period& period, bool sleep_between) {
  Job_Figures f;
  Clock::time_point t0 = Clock::now();
  core.Job_Start(kind, period);
  f.Start_Ms = Ms(Clock::now() - t0);
  while (core.Job_State() != jsIdle) {
    if (sleep_between) std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(Timer_Interval_Ms)));
    t0 = Clock::now();
    const double c0 = Cpu_Ms();
    core.Job_Tick();
    const double tick = Ms(Clock::now() - t0);
    const double cpu = Cpu_Ms() - c0;
    f.Cpu_Max_Ms = std::max(f.Cpu_Max_Ms, cpu);
    f.Cpu_Ms += cpu;
    ++f.Ticks;
    f.Work_Ms += tick;
    f.Paced_Ms += std::max(Timer_Interval_Ms, tick);
    if (core.Job_State() == jsIdle)
      f.Finish_Ms = tick;
    else if (tick > f.Longest_Ms) {
      f.Longest_Ms = tick;
      f.Longest_Cpu_Ms = cpu;
      f.Longest_At = f.Ticks;
    }
  }
  return f;
}

void Print(const char* name, const Job_Figures& f, long records) {
  std::printf(
      "%-7s start %8.1f ms | longest tick %7.2f ms (cpu %7.2f ms, tick %ld) | most cpu %7.2f ms | "
      "finishing tick %7.2f ms | ticks %5ld | on the timer's pace %9.1f ms | work %9.1f ms | "
      "work cpu %9.1f ms | records %ld\n",
      name, f.Start_Ms, f.Longest_Ms, f.Longest_Cpu_Ms, f.Longest_At, f.Cpu_Max_Ms, f.Finish_Ms, f.Ticks, f.Paced_Ms,
      f.Work_Ms, f.Cpu_Ms, records);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, jobs = "update,sort,filter";
  double from = 0, to = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--dir")) {
      dir = argv[i + 1];
      if (!dir.empty() && dir.back() != '/') dir += '/';
    } else if (!std::strcmp(argv[i], "--from")) {
      if (!Parse_Date(argv[i + 1], from)) return 2;
    } else if (!std::strcmp(argv[i], "--to")) {
      if (!Parse_Date(argv[i + 1], to)) return 2;
    } else if (!std::strcmp(argv[i], "--jobs")) {
      jobs = argv[i + 1];
    } else {
      std::fprintf(stderr,
                   "usage: bench_year --dir DIR --from YYYY-MM-DD --to YYYY-MM-DD [--jobs update,sort,filter]\n");
      return 2;
    }
  }
  if (dir.empty() || from == 0 || to < from) {
    std::fprintf(stderr, "bench_year: --dir, --from and --to are needed\n");
    return 2;
  }

  Bench_View view;
  view.Start = from;
  view.End = to;
  view.Model.Table_Setup();
  Tariff_Core core(view);
  core.Set_Tariff_Dir(dir);
  core.Set_Tick_Budget(Window_Tick_Budget);
  const Job_Period period = Job_Period::Of(from, to);

  auto has = [&](const char* job) { return jobs.find(job) != std::string::npos; };
  if (has("update") || has("sort")) {
    const Job_Figures f = Run(core, jsUpdate, period, false);
    Print("update", f, core.List().Count);
  }
  if (has("sort")) {
    view.Groups[1] = view.Groups[2] = true;  // module, then type
    const Job_Figures f = Run(core, jsSort, period, true);
    Print("sort", f, core.List().Count);
  }
  if (has("filter")) {
    view.Filter.CB_F_Module = true;
    view.Filter.ME_F_Module = "0.";  // modules 00..09
    const Job_Figures f = Run(core, jsFilter, period, false);
    Print("filter", f, core.List().Count);
  }
  std::printf("store %.0f MB, table snapshot %.0f MB\n", static_cast<double>(core.List().Memory_Bytes()) / 1e6,
              static_cast<double>(view.Model.Memory_Bytes()) / 1e6);
  return view.Messages == 0 ? 0 : 1;
}
