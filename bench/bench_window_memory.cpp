// The window's memory after an update job, per record: the core with the call table
// model, as the window drives them (Job_Start, ticks until idle, Table_Fill into the
// model), over the day files of a period; the resident memory after the job minus
// that before it, divided by the records stored.
//   bench_window_memory DIR FROM TO     (DIR with day files; dates as YYYY-MM-DD)
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "call_table_model.h"
#include "data/date_time.h"
#include "processing/tariff_core.h"

namespace {

class Model_View : public Core_View {
 public:
  double Start = 0, End = 0;
  Call_Table_Model Table;
  double Period_Start() override { return Start; }
  double Period_End() override { return End; }
  void Show_Progress(int, int, int) override {}
  void Set_Job_Running(bool) override {}
  void Show_Stats(const Stat_Captions&) override {}
  void Table_Reset() override { Table.Table_Reset(); }
  void Table_Fill(const Call_List& list) override { Table.Table_Fill(list); }
  Filter_Settings Filter_Values() override { return {}; }
  std::array<bool, 16> Group_Checks() override { return {}; }
  void Message_Box(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
};

long Resident_Bytes() {
  long size = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * ::sysconf(_SC_PAGESIZE);
}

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
  Model_View view;
  view.Table.Table_Setup();
  view.Start = Date(argv[2]);
  view.End = Date(argv[3]);
  Tariff_Core core(view);
  core.Set_Tariff_Dir(std::string(argv[1]) + "/");
  const long before = Resident_Bytes();
  core.Job_Start(jsUpdate);
  while (core.Job_State() != jsIdle) core.Job_Tick();
  const long after = Resident_Bytes();
  const long records = core.List().Count;
  std::printf("%ld records, %.1f bytes per record (store %.1f, table %.1f)\n", records,
              records ? static_cast<double>(after - before) / records : 0.0,
              records ? static_cast<double>(core.List().Memory_Bytes()) / records : 0.0,
              records ? static_cast<double>(view.Table.Memory_Bytes()) / records : 0.0);
  return 0;
}
