// The report text: title, moment of building, period, filter section, statistics,
// column headings and one line per row of the call table.
#include "output/text/report_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "data/call_record.h"
#include "data/cp1251.h"

namespace {

// The report's own texts, converted once from the UTF-8 of this source.
struct Report_Texts {
  std::string Title = Utf8_To_1251("Тарификация АТСКЭ \"Эльтор\"");
  std::string Period = Utf8_To_1251("Данные за период: ");
  std::string Filter_Title = Utf8_To_1251("Параметры выборки");
  std::string Module = Utf8_To_1251("модуль: ");
  std::string State = Utf8_To_1251("состояние: ");
  std::string Calling = Utf8_To_1251("вызывающий: ");
  std::string Called = Utf8_To_1251("вызываемый: ");
  std::string Call_Time = Utf8_To_1251("время звонка: ");
  std::string Talk = Utf8_To_1251("продолжительность: ");
  std::string Stat_Title = Utf8_To_1251("Статистика состоявшихся разговоров");
  // Text before the count, with its trailing blanks (23 characters each).
  std::array<std::string, 5> Stat_Before = {
      Utf8_To_1251("внутренние соединения: "), Utf8_To_1251("исходящие соединения:  "),
      Utf8_To_1251("входящие соединения:   "), Utf8_To_1251("транзитные соединения: "),
      Utf8_To_1251("всего соединений:      ")};
  std::string Heading_1 =
      Utf8_To_1251("№      мод тип сост дата        время     продолжит.   № лин. № сипс.  АОН  № лин. № спис.");
  std::string Heading_2 =
      Utf8_To_1251("                    разговора   разговора разговора    вызывающего          вызываемого");
};

const Report_Texts& Texts() {
  static const Report_Texts texts;
  return texts;
}

// Count and time captions of the five statistics lines, in the order of the lines.
constexpr std::array<std::pair<Stat_Caption_Index, Stat_Caption_Index>, 5> Stat_Lines = {{
    {L_Inner, L_Inner_T},
    {L_Out, L_Out_T},
    {L_In, L_In_T},
    {L_Outer, L_Outer_T},
    {L_Str_Find, L_Str_Find_T},
}};

struct Report_Column {
  int Column;
  size_t Width;
};

// The call-table columns of a row line and their widths; the first one is
// followed by one blank.
constexpr std::array<Report_Column, 12> Report_Columns = {{
    {0, 6},
    {1, 4},
    {2, 4},
    {3, 5},
    {8, 12},
    {9, 10},
    {10, 13},
    {11, 7},
    {12, 9},
    {13, 5},
    {14, 7},
    {15, 27},
}};

// Where a regular record's fields stand in its row line, counted from the blank after
// the row number: every cell of such a record fits its column's width, so each field
// has a fixed place. The record's field of column c is field c - 1.
struct Regular_Place {
  size_t From;  // in the record
  size_t Size;
  size_t To;  // in the line, after the number's blank
};
constexpr size_t Regular_Fields = Report_Columns.size() - 2;  // those of a fixed size
constexpr std::array<Regular_Place, Regular_Fields> Make_Regular_Places() {
  std::array<Regular_Place, Regular_Fields> places{};
  size_t to = 0;
  for (size_t i = 1; i <= Regular_Fields; ++i) {
    const int field = Report_Columns[i].Column - 1;
    places[i - 1] = {static_cast<size_t>(Field_Pos[field] - 1), static_cast<size_t>(Field_Len[field]), to};
    to += Report_Columns[i].Width;
  }
  return places;
}
constexpr std::array<Regular_Place, Regular_Fields> Regular_Places = Make_Regular_Places();
// The last column's place and width, and the line's length after the number's blank.
constexpr size_t Regular_Last_To = Regular_Places.back().To + Report_Columns[Regular_Fields].Width;
constexpr size_t Regular_Tail = Regular_Last_To + Report_Columns.back().Width;
static_assert(Report_Columns.back().Column == Col_Count - 1 && Field_Len[Field_Count - 1] <= 27);
constexpr bool Regular_Fields_Fit() {
  for (size_t i = 1; i < Report_Columns.size(); ++i)
    if (static_cast<size_t>(Field_Len[Report_Columns[i].Column - 1]) > Report_Columns[i].Width) return false;
  return true;
}
static_assert(Regular_Fields_Fit(), "a regular record's cells never move the columns after them");

// The row line of a regular row (Row_Buffer::Regular) into line, which holds at least
// Regular_Line_Max bytes; returns its length. The same bytes as the general way.
constexpr size_t Regular_Line_Max = 16 + 1 + Regular_Tail;
size_t Regular_Row_Line(const Row_Views& cells, char* line) {
  const std::string_view number = cells[0];
  const size_t number_width = std::max(Report_Columns[0].Width, number.size());
  std::memset(line, ' ', Regular_Line_Max);  // (of a known size: no call)
  std::memcpy(line, number.data(), number.size());
  char* const p = line + number_width + 1;
  const char* const record = cells[1].data();  // field 0 starts the record
  [&]<size_t... I>(std::index_sequence<I...>) {
    (std::memcpy(p + Regular_Places[I].To, record + Regular_Places[I].From, Regular_Places[I].Size), ...);
  }
  (std::make_index_sequence<Regular_Fields>{});
  const std::string_view last = cells[Col_Count - 1];
  std::memcpy(p + Regular_Last_To, last.data(), last.size());
  return number_width + 1 + Regular_Tail;
}

void Append_Padded(std::string& out, std::string_view text, size_t width) {
  out.append(text);
  if (text.size() < width) out.append(width - text.size(), ' ');
}

std::string Date_Text(const Civil_Date_Time& dt) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", dt.Day, dt.Month, dt.Year);
  return buf;
}

