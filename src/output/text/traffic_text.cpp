/*
 * Turns a computed traffic result into Windows-1251 lines for three readers: the full report, the
 * window's panel and the title of the charts' picture. The panel and the title come back as
 * vectors, while the report goes line by line to a callback. They share the period line, and the
 * panel and the report also share the figure lines. Russian literals are UTF-8 in the source and
 * pass through W before they are joined; digits and ASCII signs are added as they are. A
 * Peak_Calls of zero means no occupied time in the period and replaces the figures with a single
 * sentence.
 */
#include "output/text/traffic_text.h"

#include <algorithm>
#include <cstdio>

#include "data/cp1251.h"
#include "data/date_time.h"

namespace {

constexpr int64_t Day_Seconds = 86400;

// snprintf returns the length the whole text would have had, so the count is clamped to what buf
// holds: 300 becomes 255, and a negative error result becomes 0 and gives an empty string.
std::string Format(const char* format, auto... values) {
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf, format, values...);
  return std::string(buf, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1)));
}

// A fraction with three decimals and the given decimal point.
std::string Fixed(double value, char decimal_point) {
  // With ',' as the point, 1.5 becomes "1,500"; the swap works on the finished text, so the
  // caller's choice needs no change of locale.
  std::string text = Format("%.3f", value);
  std::replace(text.begin(), text.end(), '.', decimal_point);
  return text;
}

// Right-aligned in `width` characters, one blank before it at the least.
std::string Cell(const std::string& text, size_t width) {
  // The width counts bytes, which equal characters only once the text is Windows-1251. "1234" in
  // 13 gets nine blanks; a text of 13 or more still gets one, so neighbours never run together but
  // the row grows longer.
  return std::string(text.size() < width ? width - text.size() : 1, ' ') + text;
}

std::string W(const char* utf8) { return Utf8_To_1251(utf8); }

// The short names of the types, in Traffic_Type order.
constexpr std::array<const char*, Traffic_Type_Count> Type_Short_Names{"вн", "вх", "ис", "тр", "пр"};

// The sum covers the days of the period only; calls outside it are kept apart in Outside_Calls.
int64_t Calls_In_Period(const Traffic_Result& t) {
  int64_t calls = 0;
  for (const Traffic_Day& d : t.Days) calls += d.Calls;
  return calls;
}

// Without occupied time in the period there is no busy hour, peak or lines to tell.
std::string No_Traffic_Line(const Traffic_Result& t) {
  // Reached when the peak is zero: calls may still have started in the period without any
  // conversation, and the two cases get different sentences.
  return W(Calls_In_Period(t) == 0 ? "Нет звонков за период" : "Нет разговоров за период");
}

std::string Busy_Hour_Line(const Traffic_Result& t, char decimal_point) {
  // The end is the start plus 60 minutes and may pass midnight: a start of 1410 gives 1470, which
  // Traffic_Clock_Text wraps to "00:30".
  return W("Час наибольшей нагрузки: ") + Traffic_Clock_Text(t.Busy_Start) + "-" +
         Traffic_Clock_Text(t.Busy_Start + 60) + ", " + Fixed(t.Busy_Erlangs, decimal_point) + W(" Эрл");
}

// The lines a sizing needs: ", линий при потерях 1 %: N, 5 %: M".
std::string Sizing_Lines(const Traffic_Sizing& sizing) {
  return W(", линий при потерях 1 %: ") + std::to_string(sizing.Lines_1) + W(", 5 %: ") +
         std::to_string(sizing.Lines_5);
}

std::string Working_Busy_Line(const Traffic_Result& t, char decimal_point) {
  // The bracket opened here is closed by both returns below, so a new branch must close it as
  // well.
  const std::string head = W("Час наибольшей нагрузки рабочих дней (пн–пт");
  if (t.Working_Days == 0) return head + W("): в периоде их нет");
  return head + W(", суток: ") + std::to_string(t.Working_Days) + "): " + Traffic_Clock_Text(t.Working_Busy_Start) +
         "-" + Traffic_Clock_Text(t.Working_Busy_Start + 60) + ", " + Fixed(t.Working_Busy.Erlangs, decimal_point) +
         W(" Эрл") + Sizing_Lines(t.Working_Busy);
}

