#include "processing/traffic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "data/call_record.h"
#include "data/cp1251.h"
#include "data/date_time.h"
#include "data/file_access.h"

namespace {

constexpr int64_t Day_Seconds = 86400;
constexpr int Quarters = 96;
constexpr int64_t Quarter_Seconds = 900;

struct Block_Release {
  void operator()(void* block) const { Big_Block_Free(block); }
};

bool Digit(char c) { return c >= '0' && c <= '9'; }
int Two(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int Month_Days(int y, int m) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : days[m - 1];
}

// A real date "dd.mm.yyyy" (year 0001 to 9999) as its day number.
std::optional<int64_t> Parse_Date(std::string_view s) {
  if (s.size() != 10 || s[2] != '.' || s[5] != '.') return std::nullopt;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (!Digit(s[i])) return std::nullopt;
  const int d = Two(s.data()), m = Two(s.data() + 3), y = Two(s.data() + 6) * 100 + Two(s.data() + 8);
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > Month_Days(y, m)) return std::nullopt;
  return static_cast<int64_t>(Encode_Date(y, m, d));
}

// A real time "HH:MM:SS" as seconds after midnight.
std::optional<int64_t> Parse_Time(std::string_view s) {
  if (s.size() != 8 || s[2] != ':' || s[5] != ':') return std::nullopt;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (!Digit(s[i])) return std::nullopt;
  const int h = Two(s.data()), m = Two(s.data() + 3), sec = Two(s.data() + 6);
  if (h > 23 || m > 59 || sec > 59) return std::nullopt;
  return h * 3600 + m * 60 + sec;
}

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

// Field_Text, inlined for the loop over every record.
inline std::string_view Field(std::string_view record, int index) {
  const size_t start = static_cast<size_t>(Field_Pos[index] - 1);
  if (start >= record.size()) return {};
  return record.substr(start, static_cast<size_t>(Field_Len[index]));
}

// The traffic type of a record's field 1 ("вн", "ис", "вх", "тр", anything else
// Tt_Other), with the four codes read once.
class Type_Lookup {
 public:
  Type_Lookup() {
    for (int i = 0; i < 4; ++i) Codes[i] = {Call_Type_Code[i][0], Call_Type_Code[i][1]};
  }
  int operator()(std::string_view record) const {
    const std::string_view code = Field(record, F_Type);
    if (code.size() != 2) return Tt_Other;
    for (int i = 0; i < 4; ++i)
      if (code[0] == Codes[i][0] && code[1] == Codes[i][1]) return Types[i];
    return Tt_Other;
  }

 private:
  // Call_Type_Code order: "вн", "вх", "ис", "тр".
  static constexpr int Types[4] = {Tt_Internal, Tt_Incoming, Tt_Outgoing, Tt_Transit};
  std::array<std::array<char, 2>, 4> Codes{};
};

std::string Format(const char* format, auto... values) {
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf, format, values...);
  return std::string(buf, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1)));
}

}  // namespace