std::string First_Parameter_Line(const Filter_Settings& f) {
  const Report_Texts& t = Texts();
  std::string s;
  if (f.CB_F_Module) s += t.Module + f.ME_F_Module + "   ";
  if (f.CB_F_State) s += t.State + f.CB_F_Do + "   ";
  if (f.CB_F_Out) s += t.Calling + f.CB_F_TypeOut + " " + f.ME_F_LineOut + " " + f.ME_F_ListOut + "   ";
  if (f.CB_F_In) s += t.Called + f.CB_F_TypeIn + " " + f.ME_F_LineIn + " " + f.ME_F_ListIn;
  return s;
}

std::string Second_Parameter_Line(const Filter_Settings& f) {
  const Report_Texts& t = Texts();
  std::string s;
  if (f.CB_F_Time) s += t.Call_Time + f.ME_F_BTime + "-" + f.ME_F_ETime + "   ";
  if (f.CB_F_Talk) s += t.Talk + f.ME_F_BTalk + "-" + f.ME_F_ETalk;
  return s;
}

}  // namespace

const std::array<Report_Stat_Line, 5>& Report_Stat_Lines() {
  static const std::array<Report_Stat_Line, 5> lines = [] {
    std::array<Report_Stat_Line, 5> l{};
    for (size_t i = 0; i < l.size(); ++i) l[i] = {Texts().Stat_Before[i], Stat_Lines[i].first, Stat_Lines[i].second};
    return l;
  }();
  return lines;
}

std::string Pad_Right(std::string_view text, size_t width) {
  std::string s;
  s.reserve(text.size() < width ? width : text.size());
  Append_Padded(s, text, width);
  return s;
}

void Report_Head_Lines(const Report_Snapshot& snapshot, const std::function<void(std::string_view)>& line) {
  const Report_Texts& t = Texts();
  line(t.Title);

  const Civil_Date_Time& at = snapshot.Built_At;
  std::string moment = Date_Text(at);
  if (at.Hour != 0 || at.Minute != 0 || at.Second != 0) moment += " " + snapshot.Long_Time;
  line(moment);

  line(t.Period + Format_Dd_Mm_Yyyy(snapshot.Period_Start) + "-" + Format_Dd_Mm_Yyyy(snapshot.Period_End));

  if (snapshot.Filter) {
    line("");
    line(t.Filter_Title);
    const std::string first = First_Parameter_Line(*snapshot.Filter);
    if (!first.empty()) line(first);
    const std::string second = Second_Parameter_Line(*snapshot.Filter);
    if (!second.empty()) line(second);
  }
}

std::array<std::string_view, 2> Report_Heading_Lines() { return {Texts().Heading_1, Texts().Heading_2}; }

void Report_Lead_Lines(const Report_Snapshot& snapshot, const std::function<void(std::string_view)>& line) {
  const Report_Texts& t = Texts();
  Report_Head_Lines(snapshot, line);

  line("");
  line(t.Stat_Title);
  for (const Report_Stat_Line& stat : Report_Stat_Lines()) {
    std::string s(stat.Label);
    Append_Padded(s, snapshot.Captions[stat.Count], 10);
    s += t.Talk;
    s += snapshot.Captions[stat.Time];
    line(s);
  }

  line("");
  line(t.Heading_1);
  line(t.Heading_2);
}

// A row line is written into one buffer sized once for the whole line: the blanks of
// the widest line first, then every cell copied to its place.
std::string_view Report_Row_Line(const Row_Buffer& buffer, std::string& s) {
  const Row_Views& cells = buffer.Cells;
  if (s.size() < Regular_Line_Max) s.resize(Regular_Line_Max);
  if (buffer.Regular) return std::string_view(s.data(), Regular_Row_Line(cells, s.data()));
  size_t length = 1;  // the blank after the number
  for (const Report_Column& c : Report_Columns) length += std::max(c.Width, cells[c.Column].size());
  if (s.size() < length) s.resize(length);
  std::memset(s.data(), ' ', length);
  char* p = s.data();
  for (size_t i = 0; i < Report_Columns.size(); ++i) {
    const std::string_view cell = cells[Report_Columns[i].Column];
    if (!cell.empty()) std::memcpy(p, cell.data(), cell.size());  // (an empty cell has no data)
    p += std::max(Report_Columns[i].Width, cell.size()) + (i == 0 ? 1 : 0);
  }
  return std::string_view(s.data(), length);
}

void Report_Build_Lines(const Report_Snapshot& snapshot, Row_Source& rows,
                        const std::function<void(std::string_view)>& line) {
  Report_Lead_Lines(snapshot, line);
  std::string s;
  Row_Buffer buffer;
  while (rows.Next(buffer)) line(Report_Row_Line(buffer, s));
}
