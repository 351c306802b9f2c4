#include "processing/traffic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include "data/call_record.h"
#include "data/date_time.h"
#include "data/file_access.h"

static_assert(Tt_Internal == 0 && Tt_Incoming == 1 && Tt_Outgoing == 2 && Tt_Transit == 3,
              "the counted types are indexed as Call_Type_Index gives them");

namespace {

constexpr int64_t Day_Seconds = 86400;
constexpr int Quarters = 96;
constexpr int64_t Quarter_Length = 900;  // seconds

struct Block_Release {
  void operator()(void* block) const { Big_Block_Free(block); }
};

// One call as the traffic counts it: it occupies a line over [Start, Start + Length).
struct Talk {
  int Type = Tt_Other;
  int64_t Day = 0;     // the talk date as a day number
  int32_t Time = 0;    // the talk time, seconds after midnight
  int64_t Length = 0;  // the talk duration in seconds, not negative
  int64_t Start() const { return Day * Day_Seconds + Time; }
};

// Reads the talk of a record: talk date, talk time, duration and type; nothing when one
// of the three does not convert or the duration is negative. Records of one day file
// share their talk date: the last date converted is kept.
class Talk_Reader {
 public:
  std::optional<Talk> operator()(std::string_view record) {
    const std::string_view date = Field_Text(record, F_Talk_Date);
    if (!Have_Last || date.size() != Last_Date.size() ||
        std::memcmp(date.data(), Last_Date.data(), Last_Date.size()) != 0) {
      const std::optional<int64_t> day = Parse_Dd_Mm_Yyyy(date);
      if (!day) return std::nullopt;
      std::memcpy(Last_Date.data(), date.data(), Last_Date.size());
      Last_Day = *day;
      Have_Last = true;
    }
    const std::optional<int32_t> time = Parse_Hh_Mm_Ss(Field_Text(record, F_Talk_Time));
    const std::optional<int32_t> duration = Dur_To_Sec(Field_Text(record, F_Talk_Dur));
    if (!time || !duration || *duration < 0) return std::nullopt;
    const int type = Call_Type_Index(Field_Text(record, F_Type));
    return Talk{type < 0 ? Tt_Other : type, Last_Day, *time, *duration};
  }

 private:
  std::array<char, 10> Last_Date{};
  int64_t Last_Day = 0;
  bool Have_Last = false;
};

// Calls started by clock hour and type.
class Hour_Calls {
 public:
  void Add(int type, int32_t time) { ++Calls[static_cast<size_t>(time / 3600)][static_cast<size_t>(type)]; }
  void Finish(Traffic_Result& r) const {
    r.Hour_Calls = Calls;
    for (size_t h = 0; h < 24; ++h) {
      r.Hour_Total_Calls[h] = 0;
      for (int64_t calls : Calls[h]) r.Hour_Total_Calls[h] += calls;
    }
  }

 private:
  std::array<std::array<int64_t, Traffic_Type_Count>, 24> Calls{};
};

// Occupied seconds by quarter hour of the day and type. F(x), the seconds occupied
// before the time of day x, grows by one a second from a piece's start a to its end e
// and is e - a after it; at the quarter boundaries B_k = 900 k it is B_k S_k + I_k,
// where S_k and I_k sum the changes below: +1 and -a from the first boundary past a,
// -1 and +e from the first boundary past e. A quarter's seconds are F(B_k+1) - F(B_k).
// Whole days of a call add to every quarter of its type at once.
class Quarter_Profile {
 public:
  using Seconds = std::array<std::array<int64_t, Traffic_Type_Count>, Quarters>;

  // An occupation from `time` seconds after midnight for `length` seconds, in clock
  // time: whole days, then the rest, in two pieces when it runs past midnight.
  void Add(int type, int64_t time, int64_t length) {
    const size_t t = static_cast<size_t>(type);
    if (length >= Day_Seconds) {
      Whole_Days[t] += length / Day_Seconds;
      length %= Day_Seconds;
    }
    if (length == 0) return;
    const int64_t end = time + length;
    if (end <= Day_Seconds) {
      Piece(t, time, end);
    } else {
      Piece(t, time, Day_Seconds);
      Piece(t, 0, end - Day_Seconds);
    }
  }

