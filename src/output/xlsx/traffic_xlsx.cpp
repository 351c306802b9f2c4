/*
 * Fills an already open workbook with three sheets drawn from one Traffic_Result, which is only
 * read. The book takes cells for its current sheet alone, row by row and left to right, so each
 * sheet function adds its sheet, fills it from the top and is done before the next begins. Moments
 * and clock times become fractions of a day, which the cell styles then show. Nothing here reports
 * a failure: the book keeps the first one for its Close.
 */
#include "output/xlsx/traffic_xlsx.h"

#include <array>
#include <string>
#include <utility>

#include "output/text/traffic_text.h"

namespace {

// The call types' names, in the order of Traffic_Type.
constexpr std::array<const char*, Traffic_Type_Count> Type_Names{"внутренние", "входящие", "исходящие", "транзитные",
                                                                 "прочие"};

// Sums the days of the period only; Outside_Calls stays out of it and gets its own row in
// Days_Sheet. No days give 0.
int64_t Calls_In_Period(const Traffic_Result& t) {
  int64_t calls = 0;
  for (const Traffic_Day& d : t.Days) calls += d.Calls;
  return calls;
}

// One figure: its label in the first column, its value in the second.
void Figure(Xlsx_Book& book, int& row, const std::string& label, double value, Xlsx_Style style) {
  // The label goes first because a row's cells must come from left to right. The row counter is
  // the caller's, so a figure that is skipped leaves no gap.
  book.Text(row, 0, label);
  book.Number(row, 1, value, style);
  ++row;
}

// The busy hour of the working days, the average daily peak hour, the lines each
// needs, and the one the picture's title sizes the lines by.
void Sizing_Figures(Xlsx_Book& book, int& row, const Traffic_Result& t) {
  ++row;
  Figure(book, row, "Рабочих суток (пн–пт)", t.Working_Days, Xlsx_Style::Whole);
  // Without working days their busy hour is left out, while the daily peak figures below are still
  // written.
  if (t.Working_Days > 0) {
    // The remainder drops whole days and the division gives the fraction of a day that Clock
    // shows: 2070 % 1440 = 630, and 630 / 1440.0 = 0.4375, shown as 10:30.
    Figure(book, row, "Час наибольшей нагрузки рабочих дней, начало", (t.Working_Busy_Start % 1440) / 1440.0,
           Xlsx_Style::Clock);
    Figure(book, row, "Час наибольшей нагрузки рабочих дней, Эрл", t.Working_Busy.Erlangs, Xlsx_Style::Fixed);
    Figure(book, row, "Линий при потерях 1 % (рабочие дни)", static_cast<double>(t.Working_Busy.Lines_1),
           Xlsx_Style::Whole);
    Figure(book, row, "Линий при потерях 5 % (рабочие дни)", static_cast<double>(t.Working_Busy.Lines_5),
           Xlsx_Style::Whole);
  }
  Figure(book, row, "Средний суточный час наибольшей нагрузки, Эрл", t.Daily_Peak.Erlangs, Xlsx_Style::Fixed);
  Figure(book, row, "Линий при потерях 1 % (средний суточный час)", static_cast<double>(t.Daily_Peak.Lines_1),
         Xlsx_Style::Whole);
  Figure(book, row, "Линий при потерях 5 % (средний суточный час)", static_cast<double>(t.Daily_Peak.Lines_5),
         Xlsx_Style::Whole);
  book.Text(row, 0, "Линии в заголовке рисунка — по нагрузке");
  // The value is a Windows-1251 text, so it cannot go through Figure, and the row is advanced by
  // hand.
  book.Text_1251(row, 1, Traffic_Basis_Name(Traffic_Highest(t)), Xlsx_Style::General);
  ++row;
}

void Figures_Sheet(Xlsx_Book& book, const Traffic_Result& t) {
  book.Add_Sheet("Показатели");
  book.Columns(0, 0, 48, Xlsx_Style::General);
  book.Columns(1, 1, 20, Xlsx_Style::General);
  int row = 0;
  Figure(book, row, "Первые сутки периода", static_cast<double>(t.Period.First_Day), Xlsx_Style::Date);
  // The last day is inclusive: a period of 7 days from day 45000 ends on 45006.
  Figure(book, row, "Последние сутки периода", static_cast<double>(t.Period.First_Day + t.Period.Days - 1),
         Xlsx_Style::Date);
  Figure(book, row, "Суток", t.Period.Days, Xlsx_Style::Whole);
  Figure(book, row, "Записей", static_cast<double>(t.Records), Xlsx_Style::Whole);
  Figure(book, row, "Не учтено (дата, время или продолжительность не распознаны)", static_cast<double>(t.Left_Out),
         Xlsx_Style::Whole);
  Figure(book, row, "Звонков, начатых в периоде", static_cast<double>(Calls_In_Period(t)), Xlsx_Style::Whole);
  ++row;
  if (t.Peak_Calls == 0) {  // no busy hour, peak or lines to tell: the figures' one line
    book.Text_1251(row, 0, Traffic_Figure_Lines(t, '.').front(), Xlsx_Style::General);
    return;
  }
  Figure(book, row, "Час наибольшей нагрузки, начало", (t.Busy_Start % 1440) / 1440.0, Xlsx_Style::Clock);
  Figure(book, row, "Час наибольшей нагрузки, Эрл", t.Busy_Erlangs, Xlsx_Style::Fixed);
  Figure(book, row, "Наибольшее число одновременных разговоров", static_cast<double>(t.Peak_Calls), Xlsx_Style::Whole);
  // Seconds become days with a fraction; the cast comes before the division, so the time of day
  // survives: 3888043200 / 86400 = 45000.5, noon of day 45000.
  if (t.Peak_At) Figure(book, row, "Впервые", static_cast<double>(*t.Peak_At) / 86400, Xlsx_Style::Date_Time);
  Figure(book, row, "Линий при потерях 1 %", static_cast<double>(t.Lines_1), Xlsx_Style::Whole);
  Figure(book, row, "Линий при потерях 5 %", static_cast<double>(t.Lines_5), Xlsx_Style::Whole);
  // Fixed adds no percent sign and does not scale, hence the factor: 0.0125 is shown as 1.250.
  Figure(book, row, "Потери при " + std::to_string(t.Peak_Calls) + " линиях, %", t.Peak_Blocking * 100.0,
         Xlsx_Style::Fixed);
  Sizing_Figures(book, row, t);
}

void Hours_Sheet(Xlsx_Book& book, const Traffic_Result& t) {
  book.Add_Sheet("По часам");
  // The hour, then a pair of columns for each type and one pair for the total: five types give 13,
  // so the last column is 12. The loops below match this only while Traffic_Shown_Order holds
  // Traffic_Type_Count entries.
  constexpr int Columns = 1 + 2 * (Traffic_Type_Count + 1);
  book.Columns(0, 0, 8, Xlsx_Style::Clock);
  book.Columns(1, Columns - 1, 13, Xlsx_Style::General);
  book.Freeze_Title_Row();
  // Must come before the first title, since a row's height cannot follow its cells.
  book.Row_Height(0, 31.5);
  book.Text(0, 0, "Час", Xlsx_Style::Title);
  int column = 1;
  for (int type : Traffic_Shown_Order) {
    book.Text(0, column++, std::string(Type_Names[type]) + ", вызовов", Xlsx_Style::Title);
    book.Text(0, column++, std::string(Type_Names[type]) + ", Эрл", Xlsx_Style::Title);
  }
  book.Text(0, column++, "всего, вызовов", Xlsx_Style::Title);
  book.Text(0, column, "всего, Эрл", Xlsx_Style::Title);
  for (int h = 0; h < 24; ++h) {
    const int row = h + 1;
    book.Number(row, 0, h / 24.0, Xlsx_Style::Clock);
    column = 1;
    // The same order as in the title loop keeps each value under its title; the arrays are indexed
    // by the type, not by its place in that order.
    for (int type : Traffic_Shown_Order) {
      book.Number(row, column++, static_cast<double>(t.Hour_Calls[h][type]), Xlsx_Style::Whole);
      book.Number(row, column++, t.Hour_Erlangs[h][type], Xlsx_Style::Fixed);
    }
    book.Number(row, column++, static_cast<double>(t.Hour_Total_Calls[h]), Xlsx_Style::Whole);
    book.Number(row, column, t.Hour_Total_Erlangs[h], Xlsx_Style::Fixed);
  }
  book.Filter(24, Columns - 1);
}

void Days_Sheet(Xlsx_Book& book, const Traffic_Result& t) {
  book.Add_Sheet("По суткам");
  book.Columns(0, 0, 13, Xlsx_Style::Date);
  book.Columns(1, 2, 12, Xlsx_Style::General);
  book.Freeze_Title_Row();
  book.Text(0, 0, "Дата", Xlsx_Style::Title);
  book.Text(0, 1, "Вызовов", Xlsx_Style::Title);
  book.Text(0, 2, "Эрл·ч", Xlsx_Style::Title);
  int row = 0;
  for (const Traffic_Day& d : t.Days) {
    ++row;
    book.Number(row, 0, static_cast<double>(d.Day), Xlsx_Style::Date);
    book.Number(row, 1, static_cast<double>(d.Calls), Xlsx_Style::Whole);
    book.Number(row, 2, d.Erlang_Hours, Xlsx_Style::Fixed);
  }
  // Called before the row for calls outside the period, which so stays out of the filtered range.
  // Here row is the last day's row, or 0 when there are no days.
  book.Filter(row, 2);
  // Either figure alone is enough for the row.
  if (t.Outside_Calls != 0 || t.Outside_Erlang_Hours != 0) {
    ++row;
    book.Text(row, 0, "вне периода");
    book.Number(row, 1, static_cast<double>(t.Outside_Calls), Xlsx_Style::Whole);
    book.Number(row, 2, t.Outside_Erlang_Hours, Xlsx_Style::Fixed);
  }
}

}  // namespace

void Traffic_Xlsx_Sheets(Xlsx_Book& book, const Traffic_Result& traffic) {
  Figures_Sheet(book, traffic);
  Hours_Sheet(book, traffic);
  Days_Sheet(book, traffic);
}
