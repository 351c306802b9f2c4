#include "output/xlsx/xlsx_cells.h"

#include <algorithm>
#include <cmath>

#include "data/date_time.h"
#include "data/sheet_file.h"

namespace {

constexpr double Day_Seconds = 86400;
// 1 March 1900: from this day on the spreadsheets' day numbers are the program's.
constexpr int64_t First_Spreadsheet_Day = 61;

int64_t Digits_Value(std::string_view digits) {
  int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// "DD:HH:MM:SS" with two digits in every part; the parts count as they stand, so that
// the seconds are those the statistics count for the same text.
std::optional<int64_t> Duration_Seconds(std::string_view text) {
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != ':') return std::nullopt;
  int64_t seconds = 0;
  for (const int64_t unit : {86400, 3600, 60, 1}) {
    const std::string_view part = text.substr(0, 2);
    if (!All_Digits(part)) return std::nullopt;
    seconds += Digits_Value(part) * unit;
    text.remove_prefix(std::min<size_t>(3, text.size()));
  }
  return seconds;
}

// A date-time value as a date (or with its time of day), or as text where spreadsheets
// count days differently (before 1 March 1900).
void Moment_Cell(Xlsx_Book& book, int row, int column, double value, Xlsx_Style style) {
  if (value >= 61)
    book.Number(row, column, style == Xlsx_Style::Date ? std::floor(value) : value, style);
  else
    book.Text_1251(row, column, Format_Dd_Mm_Yyyy(value), Xlsx_Style::General);
}

}  // namespace

const std::array<Xlsx_Kind, Col_Count> Call_Column_Kind{
    Xlsx_Kind::Whole,     // №
    Xlsx_Kind::Text,      // module
    Xlsx_Kind::Text,      // call type
    Xlsx_Kind::Text,      // state
    Xlsx_Kind::Text,      // release
    Xlsx_Kind::Date,      // date of dialling
    Xlsx_Kind::Time,      // time of dialling
    Xlsx_Kind::Duration,  // waiting time
    Xlsx_Kind::Date,      // date of the conversation
    Xlsx_Kind::Time,      // time of the conversation
    Xlsx_Kind::Duration,  // talk duration
    Xlsx_Kind::Text,      // calling line
    Xlsx_Kind::Text,      // calling list number
    Xlsx_Kind::Text,      // caller's category
    Xlsx_Kind::Text,      // called line
    Xlsx_Kind::Text,      // called list number
};

std::optional<double> Xlsx_Number(Xlsx_Kind kind, std::string_view text) {
  switch (kind) {
    case Xlsx_Kind::Text:
      return std::nullopt;
    case Xlsx_Kind::Whole:
      // At most 15 digits, which a spreadsheet's number holds exactly.
      if (text.empty() || !All_Digits(text) || text.size() > 15 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
      return static_cast<double>(Digits_Value(text));
    case Xlsx_Kind::Date: {
      const std::optional<int64_t> day = Parse_Dd_Mm_Yyyy(text);
      if (!day || *day < First_Spreadsheet_Day) return std::nullopt;
      return static_cast<double>(*day);
    }
    case Xlsx_Kind::Time: {
      const std::optional<int32_t> second = Parse_Hh_Mm_Ss(text);
      if (!second) return std::nullopt;
      return *second / Day_Seconds;
    }
    case Xlsx_Kind::Duration: {
      const std::optional<int64_t> seconds = Duration_Seconds(text);
      if (!seconds) return std::nullopt;
      return static_cast<double>(*seconds) / Day_Seconds;
    }
  }
  return std::nullopt;
}

std::optional<int64_t> Caption_Seconds(std::string_view caption) {
  const bool negative = !caption.empty() && caption[0] == '-';
  if (negative) caption.remove_prefix(1);
  const size_t colon = caption.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 12 || caption.size() != colon + 9) return std::nullopt;
  const std::string_view days = caption.substr(0, colon);
  if (!All_Digits(days)) return std::nullopt;
  // The rest as a duration of zero days.
  std::string rest = "00";
  rest.append(caption.substr(colon));
  const std::optional<int64_t> seconds = Duration_Seconds(rest);
  if (!seconds) return std::nullopt;
  const int64_t total = Digits_Value(days) * 86400 + *seconds;
  return negative ? -total : total;
}

int Xlsx_Period_Rows(Xlsx_Book& book, int row, const Report_Snapshot& snapshot) {
  book.Text(row, 0, "Данные за период");
  Moment_Cell(book, row, 1, snapshot.Period_Start, Xlsx_Style::Date);
  Moment_Cell(book, row, 2, snapshot.Period_End, Xlsx_Style::Date);
  book.Text(row + 1, 0, "Отчет построен");
  Moment_Cell(book, row + 1, 1, Encode_Date_Time(snapshot.Built_At), Xlsx_Style::Date_Time);
  return row + 2;
}