  // The seconds of each quarter hour and type.
  Seconds Finish() const {
    Seconds quarter{};
    for (size_t t = 0; t < Traffic_Type_Count; ++t) {
      int64_t s = 0, i = 0, before = 0;  // S_k, I_k, F(B_k)
      for (size_t k = 1; k <= Quarters; ++k) {
        s += Slope[t][k];
        i += Offset[t][k];
        const int64_t f = static_cast<int64_t>(k) * Quarter_Length * s + i;
        quarter[k - 1][t] = f - before + Whole_Days[t] * Quarter_Length;
        before = f;
      }
    }
    return quarter;
  }

 private:
  void Piece(size_t t, int64_t a, int64_t e) {
    const size_t from = static_cast<size_t>(a / Quarter_Length + 1), to = static_cast<size_t>(e / Quarter_Length + 1);
    Slope[t][from] += 1;
    Offset[t][from] -= a;
    Slope[t][to] -= 1;
    Offset[t][to] += e;
  }

  std::array<std::array<int64_t, Quarters + 2>, Traffic_Type_Count> Slope{}, Offset{};
  std::array<int64_t, Traffic_Type_Count> Whole_Days{};
};

// The hourly Erlangs by type, the quarter-hour totals and the busy hour, from the
// quarter-hour seconds over `days` days.
void Hours_And_Busy_Hour(const Quarter_Profile::Seconds& quarter, int32_t days, Traffic_Result& r) {
  const double erlang_seconds = 3600.0 * days;
  for (size_t q = 0; q < Quarters; ++q) {
    r.Quarter_Seconds[q] = 0;
    for (int64_t seconds : quarter[q]) r.Quarter_Seconds[q] += seconds;
  }
  for (size_t h = 0; h < 24; ++h) {
    int64_t total = 0;
    for (size_t t = 0; t < Traffic_Type_Count; ++t) {
      int64_t seconds = 0;
      for (size_t q = 4 * h; q < 4 * h + 4; ++q) seconds += quarter[q][t];
      r.Hour_Erlangs[h][t] = static_cast<double>(seconds) / erlang_seconds;
      total += seconds;
    }
    r.Hour_Total_Erlangs[h] = static_cast<double>(total) / erlang_seconds;
  }
  int64_t best = -1;
  for (size_t q = 0; q < Quarters; ++q) {
    int64_t sum = 0;
    for (size_t i = 0; i < 4; ++i) sum += r.Quarter_Seconds[(q + i) % Quarters];
    if (sum > best) {  // the earliest start wins a tie
      best = sum;
      r.Busy_Start = static_cast<int>(q) * 15;
    }
  }
  r.Busy_Erlangs = static_cast<double>(best) / erlang_seconds;
}

// Calls started on each day of the period and the occupied seconds that fall on it;
// the rest is outside the period.
class Day_Totals {
 public:
  Day_Totals(int64_t first_day, int32_t days)
      : First_Day(first_day),
        Begin(first_day * Day_Seconds),
        End(Begin + days * Day_Seconds),
        Calls(static_cast<size_t>(days), 0),
        Seconds(static_cast<size_t>(days), 0) {}

  void Add(const Talk& talk) {
    const int64_t start_day = talk.Day - First_Day;
    const bool starts_inside = start_day >= 0 && start_day < static_cast<int64_t>(Calls.size());
    if (starts_inside)
      ++Calls[static_cast<size_t>(start_day)];
    else
      ++Outside_Calls;
    int64_t inside = 0;
    if (starts_inside && talk.Time + talk.Length <= Day_Seconds) {
      Seconds[static_cast<size_t>(start_day)] += talk.Length;  // the usual call, within its day
      inside = talk.Length;
    } else {
      // Day by day over the part inside the period.
      const int64_t b = std::min(talk.Start() + talk.Length, End);
      for (int64_t a = std::max(talk.Start(), Begin); a < b;) {
        const int64_t k = (a - Begin) / Day_Seconds;
        const int64_t take = std::min(b, Begin + (k + 1) * Day_Seconds) - a;
        Seconds[static_cast<size_t>(k)] += take;
        inside += take;
        a += take;
      }
    }
    Outside_Seconds += talk.Length - inside;
  }