Traffic_Period Traffic_Period_Of(double period_start, double period_end) {
  const Civil_Date_Time first = Decode_Date_Time(period_start);
  Traffic_Period period;
  period.First_Day = static_cast<int64_t>(Encode_Date(first.Year, first.Month, first.Day));
  if (period_end > period_start) {
    // Day k is read while start + k <= end.
    const double span = std::floor(period_end - period_start);
    period.Days = static_cast<int32_t>(std::min(span, 1e6)) + 1;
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

// Above the complexity limit on purpose: one pass over the records, kept together for speed.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
Traffic_Result Traffic_Compute(std::span<const Record_Slot* const> records, const Traffic_Period& period) {
  Traffic_Result r;
  r.Period = period;
  r.Records = static_cast<int64_t>(records.size());
  const int32_t days = std::max<int32_t>(period.Days, 1);
  r.Days.resize(static_cast<size_t>(days));
  for (int32_t k = 0; k < days; ++k) r.Days[static_cast<size_t>(k)].Day = period.First_Day + k;

  // Occupied seconds by quarter hour and type. F(x), the seconds occupied before the
  // time of day x, grows by one a second from a piece's start a to its end e and is
  // e - a after it; at the quarter boundaries B_k = 900 k it is B_k S_k + I_k, where S_k
  // and I_k sum the changes below: +1 and -a from the first boundary past a, -1 and +e
  // from the first boundary past e. A quarter's seconds are F(B_k+1) - F(B_k). Whole
  // days of a call add to every quarter of its type at once.
  std::array<std::array<int64_t, Quarters + 2>, Traffic_Type_Count> slope{}, offset{};
  std::array<int64_t, Traffic_Type_Count> every_second{};
  const auto piece = [&](int type, int64_t a, int64_t e) {
    const size_t from = static_cast<size_t>(a / Quarter_Seconds + 1), to = static_cast<size_t>(e / Quarter_Seconds + 1);
    slope[type][from] += 1;
    offset[type][from] -= a;
    slope[type][to] -= 1;
    offset[type][to] += e;
  };
  std::vector<int64_t> day_seconds(static_cast<size_t>(days), 0);
  int64_t outside_seconds = 0;
  const int64_t period_begin = period.First_Day * Day_Seconds;
  const int64_t period_end = period_begin + days * Day_Seconds;

  // Peak: the calls' starts and ends as changes of the number in progress, per second
  // of a window from the period's first day to the day after its last (where nearly
  // every call lies), kept only while that window is not large beside the records.
  // Moments outside it are kept as keys 2t + 1 for a start and 2t for an end, so that
  // in key order the ends of a moment come before its starts (half-open intervals).
  const int64_t window_begin = period_begin;
  const int64_t window_end = period_end + Day_Seconds;
  const bool use_window = window_end - window_begin <= 64 * static_cast<int64_t>(records.size()) + (int64_t{1} << 20);
  // The window is a month of seconds for a month's period: a block that the system can
  // back with huge pages, so that clearing it costs few page faults.
  const uint64_t window_size = use_window ? static_cast<uint64_t>(window_end - window_begin) : 0;
  const std::unique_ptr<int32_t, Block_Release> change(
      window_size ? static_cast<int32_t*>(Big_Block_Alloc(window_size * sizeof(int32_t))) : nullptr);
  int32_t* const changes = change.get();
  if (changes) std::memset(changes, 0, window_size * sizeof(int32_t));
  std::vector<int64_t> outside;

  const Type_Lookup type_of;
  // Records of one day file share their talk date: the last date converted is kept.
  char last_date[10];
  int64_t last_day = 0;
  bool have_last = false;

  for (const Record_Slot* slot : records) {
    const std::string_view rec = slot->Text();
    const std::string_view date_text = Field(rec, F_Talk_Date);
    std::optional<int64_t> day;
    if (have_last && date_text.size() == 10 && std::memcmp(date_text.data(), last_date, 10) == 0) {
      day = last_day;
    } else {
      day = Parse_Date(date_text);
      if (day) {
        std::memcpy(last_date, date_text.data(), 10);
        last_day = *day;
        have_last = true;
      }
    }
    const std::optional<int64_t> time = Parse_Time(Field(rec, F_Talk_Time));
    const std::optional<int32_t> duration = Dur_To_Sec(Field(rec, F_Talk_Dur));
    if (!day || !time || !duration || *duration < 0) {
      ++r.Left_Out;
      continue;
    }
    const int type = type_of(rec);
    const int64_t start = *day * Day_Seconds + *time;
    const int64_t length = *duration;

    ++r.Hour_Calls[static_cast<size_t>(*time / 3600)][static_cast<size_t>(type)];
    const int64_t start_day = *day - period.First_Day;
    if (start_day >= 0 && start_day < days) {
      ++r.Days[static_cast<size_t>(start_day)].Calls;
    } else {
      ++r.Outside_Calls;
    }

    // The clock-time split: whole days, then the rest from the start's time of day,
    // in two pieces when it runs past midnight.
    int64_t rest = length;
    if (rest >= Day_Seconds) {
      every_second[static_cast<size_t>(type)] += rest / Day_Seconds;
      rest %= Day_Seconds;
    }
    if (rest > 0) {
      const int64_t end = *time + rest;
      if (end <= Day_Seconds) {
        piece(type, *time, end);
      } else {
        piece(type, *time, Day_Seconds);
        piece(type, 0, end - Day_Seconds);
      }
    }

    // The calendar split over the days of the period.
    int64_t inside = 0;
    if (start_day >= 0 && start_day < days && *time + length <= Day_Seconds) {
      day_seconds[static_cast<size_t>(start_day)] += length;  // the usual call, within its day
      inside = length;
    } else if (const int64_t a0 = std::max(start, period_begin), b = std::min(start + length, period_end); a0 < b) {
      int64_t a = a0;
      int64_t k = (a - period_begin) / Day_Seconds;
      while (a < b) {
        const int64_t day_end = period_begin + (k + 1) * Day_Seconds;
        const int64_t take = std::min(b, day_end) - a;
        day_seconds[static_cast<size_t>(k)] += take;
        inside += take;
        a += take;
        ++k;
      }
    }
    outside_seconds += length - inside;

    if (length > 0) {
      const uint64_t from = static_cast<uint64_t>(start - window_begin);
      const uint64_t to = from + static_cast<uint64_t>(length);
      if (from < window_size && to < window_size) {  // both moments in the window
        ++changes[from];
        --changes[to];
      } else {
        if (from < window_size)
          ++changes[from];
        else
          outside.push_back(start * 2 + 1);
        if (to < window_size)
          --changes[to];
        else
          outside.push_back((start + length) * 2);
      }
    }
  }

  // Quarter hours from the seconds of the day, then hours and the busy hour.
  std::array<std::array<int64_t, Traffic_Type_Count>, Quarters> quarter{};
  for (int t = 0; t < Traffic_Type_Count; ++t) {
    int64_t s = 0, i = 0, before = 0;  // S_k, I_k, F(B_k)
    for (int k = 1; k <= Quarters; ++k) {
      s += slope[t][static_cast<size_t>(k)];
      i += offset[t][static_cast<size_t>(k)];
      const int64_t f = k * Quarter_Seconds * s + i;
      quarter[k - 1][t] = f - before + every_second[t] * Quarter_Seconds;
      before = f;
    }
  }
  const double erlang_seconds = 3600.0 * days;
  std::array<int64_t, Quarters> quarter_total{};
  for (int q = 0; q < Quarters; ++q) {
    int64_t sum = 0;
    for (int t = 0; t < Traffic_Type_Count; ++t) sum += quarter[q][t];
    quarter_total[q] = sum;
  }
  r.Quarter_Seconds = quarter_total;
  for (int h = 0; h < 24; ++h) {
    int64_t total_seconds = 0;
    int64_t total_calls = 0;
    for (int t = 0; t < Traffic_Type_Count; ++t) {
      int64_t seconds = 0;
      for (int q = 4 * h; q < 4 * h + 4; ++q) seconds += quarter[q][t];
      r.Hour_Erlangs[h][t] = static_cast<double>(seconds) / erlang_seconds;
      total_seconds += seconds;
      total_calls += r.Hour_Calls[h][t];
    }
    r.Hour_Total_Erlangs[h] = static_cast<double>(total_seconds) / erlang_seconds;
    r.Hour_Total_Calls[h] = total_calls;
  }
  int64_t best = -1;
  for (int q = 0; q < Quarters; ++q) {
    int64_t sum = 0;
    for (int i = 0; i < 4; ++i) sum += quarter_total[(q + i) % Quarters];
    if (sum > best) {  // the earliest start wins a tie
      best = sum;
      r.Busy_Start = q * 15;
    }
  }
  r.Busy_Erlangs = static_cast<double>(best) / erlang_seconds;

  for (int32_t k = 0; k < days; ++k)
    r.Days[static_cast<size_t>(k)].Erlang_Hours = static_cast<double>(day_seconds[static_cast<size_t>(k)]) / 3600.0;
  r.Outside_Erlang_Hours = static_cast<double>(outside_seconds) / 3600.0;

  // Peak of simultaneous calls.
  std::vector<uint64_t> keys(outside.size());
  const int64_t first_key = outside.empty() ? 0 : *std::min_element(outside.begin(), outside.end());
  for (size_t i = 0; i < outside.size(); ++i) keys[i] = static_cast<uint64_t>(outside[i] - first_key);
  std::vector<int64_t>().swap(outside);
  Radix_Sort(keys);
  int64_t in_progress = 0;
  const auto at_key = [&](uint64_t relative) {
    const int64_t key = static_cast<int64_t>(relative) + first_key;
    if (key & 1) {
      if (++in_progress > r.Peak_Calls) {
        r.Peak_Calls = in_progress;
        r.Peak_At = (key - 1) / 2;
      }
    } else {
      --in_progress;
    }
  };
  // Moments before the window, in it, and after it. Within one second of the window
  // the ends come first, so the number after all its changes is the most at it.
  size_t k = 0;
  for (; k < keys.size() && (!use_window || static_cast<int64_t>(keys[k]) + first_key < window_begin * 2); ++k)
    at_key(keys[k]);
  int64_t most = r.Peak_Calls;
  size_t most_at = SIZE_MAX;
  for (size_t i = 0; i < window_size; ++i) {
    in_progress += changes[i];
    if (in_progress > most) {
      most = in_progress;
      most_at = i;
    }
  }
  if (most_at != SIZE_MAX) {
    r.Peak_Calls = most;
    r.Peak_At = window_begin + static_cast<int64_t>(most_at);
  }
  for (; k < keys.size(); ++k) at_key(keys[k]);

  r.Lines_1 = Lines_Needed(r.Busy_Erlangs, 0.01);
  r.Lines_5 = Lines_Needed(r.Busy_Erlangs, 0.05);
  r.Peak_Blocking = Erlang_B(r.Peak_Calls, r.Busy_Erlangs);
  return r;
}

std::string Traffic_Moment_Text(int64_t seconds) {
  int64_t day = seconds / Day_Seconds;
  int64_t second = seconds % Day_Seconds;
  if (second < 0) {
    second += Day_Seconds;
    --day;
  }
  return Format_Dd_Mm_Yyyy(static_cast<double>(day)) + Format(" %02d:%02d:%02d", static_cast<int>(second / 3600),
                                                              static_cast<int>(second / 60 % 60),
                                                              static_cast<int>(second % 60));
}

std::string Traffic_Clock_Text(int minutes) {
  minutes = ((minutes % 1440) + 1440) % 1440;
  return Format("%02d:%02d", minutes / 60, minutes % 60);
}

std::vector<std::string> Traffic_Figure_Lines(const Traffic_Result& t) {
  std::vector<std::string> lines;
  lines.push_back(Utf8_To_1251("Час наибольшей нагрузки: ") + Traffic_Clock_Text(t.Busy_Start) + "-" +
                  Traffic_Clock_Text(t.Busy_Start + 60) + ", " + Format("%.3f", t.Busy_Erlangs) + Utf8_To_1251(" Эрл"));
  std::string peak = Utf8_To_1251("Наибольшее число одновременных разговоров: ") + std::to_string(t.Peak_Calls);
  if (t.Peak_At) peak += Utf8_To_1251(", впервые ") + Traffic_Moment_Text(*t.Peak_At);
  lines.push_back(peak);
  lines.push_back(Utf8_To_1251("Линий при потерях 1 %: ") + std::to_string(t.Lines_1));
  lines.push_back(Utf8_To_1251("Линий при потерях 5 %: ") + std::to_string(t.Lines_5));
  lines.push_back(Utf8_To_1251("Потери при ") + std::to_string(t.Peak_Calls) + Utf8_To_1251(" линиях: ") +
                  Format("%.3f %%", t.Peak_Blocking * 100.0));
  return lines;
}

void Traffic_Text_Lines(const Traffic_Result& t, const std::function<void(std::string_view)>& line) {
  const double first = static_cast<double>(t.Period.First_Day);
  const double last = static_cast<double>(t.Period.First_Day + t.Period.Days - 1);
  line(Utf8_To_1251("Нагрузка за период: ") + Format_Dd_Mm_Yyyy(first) + "-" + Format_Dd_Mm_Yyyy(last) +
       Utf8_To_1251(", суток: ") + std::to_string(t.Period.Days));
  line(Utf8_To_1251("Записей: ") + std::to_string(t.Records) +
       Utf8_To_1251(", не учтено (дата, время или продолжительность разговора не распознаны): ") +
       std::to_string(t.Left_Out));
  line("");
  line(Utf8_To_1251("Нагрузка по часам суток (Эрл в среднем за сутки периода, вызовы за период)"));
  static const char* const names[Traffic_Type_Count + 1] = {"вн", "ис", "вх", "тр", "пр", "всего"};
  std::string head = Utf8_To_1251("час");
  auto cell = [&head](const std::string& text) {
    head += std::string(text.size() < 13 ? 13 - text.size() : 1, ' ') + text;
  };
  for (const char* name : names) {
    cell(Utf8_To_1251(std::string(name) + ":выз"));
    cell(Utf8_To_1251(std::string(name) + ":Эрл"));
  }
  line(head);
  for (int h = 0; h < 24; ++h) {
    std::string row = Format("%3d", h);
    for (int k = 0; k < Traffic_Type_Count; ++k)
      row += Format(" %12lld %12.3f", static_cast<long long>(t.Hour_Calls[h][k]), t.Hour_Erlangs[h][k]);
    row += Format(" %12lld %12.3f", static_cast<long long>(t.Hour_Total_Calls[h]), t.Hour_Total_Erlangs[h]);
    line(row);
  }
  line("");
  line(Utf8_To_1251("Нагрузка по суткам"));
  line(Utf8_To_1251("дата            вызовов        Эрл-ч"));
  for (const Traffic_Day& d : t.Days)
    line(Format_Dd_Mm_Yyyy(static_cast<double>(d.Day)) +
         Format(" %12lld %12.3f", static_cast<long long>(d.Calls), d.Erlang_Hours));
  if (t.Outside_Calls != 0 || t.Outside_Erlang_Hours != 0)
    line(Utf8_To_1251("вне периода") +
         Format("%12lld %12.3f", static_cast<long long>(t.Outside_Calls), t.Outside_Erlang_Hours));
  line("");
  for (const std::string& figure : Traffic_Figure_Lines(t)) line(figure);
}