std::string Daily_Peak_Line(const Traffic_Result& t, char decimal_point) {
  return W("Средний суточный час наибольшей нагрузки: ") + Fixed(t.Daily_Peak.Erlangs, decimal_point) + W(" Эрл") +
         Sizing_Lines(t.Daily_Peak);
}

void Hour_Rows(const Traffic_Result& t, char decimal_point, const std::function<void(std::string_view)>& line) {
  line(W("Нагрузка по часам суток (Эрл в среднем за сутки периода, вызовы за период)"));
  std::string head = W("час");
  auto head_cells = [&head](const std::string& name) {
    // The name is converted before it is padded: "вн:выз" is 11 bytes in UTF-8 but 6 characters in
    // Windows-1251, and only the latter gives the 7 blanks that line the heading up with its
    // column.
    head += Cell(W((name + ":выз").c_str()), 13);
    head += Cell(W((name + ":Эрл").c_str()), 13);
  };
  for (int type : Traffic_Shown_Order) head_cells(Type_Short_Names[static_cast<size_t>(type)]);
  head_cells("всего");
  line(head);
  for (size_t h = 0; h < 24; ++h) {
    // Three characters, as wide as the heading "час", so that the 13-character cells after it
    // stand under their titles.
    std::string row = Format("%3d", static_cast<int>(h));
    for (int type : Traffic_Shown_Order) {
      // The hourly arrays are indexed by the type's own value, not by its place on the line; the
      // loop's order alone decides the columns, as it does for the heading.
      const size_t k = static_cast<size_t>(type);
      row += Cell(std::to_string(t.Hour_Calls[h][k]), 13) + Cell(Fixed(t.Hour_Erlangs[h][k], decimal_point), 13);
    }
    row += Cell(std::to_string(t.Hour_Total_Calls[h]), 13) + Cell(Fixed(t.Hour_Total_Erlangs[h], decimal_point), 13);
    line(row);
  }
}

}  // namespace

std::string Traffic_Moment_Text(int64_t seconds) {
  int64_t day = seconds / Day_Seconds;
  int64_t second = seconds % Day_Seconds;
  // Division in C++ rounds toward zero, so moments before the epoch need a step down to the
  // previous day: -1 gives day 0 and second -1, corrected to day -1 and 86399, that is 23:59:59 of
  // 29.12.1899.
  if (second < 0) {
    second += Day_Seconds;
    --day;
  }
  return Format_Dd_Mm_Yyyy(static_cast<double>(day)) + Format(" %02d:%02d:%02d", static_cast<int>(second / 3600),
                                                              static_cast<int>(second / 60 % 60),
                                                              static_cast<int>(second % 60));
}

std::string Traffic_Clock_Text(int minutes) {
  // The second remainder brings negative minutes into 0..1439 too: -30 becomes 1410, shown as
  // "23:30".
  minutes = ((minutes % 1440) + 1440) % 1440;
  return Format("%02d:%02d", minutes / 60, minutes % 60);
}

std::string Traffic_Period_Line(const Traffic_Result& t) {
  const double first = static_cast<double>(t.Period.First_Day);
  // The last day belongs to the period, hence the minus one: a period of one day shows the same
  // date twice.
  const double last = static_cast<double>(t.Period.First_Day + t.Period.Days - 1);
  return W("Нагрузка за период: ") + Format_Dd_Mm_Yyyy(first) + "-" + Format_Dd_Mm_Yyyy(last) + W(", суток: ") +
         std::to_string(t.Period.Days);
}

std::vector<std::string> Traffic_Figure_Lines(const Traffic_Result& t, char decimal_point) {
  if (t.Peak_Calls == 0) return {No_Traffic_Line(t)};
  std::vector<std::string> lines;
  lines.push_back(Busy_Hour_Line(t, decimal_point));
  std::string peak = W("Наибольшее число одновременных разговоров: ") + std::to_string(t.Peak_Calls);
  // The moment is optional, and without it the line ends after the count.
  if (t.Peak_At) peak += W(", впервые ") + Traffic_Moment_Text(*t.Peak_At);
  lines.push_back(peak);
  lines.push_back(W("Линий при потерях 1 %: ") + std::to_string(t.Lines_1));
  lines.push_back(W("Линий при потерях 5 %: ") + std::to_string(t.Lines_5));
  // Peak_Blocking is a fraction, shown as a percentage: 0.0125 is written as "1,250 %" with a
  // decimal comma.
  lines.push_back(W("Потери при ") + std::to_string(t.Peak_Calls) + W(" линиях: ") +
                  Fixed(t.Peak_Blocking * 100.0, decimal_point) + " %");
  lines.push_back(Working_Busy_Line(t, decimal_point));
  lines.push_back(Daily_Peak_Line(t, decimal_point));
  return lines;
}