  void Finish(Traffic_Result& r) const {
    r.Days.resize(Calls.size());
    for (size_t k = 0; k < Calls.size(); ++k)
      r.Days[k] = Traffic_Day{First_Day + static_cast<int64_t>(k), Calls[k], static_cast<double>(Seconds[k]) / 3600.0};
    r.Outside_Calls = Outside_Calls;
    r.Outside_Erlang_Hours = static_cast<double>(Outside_Seconds) / 3600.0;
  }

 private:
  int64_t First_Day, Begin, End;
  std::vector<int64_t> Calls, Seconds;
  int64_t Outside_Calls = 0, Outside_Seconds = 0;
};

// Sorts keys in ascending order: least significant digit first, 11 bits a pass, only
// as many passes as the largest key needs.
void Radix_Sort(std::vector<uint64_t>& keys) {
  if (keys.size() < 2) return;
  const uint64_t largest = *std::max_element(keys.begin(), keys.end());
  constexpr int Bits = 11;
  constexpr size_t Buckets = size_t{1} << Bits;
  std::vector<uint64_t> other(keys.size());
  for (int shift = 0; shift < 64 && (largest >> shift) != 0; shift += Bits) {
    std::vector<size_t> count(Buckets + 1, 0);
    for (uint64_t k : keys) ++count[((k >> shift) & (Buckets - 1)) + 1];
    for (size_t b = 1; b <= Buckets; ++b) count[b] += count[b - 1];
    for (uint64_t k : keys) other[count[(k >> shift) & (Buckets - 1)]++] = k;
    keys.swap(other);
  }
}

// The peak of simultaneous calls in the period: the calls' starts and ends as changes
// of the number in progress, per second of the period, while the period is not large
// beside the records. Otherwise each moment is a key, 2t + 1 for a start and 2t for an
// end (t in seconds from the period's start), so that in key order the ends of a moment
// come before its starts (half-open intervals).
class Peak_Counter {
 public:
  Peak_Counter(int64_t begin, int64_t end, size_t records) : Begin(begin) {
    if (end - begin > 64 * static_cast<int64_t>(records) + (int64_t{1} << 20)) return;
    // The window is a month of seconds for a month's period: a block that the system
    // can back with huge pages, so that clearing it costs few page faults.
    Window_Size = static_cast<uint64_t>(end - begin);
    Changes.reset(static_cast<int32_t*>(Big_Block_Alloc(Window_Size * sizeof(int32_t))));
    std::memset(Changes.get(), 0, Window_Size * sizeof(int32_t));
  }

  // A call in progress over [from, to), within the period; from < to.
  void Add(int64_t from, int64_t to) {
    const uint64_t a = static_cast<uint64_t>(from - Begin), e = static_cast<uint64_t>(to - Begin);
    if (Window_Size == 0) {
      Keys.push_back(2 * a + 1);
      Keys.push_back(2 * e);
      return;
    }
    int32_t* const changes = Changes.get();
    ++changes[a];
    if (e < Window_Size) --changes[e];  // an end at the period's end changes nothing in it
  }

  void Finish(Traffic_Result& r) {
    int64_t in_progress = 0, most = 0;
    std::optional<int64_t> most_at;
    if (Window_Size != 0) {
      // Within one second the ends come first, so the number after all its changes is
      // the most at it.
      const int32_t* const changes = Changes.get();
      for (uint64_t i = 0; i < Window_Size; ++i) {
        in_progress += changes[i];
        if (in_progress > most) {
          most = in_progress;
          most_at = Begin + static_cast<int64_t>(i);
        }
      }
    } else {
      Radix_Sort(Keys);
      for (uint64_t key : Keys) {
        if ((key & 1) == 0) {
          --in_progress;
        } else if (++in_progress > most) {
          most = in_progress;
          most_at = Begin + static_cast<int64_t>(key / 2);
        }
      }
    }
    r.Peak_Calls = most;
    r.Peak_At = most_at;
  }

