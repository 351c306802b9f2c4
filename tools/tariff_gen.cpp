// tariff-gen: writes sample day files for a range of dates.
//   tariff-gen --dir DIR --from YYYY-MM-DD [--to YYYY-MM-DD] [--calls N] [--seed S]
//              [--irregular PERMILLE] [--working-day] [--suspicious] [--keep-existing]
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "data/date_time.h"
#include "sample_days.h"

namespace {

const char* const Usage =
    "usage: tariff-gen --dir DIR --from YYYY-MM-DD [--to YYYY-MM-DD] [--calls N] [--seed S]\n"
    "                  [--irregular PERMILLE] [--working-day] [--suspicious] [--keep-existing]\n"
    "Writes DIR/yyyymmdd.txt for every day from --from to --to (default: --from):\n"
    "Windows-1251 call records, CR LF line ends, --calls per day (default 1000),\n"
    "deterministic for --seed (default 1), --irregular lines per thousand (default 3).\n"
    "--working-day shapes the days as an office's: peaks in the morning and the\n"
    "afternoon, quiet nights, fewer calls at weekends, talks of 2-3 minutes.\n"
    "--suspicious adds, on Wednesdays, calls that the example rules of the suspicious\n"
    "calls find (night calls abroad, a 200-minute call, a burst of seven calls).\n"
    "--keep-existing leaves day files that are already there.\n";

// Ends the run with status 2, which main uses only for mistakes on the command line; a failure
// while writing ends with 1. As it never returns, the callers go on without a branch of their own
// after it.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "tariff-gen: %s\n%s", message.c_str(), Usage);
  std::exit(2);
}

// Returns false for text that is not a real date. value is already overwritten when the last check
// fails, so use it only after true.
bool Parse_Date(const std::string& text, double& value) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // The %c catches anything after the day: 2025-02-03 converts three items and passes, 2025-02-03x
  // converts four and is refused. One-digit months and days pass as well.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
  if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  value = Encode_Date(y, m, d);
  const Civil_Date_Time back = Decode_Date_Time(value);
  return back.Year == y && back.Month == m && back.Day == d;  // rejects 2025-02-30
}

bool Parse_Number(const std::string& text, unsigned long long max, unsigned long long& value) {
  // strtoull by itself would skip leading blanks and take a sign, turning -1 into a huge value, so
  // only plain digits get through to it.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // strtoull sets errno on overflow but never clears it, so an old error would otherwise look like
  // a new one.
  errno = 0;
  value = std::strtoull(text.c_str(), nullptr, 10);
  // On overflow strtoull returns the largest value, which the limit of --seed allows; only errno
  // tells the two apart.
  return errno == 0 && value <= max;
}

}  // namespace

// Collects the options first and checks the required ones after the loop, so their order does not
// matter, then hands the whole range to Write_Sample_Days in one call.
int main(int argc, char** argv) {
  std::string dir, from_text, to_text;
  Sample_Options options;
  bool keep_existing = false;

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i], value;
    if (arg == "-h" || arg == "--help") {
      std::fputs(Usage, stdout);
      return 0;
    }
    // The three switches without a value are handled before a value is fetched; further down they
    // would swallow the next argument.
    if (arg == "--working-day") {
      options.Working_Day = true;
      continue;
    }
    if (arg == "--suspicious") {
      options.Suspicious = true;
      continue;
    }
    if (arg == "--keep-existing") {
      keep_existing = true;
      continue;
    }
    // Splits at the first equals sign only: --dir=a=b gives the option --dir and the value a=b.
    // The value is copied before resize cuts it off.
    if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    } else if (i + 1 < argc) {
      // The next argument is taken as the value whatever it looks like, and the index moves past
      // it.
      value = argv[++i];
    } else {
      Fail("missing value for " + arg);
    }
    unsigned long long n = 0;
    if (arg == "--dir") {
      dir = value;
    } else if (arg == "--from") {
      from_text = value;
    } else if (arg == "--to") {
      to_text = value;
    } else if (arg == "--calls") {
      if (!Parse_Number(value, 100000000, n)) Fail("bad --calls: " + value);
      options.Calls_Per_Day = static_cast<long>(n);
    } else if (arg == "--seed") {
      if (!Parse_Number(value, ~0ull, n)) Fail("bad --seed: " + value);
      options.Seed = n;
    } else if (arg == "--irregular") {
      if (!Parse_Number(value, 1000, n)) Fail("bad --irregular (0..1000): " + value);
      options.Irregular_Permille = static_cast<int>(n);
    } else {
      Fail("unknown option " + arg);
    }
  }

  // This also guards dir.back() below, which must not be called on an empty string.
  if (dir.empty()) Fail("--dir is required");
  double from = 0, to = 0;
  if (!Parse_Date(from_text, from)) Fail("bad or missing --from: " + from_text);
  if (to_text.empty())
    to = from;
  else if (!Parse_Date(to_text, to))
    Fail("bad --to: " + to_text);
  if (to < from) Fail("--to is before --from");

  try {
    std::filesystem::create_directories(dir);
    // Write_Sample_Days puts the file name straight after dir, so without a separator the days
    // would land beside the folder under a joined name.
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    const int written = Write_Sample_Days(dir, from, to, options, keep_existing);
    std::printf("tariff-gen: %d day file(s) written to %s\n", written, dir.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tariff-gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
