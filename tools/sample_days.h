#pragma once
// Sample day files: realistic, deterministic call records for tests, benchmarks and
// the demo. A day's content depends only on the seed, the date and the options, so
// any range of days written with one seed agrees with any other range.
#include <cstdint>
#include <string>

struct Sample_Options {
  long Calls_Per_Day = 1000;
  uint64_t Seed = 1;
  // Irregular lines per thousand: a blank field, a line cut short, a line longer
  // than 127 characters. The talk duration of every line stays readable.
  int Irregular_Permille = 3;
  // A working day of an office exchange instead of calls spread evenly over the clock:
  // Calls_Per_Day on a weekday with a morning and an afternoon peak and quiet nights,
  // fewer on Saturday and Sunday, talks of two to three minutes on average, most calls
  // internal or outgoing, extensions, city, long-distance and mobile numbers.
  bool Working_Day = false;
  // Also, on every Wednesday, a few calls that the example rules of the suspicious calls
  // (packaging/examples/rules.csv) find: extension 2990 calls abroad at night, 2991
  // talks 200 minutes long distance (long, the day's minutes and cost, a spike over a
  // week), 2992 dials seven mobiles in seven minutes. The other calls stay as they are.
  bool Suspicious = false;
};

// A small deterministic generator (splitmix64) with its own uniform draw, so the
// output is the same with every compiler and library.
class Sample_Rng {
 public:
  explicit Sample_Rng(uint64_t seed) : State(seed) {}
  uint64_t Next();
  // Uniform in [0, n); n > 0.
  uint64_t Below(uint64_t n);
  // Uniform in [lo, hi].
  long Between(long lo, long hi) { return lo + static_cast<long>(Below(static_cast<uint64_t>(hi - lo + 1))); }
  // True with a chance of permille / 1000.
  bool Chance(int permille) { return Below(1000) < static_cast<uint64_t>(permille); }

 private:
  uint64_t State;
};

// The content of one day file: Windows-1251 bytes, CR LF after every line, the calls
// in the order of their dialling time.
std::string Sample_Day(int year, int month, int day, const Sample_Options& options);

// One regular 122-character record (Windows-1251, no line end) of the given day,
// dialled at second_of_day. Every field sits at Field_Pos with Field_Len.
std::string Sample_Record(Sample_Rng& rng, int year, int month, int day, int second_of_day);

// Writes dir + "yyyymmdd.txt" for every day from first to last (date-time values;
// the time of day plays no part). dir must end with a separator. A day whose file
// already exists is left alone when keep_existing. Returns the number of files
// written; throws std::runtime_error when a file cannot be written.
int Write_Sample_Days(const std::string& dir, double first, double last, const Sample_Options& options,
                      bool keep_existing = false);