 private:
  int64_t Begin;
  uint64_t Window_Size = 0;  // 0: the moments are kept as keys
  std::unique_ptr<int32_t, Block_Release> Changes;
  std::vector<uint64_t> Keys;
};

// The occupied seconds of every quarter hour of the period in time order, for the
// working days' profile and each day's own busiest hour. An occupation [a, e) (seconds
// from the period's start) is two changes: one line more from a's quarter on, with
// a mod 900 seconds less in that quarter, and one line less from e's quarter on, with
// e mod 900 seconds more in it; a quarter's seconds are 900 times the lines occupied
// in it plus its own changes of seconds. The changes are kept per quarter while the
// period is not large beside the records, otherwise as a list sorted at the end.
class Quarter_Timeline {
 public:
  Quarter_Timeline(int64_t first_day, int32_t days, size_t records)
      : First_Day(first_day), Days(days), Total(static_cast<int64_t>(days) * Quarters) {
    if (Total > 4 * static_cast<int64_t>(records) + (int64_t{1} << 16)) return;
    Dense = true;
    Lines.assign(static_cast<size_t>(Total) + 1, 0);
    Seconds.assign(static_cast<size_t>(Total) + 1, 0);
  }

  // Occupation over [from, to) seconds from the period's start, within it; from < to.
  void Add(int64_t from, int64_t to) {
    Change(from / Quarter_Length, 1, -static_cast<int32_t>(from % Quarter_Length));
    Change(to / Quarter_Length, -1, static_cast<int32_t>(to % Quarter_Length));
  }

  void Finish(Traffic_Result& r) {
    if (!Dense)
      std::sort(Changes.begin(), Changes.end(),
                [](const Quarter_Change& x, const Quarter_Change& y) { return x.Quarter < y.Quarter; });
    std::array<int64_t, Quarters> working{};
    std::array<int64_t, 4> window{};  // the last four quarters' seconds
    int64_t window_sum = 0, lines = 0, peaks = 0, day_best = 0;
    size_t next = 0;
    // Three quarters past the period's end close the windows of its last quarters.
    for (int64_t g = 0; g < Total + 3; ++g) {
      int64_t seconds = 0;
      if (g < Total) {
        int64_t extra = 0;
        if (Dense) {
          lines += Lines[static_cast<size_t>(g)];
          extra = Seconds[static_cast<size_t>(g)];
        } else {
          for (; next < Changes.size() && Changes[next].Quarter == g; ++next) {
            lines += Changes[next].Lines;
            extra += Changes[next].Seconds;
          }
        }
        seconds = lines * Quarter_Length + extra;
        if (Working_Day(First_Day + g / Quarters)) working[static_cast<size_t>(g % Quarters)] += seconds;
      }
      window_sum += seconds - window[static_cast<size_t>(g % 4)];
      window[static_cast<size_t>(g % 4)] = seconds;
      if (g < 3) continue;
      const int64_t start = g - 3;  // the window's first quarter
      if (start % Quarters == 0 && start > 0) {
        peaks += day_best;
        day_best = 0;
      }
      day_best = std::max(day_best, window_sum);
    }
    peaks += day_best;
    r.Daily_Peak.Erlangs = static_cast<double>(peaks) / (3600.0 * Days);
    for (int32_t k = 0; k < Days; ++k) r.Working_Days += Working_Day(First_Day + k) ? 1 : 0;
    if (r.Working_Days == 0) return;
    int64_t best = -1;
    for (size_t q = 0; q < Quarters; ++q) {
      int64_t sum = 0;
      for (size_t i = 0; i < 4; ++i) sum += working[(q + i) % Quarters];
      if (sum > best) {  // the earliest start wins a tie, as for the busy hour
        best = sum;
        r.Working_Busy_Start = static_cast<int>(q) * 15;
      }
    }
    r.Working_Busy.Erlangs = static_cast<double>(best) / (3600.0 * r.Working_Days);
  }

 private:
  struct Quarter_Change {
    int64_t Quarter;
    int32_t Lines;
    int32_t Seconds;
  };

  // Day 0 (30.12.1899) was a Saturday.
  static bool Working_Day(int64_t day) { return ((day % 7) + 7) % 7 >= 2; }

  void Change(int64_t quarter, int32_t lines, int32_t seconds) {
    if (quarter >= Total) return;  // at the period's end: nothing in it changes
    if (Dense) {
      Lines[static_cast<size_t>(quarter)] += lines;
      Seconds[static_cast<size_t>(quarter)] += seconds;
    } else {
      Changes.push_back({quarter, lines, seconds});
    }
  }

  int64_t First_Day;
  int32_t Days;
  int64_t Total;  // quarters in the period
  bool Dense = false;
  std::vector<int32_t> Lines;           // dense: lines more from this quarter on
  std::vector<int64_t> Seconds;         // dense: seconds more in this quarter
  std::vector<Quarter_Change> Changes;  // otherwise
};

Traffic_Sizing Sizing(double erlangs) { return {erlangs, Lines_Needed(erlangs, 0.01), Lines_Needed(erlangs, 0.05)}; }

}  // namespace

