// The window's memory after an update job, per record: the core with the call table
// model, as the window drives them (Job_Start, ticks until idle, Table_Fill into the
// model), over the day files of a period; the resident memory after the job minus
// that before it, divided by the records stored.
//   bench_window_memory DIR FROM TO     (DIR with day files; dates as YYYY-MM-DD)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_view.h"
#include "data/date_time.h"
#include "processing/tariff_core.h"
#include "resident.h"

namespace {

double Date(const char* text) {
  int y = 0, m = 0, d = 0;
  if (std::sscanf(text, "%d-%d-%d", &y, &m, &d) != 3) {
    std::fprintf(stderr, "bad date %s\n", text);
    std::exit(2);
  }
  return Encode_Date(y, m, d);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_window_memory DIR FROM TO\n");
    return 2;
  }
  Bench_View view;
  view.Model.Table_Setup();
  view.Start = Date(argv[2]);
  view.End = Date(argv[3]);
  Tariff_Core core(view);
  core.Set_Tariff_Dir(std::string(argv[1]) + "/");
  const long before = Resident_Bytes();
  core.Job_Start(jsUpdate, Job_Period::Of(view.Start, view.End));
  while (core.Job_State() != jsIdle) core.Job_Tick();
  const long after = Resident_Bytes();
  const long records = core.List().Count;
  std::printf("%ld records, %.1f bytes per record (store %.1f, table %.1f)\n", records,
              records ? static_cast<double>(after - before) / records : 0.0,
              records ? static_cast<double>(core.List().Memory_Bytes()) / records : 0.0,
              records ? static_cast<double>(view.Model.Memory_Bytes()) / records : 0.0);
  return 0;
}
