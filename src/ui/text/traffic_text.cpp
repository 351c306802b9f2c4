/*
 * Lays out an already computed traffic result as fixed-width text, one line per callback call.
 * Traffic_Text_Lines writes the tables and ends with the lines of Traffic_Figure_Lines, which can
 * also be used alone. The columns line up because headings are padded after conversion to
 * Windows-1251, where a character is one byte.
 */
#include "ui/text/traffic_text.h"

#include <algorithm>
#include <cstdio>

#include "data/cp1251.h"
#include "data/date_time.h"

namespace {

constexpr int64_t Day_Seconds = 86400;

// The values must match the format, as with printf. A result over 255 characters is cut, and a
// failed conversion (negative n) gives an empty string, so the copy never reads past the buffer.
std::string Format(const char* format, auto... values) {
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf, format, values...);
  return std::string(buf, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1)));
}

// The short names of the types, in Traffic_Type order.
constexpr std::array<const char*, Traffic_Type_Count> Type_Short_Names{"вн", "вх", "ис", "тр", "пр"};

}  // namespace

std::string Traffic_Moment_Text(int64_t seconds) {
  int64_t day = seconds / Day_Seconds;
  int64_t second = seconds % Day_Seconds;
  // Division rounds toward zero, so a moment before the epoch needs a step back: -1 gives day 0
  // and second -1, corrected to day -1 and second 86399, which is 23:59:59.
  if (second < 0) {
    second += Day_Seconds;
    --day;
  }
  return Format_Dd_Mm_Yyyy(static_cast<double>(day)) + Format(" %02d:%02d:%02d", static_cast<int>(second / 3600),
                                                              static_cast<int>(second / 60 % 60),
                                                              static_cast<int>(second % 60));
}

std::string Traffic_Clock_Text(int minutes) {
  // Wraps into one day from either side: 1500 becomes 60, "01:00", and -30 becomes 1410, "23:30".
  minutes = ((minutes % 1440) + 1440) % 1440;
  return Format("%02d:%02d", minutes / 60, minutes % 60);
}

std::vector<std::string> Traffic_Figure_Lines(const Traffic_Result& t) {
  std::vector<std::string> lines;
  // The end of the hour may pass midnight and wraps: a start of 1410 gives "23:30-00:30".
  lines.push_back(Utf8_To_1251("Час наибольшей нагрузки: ") + Traffic_Clock_Text(t.Busy_Start) + "-" +
                  Traffic_Clock_Text(t.Busy_Start + 60) + ", " + Format("%.3f", t.Busy_Erlangs) + Utf8_To_1251(" Эрл"));
  std::string peak = Utf8_To_1251("Наибольшее число одновременных разговоров: ") + std::to_string(t.Peak_Calls);
  if (t.Peak_At) peak += Utf8_To_1251(", впервые ") + Traffic_Moment_Text(*t.Peak_At);
  lines.push_back(peak);
  lines.push_back(Utf8_To_1251("Линий при потерях 1 %: ") + std::to_string(t.Lines_1));
  lines.push_back(Utf8_To_1251("Линий при потерях 5 %: ") + std::to_string(t.Lines_5));
  // Peak_Blocking is a fraction: 0.0123 is printed as "1.230 %".
  lines.push_back(Utf8_To_1251("Потери при ") + std::to_string(t.Peak_Calls) + Utf8_To_1251(" линиях: ") +
                  Format("%.3f %%", t.Peak_Blocking * 100.0));
  return lines;
}

void Traffic_Text_Lines(const Traffic_Result& t, const std::function<void(std::string_view)>& line) {
  const double first = static_cast<double>(t.Period.First_Day);
  // The last day is included: 7 days from day 100 end on day 106.
  const double last = static_cast<double>(t.Period.First_Day + t.Period.Days - 1);
  line(Utf8_To_1251("Нагрузка за период: ") + Format_Dd_Mm_Yyyy(first) + "-" + Format_Dd_Mm_Yyyy(last) +
       Utf8_To_1251(", суток: ") + std::to_string(t.Period.Days));
  line(Utf8_To_1251("Записей: ") + std::to_string(t.Records) +
       Utf8_To_1251(", не учтено (дата, время или продолжительность разговора не распознаны): ") +
       std::to_string(t.Left_Out));
  line("");
  line(Utf8_To_1251("Нагрузка по часам суток (Эрл в среднем за сутки периода, вызовы за период)"));
  std::string head = Utf8_To_1251("час");
  auto cell = [&head](const std::string& text) {
    // 13 is the space and 12 places of each number in the rows below. A longer heading still gets
    // one space before it.
    head += std::string(text.size() < 13 ? 13 - text.size() : 1, ' ') + text;
  };
  auto head_cells = [&cell](const std::string& name) {
    // The name is still UTF-8 here, so it is joined first and converted once.
    cell(Utf8_To_1251(name + ":выз"));
    cell(Utf8_To_1251(name + ":Эрл"));
  };
  for (int type : Traffic_Shown_Order) head_cells(Type_Short_Names[static_cast<size_t>(type)]);
  head_cells("всего");
  line(head);
  for (size_t h = 0; h < 24; ++h) {
    std::string row = Format("%3d", static_cast<int>(h));
    // The same order as in the heading loop keeps each pair of numbers under its type; the arrays
    // themselves are indexed by type.
    for (int type : Traffic_Shown_Order) {
      const size_t k = static_cast<size_t>(type);
      row += Format(" %12lld %12.3f", static_cast<long long>(t.Hour_Calls[h][k]), t.Hour_Erlangs[h][k]);
    }
    row += Format(" %12lld %12.3f", static_cast<long long>(t.Hour_Total_Calls[h]), t.Hour_Total_Erlangs[h]);
    line(row);
  }
  line("");
  line(Utf8_To_1251("Нагрузка по суткам"));
  line(Utf8_To_1251("дата            вызовов        Эрл-ч"));
  for (const Traffic_Day& d : t.Days)
    line(Format_Dd_Mm_Yyyy(static_cast<double>(d.Day)) +
         Format(" %12lld %12.3f", static_cast<long long>(d.Calls), d.Erlang_Hours));
  // Shown just when something fell outside the period. Its label is 11 characters against 10 for a
  // date, so its format drops the leading space to keep the columns aligned.
  if (t.Outside_Calls != 0 || t.Outside_Erlang_Hours != 0)
    line(Utf8_To_1251("вне периода") +
         Format("%12lld %12.3f", static_cast<long long>(t.Outside_Calls), t.Outside_Erlang_Hours));
  line("");
  for (const std::string& figure : Traffic_Figure_Lines(t)) line(figure);
}