Traffic_Sizing Traffic_Sizing_Of(const Traffic_Result& t, Traffic_Basis basis) {
  switch (basis) {
    case Traffic_Basis::Working_Busy_Hour:
      return t.Working_Busy;
    case Traffic_Basis::Daily_Peak:
      return t.Daily_Peak;
    case Traffic_Basis::Busy_Hour:
      break;
  }
  return {t.Busy_Erlangs, t.Lines_1, t.Lines_5};
}

Traffic_Basis Traffic_Highest(const Traffic_Result& t) {
  Traffic_Basis highest = Traffic_Basis::Busy_Hour;
  for (const Traffic_Basis basis : {Traffic_Basis::Working_Busy_Hour, Traffic_Basis::Daily_Peak})
    if (Traffic_Sizing_Of(t, basis).Erlangs > Traffic_Sizing_Of(t, highest).Erlangs) highest = basis;
  return highest;
}

std::optional<Traffic_Period> Traffic_Period_Of(double period_start, double period_end) {
  const Civil_Date_Time first = Decode_Date_Time(period_start);
  Traffic_Period period;
  period.First_Day = static_cast<int64_t>(Encode_Date(first.Year, first.Month, first.Day));
  if (period_end > period_start) {
    // Day k is read while start + k <= end.
    const double span = std::floor(period_end - period_start);
    if (span >= Traffic_Max_Days) return std::nullopt;
    period.Days = static_cast<int32_t>(span) + 1;
  }
  return period;
}

double Erlang_B(int64_t lines, double erlangs) {
  if (!(erlangs > 0)) return 0;
  double b = 1;
  for (int64_t n = 1; n <= lines; ++n) b = erlangs * b / (static_cast<double>(n) + erlangs * b);
  return b;
}

int64_t Lines_Needed(double erlangs, double blocking) {
  if (!(erlangs > 0) || !std::isfinite(erlangs)) return 0;
  double b = 1;
  for (int64_t n = 1;; ++n) {
    b = erlangs * b / (static_cast<double>(n) + erlangs * b);
    if (b <= blocking) return n;
  }
}

Traffic_Result Traffic_Compute(std::span<const Record_Slot* const> records, const Traffic_Period& period) {
  Traffic_Result r;
  r.Period = period;
  r.Records = static_cast<int64_t>(records.size());
  const int32_t days = std::max<int32_t>(period.Days, 1);
  const int64_t begin = period.First_Day * Day_Seconds, end = begin + days * Day_Seconds;

  Talk_Reader read;
  Hour_Calls hour_calls;
  Quarter_Profile quarters;
  Day_Totals day_totals(period.First_Day, days);
  Peak_Counter peak(begin, end, records.size());
  Quarter_Timeline timeline(period.First_Day, days, records.size());
  for (const Record_Slot* slot : records) {
    const std::optional<Talk> talk = read(slot->Text());
    if (!talk) {
      ++r.Left_Out;
      continue;
    }
    day_totals.Add(*talk);
    // The clock hours, the busy hour and the peak count only the part in the period.
    const int64_t start = talk->Start();
    if (start >= begin && start < end) hour_calls.Add(talk->Type, talk->Time);
    const int64_t from = std::max(start, begin), to = std::min(start + talk->Length, end);
    if (from >= to) continue;
    quarters.Add(talk->Type, from == start ? talk->Time : 0, to - from);  // cut at the period's first midnight
    peak.Add(from, to);
    timeline.Add(from - begin, to - begin);
  }
  hour_calls.Finish(r);
  Hours_And_Busy_Hour(quarters.Finish(), days, r);
  day_totals.Finish(r);
  peak.Finish(r);
  timeline.Finish(r);

  r.Lines_1 = Lines_Needed(r.Busy_Erlangs, 0.01);
  r.Lines_5 = Lines_Needed(r.Busy_Erlangs, 0.05);
  r.Peak_Blocking = Erlang_B(r.Peak_Calls, r.Busy_Erlangs);
  r.Working_Busy = Sizing(r.Working_Busy.Erlangs);
  r.Daily_Peak = Sizing(r.Daily_Peak.Erlangs);
  return r;
}