std::string Traffic_Basis_Name(Traffic_Basis basis) {
  switch (basis) {
    case Traffic_Basis::Working_Busy_Hour:
      return W("час наибольшей нагрузки рабочих дней");
    case Traffic_Basis::Daily_Peak:
      return W("средний суточный час наибольшей нагрузки");
    case Traffic_Basis::Busy_Hour:
      break;
  }
  // Busy_Hour leaves the switch to arrive here, so the function returns a name for a value outside
  // the cases as well.
  return W("час наибольшей нагрузки");
}

std::vector<std::string> Traffic_Panel_Lines(const Traffic_Result& t, char decimal_point) {
  // The records of the table, of which the calls that started in the period: not the
  // statistics panel's counts (records read, calls of a counted type).
  std::vector<std::string> lines{Traffic_Period_Line(t), W("Записей в таблице: ") + std::to_string(t.Records),
                                 W("из них звонков, начатых в периоде: ") + std::to_string(Calls_In_Period(t))};
  if (t.Left_Out > 0)
    lines.push_back(W("Не учтено (дата, время или продолжительность не распознаны): ") + std::to_string(t.Left_Out));
  lines.emplace_back();
  // The loop keeps the returned vector alive until it ends, so its strings can be moved out
  // instead of copied.
  for (std::string& figure : Traffic_Figure_Lines(t, decimal_point)) lines.push_back(std::move(figure));
  return lines;
}

std::vector<std::string> Traffic_Title_Lines(const Traffic_Result& t, char decimal_point) {
  if (t.Peak_Calls == 0) return {Traffic_Period_Line(t), No_Traffic_Line(t)};
  // The lines for the highest of the three figures, and which one it is.
  const Traffic_Basis basis = Traffic_Highest(t);
  // The numbers and the name in the last line both come from this one basis, so they cannot speak
  // of different figures.
  const Traffic_Sizing sizing = Traffic_Sizing_Of(t, basis);
  return {Traffic_Period_Line(t), Busy_Hour_Line(t, decimal_point),
          W("Линий при потерях 1 %: ") + std::to_string(sizing.Lines_1) + W(", при потерях 5 %: ") +
              std::to_string(sizing.Lines_5) + W(" (по наибольшей нагрузке: ") + Traffic_Basis_Name(basis) + ", " +
              Fixed(sizing.Erlangs, decimal_point) + W(" Эрл)")};
}

void Traffic_Text_Lines(const Traffic_Result& t, char decimal_point,
                        const std::function<void(std::string_view)>& line) {
  line(Traffic_Period_Line(t));
  line(W("Записей: ") + std::to_string(t.Records) +
       W(", не учтено (дата, время или продолжительность разговора не распознаны): ") + std::to_string(t.Left_Out));
  line("");
  Hour_Rows(t, decimal_point, line);
  line("");
  line(W("Нагрузка по суткам"));
  // Spaced by hand to match the rows below: a date of 10 characters and a cell of 13 end at 23,
  // the next cell at 36, just where the two headings end.
  line(W("дата            вызовов        Эрл-ч"));
  for (const Traffic_Day& d : t.Days)
    line(Format_Dd_Mm_Yyyy(static_cast<double>(d.Day)) + Cell(std::to_string(d.Calls), 13) +
         Cell(Fixed(d.Erlang_Hours, decimal_point), 13));
  // "вне периода" is 11 characters against a date's 10, so its first cell is 12 wide instead of 13
  // and both columns still end at 23 and 36.
  if (t.Outside_Calls != 0 || t.Outside_Erlang_Hours != 0)
    line(W("вне периода") + Cell(std::to_string(t.Outside_Calls), 12) +
         Cell(Fixed(t.Outside_Erlang_Hours, decimal_point), 13));
  line("");
  for (const std::string& figure : Traffic_Figure_Lines(t, decimal_point)) line(figure);
}
