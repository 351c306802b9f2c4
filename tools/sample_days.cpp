// Sample day files: see sample_days.h.
#include "sample_days.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "data/call_record.h"
#include "data/cp1251.h"
#include "data/date_time.h"

uint64_t Sample_Rng::Next() {
  uint64_t z = (State += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t Sample_Rng::Below(uint64_t n) { return Next() % n; }

namespace {

constexpr int Record_Length = 122;  // Field_Pos[14] + Field_Len[14] - 1
static_assert(Field_Pos[F_List_In] + Field_Len[F_List_In] - 1 == Record_Length);

// The Cyrillic texts of the records, converted once to Windows-1251.
struct Texts {
  std::string Counted[4];   // "вн", "вх", "ис", "тр"
  std::string Other[3];     // types that are stored but not counted
  std::string Line_Out[2];  // "АК", "ВК"
  std::string Line_In[2];   // "АК", "ИК"
  std::string Release[10];
};

const Texts& Text_Table() {
  static const Texts t = [] {
    Texts x;
    const char* counted[4] = {"вн", "вх", "ис", "тр"};
    const char* other[3] = {"сп", "ав", "сл"};
    const char* release[10] = {"1", "1", "1", "1", "2", "2", "2", "0", "3", "Б"};
    for (int i = 0; i < 4; ++i) x.Counted[i] = Utf8_To_1251(counted[i]);
    for (int i = 0; i < 3; ++i) x.Other[i] = Utf8_To_1251(other[i]);
    for (int i = 0; i < 10; ++i) x.Release[i] = Utf8_To_1251(release[i]);
    x.Line_Out[0] = x.Line_In[0] = Utf8_To_1251("АК");
    x.Line_Out[1] = Utf8_To_1251("ВК");
    x.Line_In[1] = Utf8_To_1251("ИК");
    return x;
  }();
  return t;
}

// Writes value left-aligned into field of a blank-filled record, cut at the field's width.
void Put(std::string& record, int field, std::string_view value) {
  value = value.substr(0, static_cast<size_t>(Field_Len[field]));
  record.replace(static_cast<size_t>(Field_Pos[field] - 1), value.size(), value);
}

std::string Format(const char* pattern, long a, long b, long c, long d = 0) {
  char buffer[64];  // room for any four longs
  std::snprintf(buffer, sizeof buffer, pattern, a, b, c, d);
  return buffer;
}

std::string Date_Text(int year, int month, int day) { return Format("%02ld.%02ld.%04ld", day, month, year); }
std::string Hms(long s) { return Format("%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60); }
std::string Dhms(long s) { return Format("%02ld:%02ld:%02ld:%02ld", s / 86400, s / 3600 % 24, s / 60 % 60, s % 60); }

// The dates and times of a call dialled at second_of_day of `date`, answered after
// `wait` seconds (on the same day, at 23:59:59 at the latest) and talking `talk`.
void Put_Times(std::string& record, const std::string& date, int second_of_day, long wait, long talk) {
  Put(record, F_Dial_Date, date);
  Put(record, F_Dial_Time, Hms(second_of_day));
  Put(record, F_Wait, Dhms(wait));
  Put(record, F_Talk_Date, date);
  Put(record, F_Talk_Time, Hms(std::min<long>(second_of_day + wait, 86399)));
  Put(record, F_Talk_Dur, Dhms(talk));
}

std::string Digits(Sample_Rng& rng, int count) {
  std::string s(static_cast<size_t>(count), '0');
  for (char& c : s) c = static_cast<char>('0' + rng.Below(10));
  return s;
}

// A long-distance number: 8 and ten digits.
std::string Long_Distance_Number(Sample_Rng& rng) {
  std::string s(1, '8');
  s += Digits(rng, 10);
  return s;
}

// A city number of seven digits that does not begin with 0, 1 or 8.
std::string City_Number(Sample_Rng& rng) {
  std::string s(1, static_cast<char>('0' + rng.Between(2, 7)));
  s += Digits(rng, 6);
  return s;
}

// Talk duration in seconds: mostly minutes, a long tail, a few calls over a day.
long Talk_Seconds(Sample_Rng& rng) {
  const uint64_t r = rng.Below(1000);
  if (r < 40) return 0;                                  // not answered
  if (r < 640) return rng.Between(10, 600);              // up to ten minutes
  if (r < 900) return rng.Between(601, 1800);            // up to half an hour
  if (r < 980) return rng.Between(1801, 4 * 3600);       // up to four hours
  if (r < 997) return rng.Between(4 * 3600 + 1, 86399);  // up to a day
  return rng.Between(86400, 3 * 86400);                  // a line left open
}

// Turns a regular record into one of the irregular kinds. The talk duration stays
// readable, so a sample day never needs the bad-duration message.
void Make_Irregular(Sample_Rng& rng, std::string& record) {
  switch (rng.Below(3)) {
    case 0: {  // one field left blank
      int field = static_cast<int>(rng.Below(Field_Count - 1));
      if (field >= F_Talk_Dur) ++field;
      Put(record, field, std::string(static_cast<size_t>(Field_Len[field]), ' '));
      break;
    }
    case 1:  // cut short: after the duration or somewhere in the called party's fields
      record.resize(static_cast<size_t>(rng.Chance(500) ? 73 : rng.Between(74, Record_Length - 1)));
      break;
    default: {  // longer than 127 characters: trailing data the record layout does not know
      const size_t length = static_cast<size_t>(rng.Between(128, 300));
      while (record.size() < length) record += rng.Chance(150) ? ' ' : static_cast<char>('0' + rng.Below(10));
      break;
    }
  }
}

// ---- the working day

// The calls of a weekday by clock hour (relative weights): quiet nights, a morning
// peak at ten to eleven, the lunch dip, an afternoon peak at three.
constexpr int Hour_Weight[24] = {1, 1, 1, 1, 1, 1, 2, 8, 40, 90, 110, 100, 70, 55, 95, 100, 85, 45, 15, 8, 5, 3, 2, 1};

int Working_Second(Sample_Rng& rng) {
  int total = 0;
  for (int w : Hour_Weight) total += w;
  int draw = static_cast<int>(rng.Below(static_cast<uint64_t>(total)));
  int hour = 0;
  while (draw >= Hour_Weight[hour]) draw -= Hour_Weight[hour++];
  return hour * 3600 + static_cast<int>(rng.Below(3600));
}

// Share of a weekday's calls: Saturday a fifth, Sunday a tenth.
long Working_Calls(long weekday_calls, int year, int month, int day) {
  const int week_day = static_cast<int>(std::llround(Encode_Date(year, month, day))) % 7;  // 0: Saturday
  if (week_day == 0) return weekday_calls / 5;
  if (week_day == 1) return weekday_calls / 10;
  return weekday_calls;
}

// Talk of an office call: one in fifteen unanswered, the rest roughly exponential
// around two and a half minutes, never more than an hour.
long Working_Talk_Seconds(Sample_Rng& rng) {
  if (rng.Chance(67)) return 0;
  const double u = (static_cast<double>(rng.Below(1'000'000)) + 0.5) / 1e6;
  return std::clamp(std::lround(-150.0 * std::log(u)), 3L, 3600L);
}

std::string Extension(Sample_Rng& rng) { return std::to_string(rng.Between(2000, 2999)); }

// A mobile number: 89 and nine digits.
std::string Mobile_Number(Sample_Rng& rng) { return "89" + Digits(rng, 9); }

// The number an outgoing call dials: city, long distance or mobile.
std::string Outside_Number(Sample_Rng& rng) {
  const uint64_t r = rng.Below(100);
  if (r < 55) return City_Number(rng);
  if (r < 75) return Long_Distance_Number(rng);
  return Mobile_Number(rng);
}

std::string Working_Record(Sample_Rng& rng, int year, int month, int day, int second_of_day) {
  const Texts& t = Text_Table();
  std::string record(Record_Length, ' ');
  Put(record, F_Module, Format("%02ld", rng.Between(1, 4), 0, 0));
  // Internal 45 %, outgoing 33 %, incoming 18 %, transit 3 %, other 1 %.
  const uint64_t kind_draw = rng.Below(100);
  const int kind = kind_draw < 45 ? 0 : kind_draw < 78 ? 2 : kind_draw < 96 ? 1 : kind_draw < 99 ? 3 : 4;
  Put(record, F_Type, kind < 4 ? t.Counted[kind] : t.Other[rng.Below(3)]);
  Put(record, F_State, rng.Chance(950) ? "-" : "+");
  Put(record, F_Release, t.Release[rng.Below(7)]);

  const long wait = rng.Between(0, 20);
  Put_Times(record, Date_Text(year, month, day), second_of_day, wait, Working_Talk_Seconds(rng));

  const bool from_outside = kind == 1 || kind == 3;
  Put(record, F_Line_Out, (from_outside ? t.Line_Out[1] : t.Line_Out[0]) + Digits(rng, 3));
  Put(record, F_List_Out, from_outside ? City_Number(rng) : Extension(rng));
  Put(record, F_Aon, "1");
  const bool to_outside = kind == 2 || kind == 3;
  Put(record, F_Line_In, (to_outside ? t.Line_In[1] : t.Line_In[0]) + Digits(rng, 3));
  std::string called;
  if (kind == 4)
    called = Format("%02ld", rng.Between(1, 4), 0, 0);
  else if (kind == 3)
    called = Long_Distance_Number(rng);
  else
    called = to_outside ? Outside_Number(rng) : Extension(rng);
  Put(record, F_List_In, called);
  return record;
}

// An outgoing call of extension `from` to `to`, dialled at second_of_day.
std::string Outgoing_Record(int year, int month, int day, int second_of_day, const std::string& from,
                            const std::string& to, long talk) {
  const Texts& t = Text_Table();
  std::string record(Record_Length, ' ');
  Put(record, F_Module, "01");
  Put(record, F_Type, t.Counted[2]);
  Put(record, F_State, "-");
  Put(record, F_Release, t.Release[0]);
  Put_Times(record, Date_Text(year, month, day), second_of_day, 5, talk);
  Put(record, F_Line_Out, t.Line_Out[0] + from.substr(1));
  Put(record, F_List_Out, from);
  Put(record, F_Aon, "1");
  Put(record, F_Line_In, t.Line_In[1] + "001");
  Put(record, F_List_In, to);
  return record;
}

// The suspicious calls of a Wednesday (Sample_Options::Suspicious), by dialling time.
std::vector<std::pair<int, std::string>> Suspicious_Calls(int year, int month, int day) {
  std::vector<std::pair<int, std::string>> calls;
  if (static_cast<int>(std::llround(Encode_Date(year, month, day))) % 7 != 4) return calls;  // 4: Wednesday
  for (int i = 0; i < 7; ++i)
    calls.emplace_back(11 * 3600 + 60 * i, Outgoing_Record(year, month, day, 11 * 3600 + 60 * i, "2992",
                                                           "8916555000" + std::to_string(i), 30));
  calls.emplace_back(14 * 3600, Outgoing_Record(year, month, day, 14 * 3600, "2991", "84951112233", 200 * 60));
  calls.emplace_back(23 * 3600 + 40 * 60,
                     Outgoing_Record(year, month, day, 23 * 3600 + 40 * 60, "2990", "81044207946000", 25 * 60));
  return calls;
}

}  // namespace

std::string Sample_Record(Sample_Rng& rng, int year, int month, int day, int second_of_day) {
  const Texts& t = Text_Table();
  std::string record(Record_Length, ' ');

  Put(record, F_Module, Format("%02ld", rng.Between(1, 12), 0, 0));

  // Call type: internal 35 %, incoming 25 %, outgoing 25 %, transit 12 %, other 3 %.
  const uint64_t kind_draw = rng.Below(100);
  const int kind = kind_draw < 35 ? 0 : kind_draw < 60 ? 1 : kind_draw < 85 ? 2 : kind_draw < 97 ? 3 : 4;
  Put(record, F_Type, kind < 4 ? t.Counted[kind] : t.Other[rng.Below(3)]);
  Put(record, F_State, rng.Chance(850) ? "-" : "+");
  Put(record, F_Release, t.Release[rng.Below(10)]);

  const long wait = rng.Chance(950) ? rng.Between(0, 40) : rng.Between(41, 300);
  Put_Times(record, Date_Text(year, month, day), second_of_day, wait, Talk_Seconds(rng));

  Put(record, F_Line_Out, t.Line_Out[rng.Chance(600) ? 0 : 1] + Digits(rng, 3));
  Put(record, F_List_Out, City_Number(rng));
  Put(record, F_Aon, rng.Chance(700) ? "1" : std::to_string(rng.Below(10)));
  Put(record, F_Line_In, t.Line_In[rng.Chance(600) ? 0 : 1] + Digits(rng, 3));

  std::string called;
  switch (kind) {
    case 2:  // outgoing: long distance or city
      called = rng.Chance(400) ? Long_Distance_Number(rng) : City_Number(rng);
      break;
    case 3:  // transit
      called = Long_Distance_Number(rng);
      break;
    case 4:  // service numbers
      called = Format("%02ld", rng.Between(1, 4), 0, 0) + (rng.Chance(300) ? "1" : "");
      break;
    default:
      called = City_Number(rng);
  }
  Put(record, F_List_In, called);  // padded with blanks to the full width
  return record;
}

std::string Sample_Day(int year, int month, int day, const Sample_Options& options) {
  const uint64_t stamp =
      static_cast<uint64_t>(year) * 10000u + static_cast<uint64_t>(month) * 100u + static_cast<uint64_t>(day);
  Sample_Rng rng(options.Seed ^ (stamp * 0xD6E8FEB86659FD93ull));
  rng.Next();

  const bool working = options.Working_Day;
  const long count =
      std::max(0L, working ? Working_Calls(options.Calls_Per_Day, year, month, day) : options.Calls_Per_Day);
  std::vector<int> seconds(static_cast<size_t>(count));
  for (int& s : seconds) s = working ? Working_Second(rng) : static_cast<int>(rng.Below(86400));
  std::sort(seconds.begin(), seconds.end());

  std::string text;
  text.reserve(static_cast<size_t>(count) * (Record_Length + 4));
  const std::vector<std::pair<int, std::string>> extra =
      options.Suspicious ? Suspicious_Calls(year, month, day) : std::vector<std::pair<int, std::string>>{};
  size_t next_extra = 0;
  for (int s : seconds) {
    for (; next_extra < extra.size() && extra[next_extra].first <= s; ++next_extra)
      text += extra[next_extra].second + "\r\n";
    std::string record = working ? Working_Record(rng, year, month, day, s) : Sample_Record(rng, year, month, day, s);
    if (rng.Chance(options.Irregular_Permille)) Make_Irregular(rng, record);
    text += record;
    text += "\r\n";
  }
  for (; next_extra < extra.size(); ++next_extra) text += extra[next_extra].second + "\r\n";
  return text;
}

int Write_Sample_Days(const std::string& dir, double first, double last, const Sample_Options& options,
                      bool keep_existing) {
  int written = 0;
  for (double d = std::floor(first); d <= std::floor(last); d += 1) {
    const std::string name = Day_File_Name(dir, d);
    if (keep_existing && std::filesystem::exists(name)) continue;
    const Civil_Date_Time c = Decode_Date_Time(d);
    const std::string text = Sample_Day(c.Year, c.Month, c.Day, options);
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + name);
    ++written;
  }
  return written;
}
