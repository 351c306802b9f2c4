/*
 * Writes a charges report into an open workbook, one sheet per view: subscribers, directions,
 * departments, the comparison, general totals and unrated numbers. The tables run through
 * Table_Sheets, which hands out row numbers, opens a further sheet when one is full and places the
 * totals row; the functions around it fill the cells of the row they were given. Departments need
 * a subscriber directory and the comparison needs a second period's data, so those two sheets may
 * be absent. Nearly all totals are taken from the computed result instead of being added up here.
 * The general totals sheet has a fixed layout and counts its own rows.
 */
#include "output/xlsx/charges_xlsx.h"

#include <array>
#include <string>
#include <string_view>

#include "output/xlsx/xlsx_cells.h"
#include "processing/statistics.h"

namespace {

// Sums stay whole kopecks until they reach a cell, so adding them up has no rounding: 12345
// becomes 123.45 only here.
double Rubles(int64_t kopecks) { return static_cast<double>(kopecks) / 100; }

// A count in a cell.
void Count(Xlsx_Book& book, int row, int column, int64_t value) {
  book.Number(row, column, static_cast<double>(value), Xlsx_Style::Whole);
}

// Seconds as a duration; a negative sum (durations with a minus in a part) has no
// spreadsheet duration and stays the report's text.
void Duration(Xlsx_Book& book, int row, int column, int64_t seconds) {
  // A spreadsheet duration is a fraction of a day: 5400 seconds become 0.0625, shown as an hour
  // and a half.
  if (seconds >= 0)
    book.Number(row, column, static_cast<double>(seconds) / 86400, Xlsx_Style::Duration);
  else
    book.Text_1251(row, column, Sec_To_Dur(seconds), Xlsx_Style::General);
}

// The sheets of one table: its column titles and widths, the title row kept in view. A
// table of more rows than a sheet holds goes on over sheets "NAME (2)", "NAME (3)"
// and so on, each with its titles and its autofilter; the totals row follows the last
// row of the table.
template <size_t N>
class Table_Sheets {
 public:
  // The book and both arrays are kept by reference and must outlive the object; the arrays used
  // here are constants of the file. The first sheet is added at once, so a table without rows
  // still shows its titles and totals.
  Table_Sheets(Xlsx_Book& book, std::string_view name, const std::array<std::string_view, N>& titles,
               const std::array<double, N>& widths, int sheet_rows)
      : Book(book), Name(name), Titles(titles), Widths(widths), Sheet_Rows(sheet_rows) {
    Start();
  }

  // The row of the next table row, on a new sheet when this one is full.
  int Next() {
    // The title takes row 0, so a sheet of 5 rows holds table rows 1 to 4. The filter is set
    // before Start, because Start resets Row and makes the new sheet the current one.
    if (Row + 1 >= Sheet_Rows) {
      Filter();
      ++Sheet;
      Start();
    }
    return ++Row;
  }

  // The totals row after the table's last row, the autofilter over the rows above it.
  int Totals() {
    // Next reserves the row, opening a new sheet if needed, and stepping Row back keeps the totals
    // out of the filter, so sorting leaves them in place. After three table rows it returns 4 and
    // filters rows 1 to 3. On a sheet opened just for the totals, Row falls to 0 and no filter is
    // set. Call it once and last: a later Next would hand out the same row again.
    const int row = Next();
    --Row;
    Filter();
    Book.Text(row, 0, "Итого", Xlsx_Style::Title);
    return row;
  }

 private:
  void Start() {
    Book.Add_Sheet(Sheet == 1 ? Name : Name + " (" + std::to_string(Sheet) + ")");
    for (size_t c = 0; c < N; ++c)
      Book.Columns(static_cast<int>(c), static_cast<int>(c), Widths[c], Xlsx_Style::General);
    Book.Freeze_Title_Row();
    for (size_t c = 0; c < N; ++c) Book.Text(0, static_cast<int>(c), Titles[c], Xlsx_Style::Title);
    Row = 0;
  }
  void Filter() {
    // Row 0 means titles alone, with nothing to filter.
    if (Row > 0) Book.Filter(Row, static_cast<int>(N) - 1);
  }

  Xlsx_Book& Book;
  std::string Name;
  const std::array<std::string_view, N>& Titles;
  const std::array<double, N>& Widths;
  int Sheet_Rows;
  // Counts from one; the first sheet carries the bare name and the number appears from the second
  // on.
  int Sheet = 1;
  int Row = 0;  // the last row written on the sheet
};

constexpr std::array<std::string_view, 6> Subscriber_Titles{"Абонент", "Имя",   "Отдел",
                                                            "Звонков", "Время", "Стоимость, руб."};
constexpr std::array<double, 6> Subscriber_Widths{12, 30, 24, 10, 12, 16};
constexpr std::array<std::string_view, 5> Direction_Titles{"Префикс", "Направление", "Звонков", "Минут",
                                                           "Стоимость, руб."};
constexpr std::array<double, 5> Direction_Widths{14, 30, 10, 12, 16};
// A banded plan's lines differ by their days, time and date too.
constexpr std::array<std::string_view, 8> Banded_Direction_Titles{
    "Префикс", "Направление", "Дни", "Время", "Действует с", "Звонков", "Минут", "Стоимость, руб."};
// Column widths, matched to the titles by index; the three columns more than in the plain layout
// are the shift that Direction_Rows works out from the array's size.
constexpr std::array<double, 8> Banded_Direction_Widths{14, 30, 16, 13, 12, 10, 12, 16};
constexpr std::array<std::string_view, 5> Department_Titles{"Отдел", "Абонентов", "Звонков", "Время",
                                                            "Стоимость, руб."};
constexpr std::array<double, 5> Department_Widths{30, 11, 10, 12, 16};
constexpr std::array<std::string_view, 9> Compared_Titles{
    "Абонент",         "Имя",         "Отдел", "Звонков", "Стоимость, руб.", "Звонков там", "Стоимость там, руб.",
    "Изменение, руб.", "Изменение, %"};
constexpr std::array<double, 9> Compared_Widths{12, 30, 24, 10, 16, 12, 20, 16, 13};
constexpr std::array<std::string_view, 2> Unrated_Titles{"Номер", "Звонков"};
constexpr std::array<double, 2> Unrated_Widths{28, 10};

void Subscribers_Sheet(Xlsx_Book& book, const Charges_Report& report, int sheet_rows) {
  const Charges_Result& r = report.Result;
  Table_Sheets table(book, "Абоненты", Subscriber_Titles, Subscriber_Widths, sheet_rows);
  for (const Subscriber_Charges& s : r.Subscribers) {
    const int row = table.Next();
    book.Text_1251(row, 0, s.Number);
    book.Text_1251(row, 1, Subscriber_Name(report, s), Xlsx_Style::General);
    book.Text_1251(row, 2, Subscriber_Department(report, s), Xlsx_Style::General);
    Count(book, row, 3, s.Calls);
    Duration(book, row, 4, s.Seconds);
    book.Number(row, 5, Rubles(s.Kopecks), Xlsx_Style::Hundredths);
  }
  const int row = table.Totals();
  // The sums come from the result, so this row agrees with the departments' totals and the totals
  // sheet, which read the same fields.
  Count(book, row, 3, r.Calls);
  Duration(book, row, 4, r.Seconds);
  book.Number(row, 5, Rubles(r.Kopecks), Xlsx_Style::Hundredths);
}

template <size_t N>
void Direction_Rows(Xlsx_Book& book, const Charges_Report& report, int sheet_rows,
                    const std::array<std::string_view, N>& titles, const std::array<double, N>& widths) {
  const Charges_Result& r = report.Result;
  // The number of extra columns follows from the layout: 5 titles give 0, 8 give 3. The columns
  // after them shift by it, so the calls stand in column 2 or 5.
  const int bands = static_cast<int>(N) - 5;
  Table_Sheets table(book, "Направления", titles, widths, sheet_rows);
  int64_t billed = 0;
  for (size_t i = 0; i < r.Directions.size(); ++i) {
    const Direction_Charges& d = r.Directions[i];
    // Directions and the plan's rates are parallel lists: entry i holds the charges of rate i, so
    // neither may be sorted or filtered alone.
    const Tariff_Rate& rate = report.Plan.Rates()[i];
    const int row = table.Next();
    // The default rate's prefix is a word, the others digits kept as text.
    book.Text_1251(row, 0, Prefix_Text(rate), rate.Prefix.empty() ? Xlsx_Style::General : Xlsx_Style::Text);
    book.Text_1251(row, 1, rate.Name, Xlsx_Style::General);
    if (bands > 0) {
      book.Text_1251(row, 2, rate.Days_Text, Xlsx_Style::General);
      book.Text_1251(row, 3, rate.Time_Text, Xlsx_Style::Text);
      book.Text_1251(row, 4, rate.Valid_From_Text, Xlsx_Style::Text);
    }
    Count(book, row, 2 + bands, d.Calls);
    // Minutes keep their fraction: 90 billed seconds are written as 1.5.
    book.Number(row, 3 + bands, static_cast<double>(d.Billed_Seconds) / 60, Xlsx_Style::Hundredths);
    book.Number(row, 4 + bands, Rubles(d.Kopecks), Xlsx_Style::Hundredths);
    // Billed time is added up here for the totals row, in whole seconds, and divided only once at
    // the end.
    billed += d.Billed_Seconds;
  }
  const int row = table.Totals();
  // Rated calls only, unlike the subscribers' totals, which show all the counted calls; the
  // difference between plans with gaps and the call count is found on the totals sheet.
  Count(book, row, 2 + bands, r.Rated_Calls);
  book.Number(row, 3 + bands, static_cast<double>(billed) / 60, Xlsx_Style::Hundredths);
  book.Number(row, 4 + bands, Rubles(r.Kopecks), Xlsx_Style::Hundredths);
}

void Directions_Sheet(Xlsx_Book& book, const Charges_Report& report, int sheet_rows) {
  // The layout is a template argument fixed at compile time, so the choice made at run time is
  // between two instances of Direction_Rows.
  if (report.Plan.Banded())
    Direction_Rows(book, report, sheet_rows, Banded_Direction_Titles, Banded_Direction_Widths);
  else
    Direction_Rows(book, report, sheet_rows, Direction_Titles, Direction_Widths);
}

void Departments_Sheet(Xlsx_Book& book, const Charges_Report& report, int sheet_rows) {
  const Charges_Result& r = report.Result;
  Table_Sheets table(book, "Отделы", Department_Titles, Department_Widths, sheet_rows);
  for (const Department_Charges& d : r.Departments) {
    const int row = table.Next();
    book.Text_1251(row, 0, Department_Text(d), Xlsx_Style::General);
    Count(book, row, 1, d.Subscribers);
    Count(book, row, 2, d.Calls);
    Duration(book, row, 3, d.Seconds);
    book.Number(row, 4, Rubles(d.Kopecks), Xlsx_Style::Hundredths);
  }
  const int row = table.Totals();
  // The number of entries in the subscribers' list, not a sum of the column above.
  Count(book, row, 1, static_cast<int64_t>(r.Subscribers.size()));
  Count(book, row, 2, r.Calls);
  Duration(book, row, 3, r.Seconds);
  book.Number(row, 4, Rubles(r.Kopecks), Xlsx_Style::Hundredths);
}

// One figure: its label in the first column, its value in the second.
void Figure(Xlsx_Book& book, int& row, std::string_view label, int64_t count) {
  // The row is taken by reference and moved on, so calls in sequence stack their figures, and one
  // left out by a condition leaves no gap.
  book.Text(row, 0, label);
  Count(book, row, 1, count);
  ++row;
}

void Totals_Sheet(Xlsx_Book& book, const Report_Snapshot& snapshot, const Charges_Report& report) {
  const Charges_Result& r = report.Result;
  book.Add_Sheet("Итого");
  book.Columns(0, 0, 36, Xlsx_Style::General);
  book.Columns(1, 2, 24, Xlsx_Style::General);
  // The period block is written first and returns the row where the lines below go on; its length
  // is not assumed here.
  int row = Xlsx_Period_Rows(book, 0, snapshot);
  book.Text(row, 0, "Тарифный план");
  book.Text_1251(row++, 1, report.Plan_Name, Xlsx_Style::General);
  if (report.Directory) {
    book.Text(row, 0, "Справочник абонентов");
    book.Text_1251(row++, 1, report.Directory_Name, Xlsx_Style::General);
  }
  // The warning stands above the figures it concerns, and they are still written below it.
  if (r.Too_Large)
    book.Text(row++, 0, "ВНИМАНИЕ: суммы превысили предел счета, стоимость неверна. Проверьте цены тарифного плана.");
  ++row;
  Figure(book, row, "Исходящих звонков", r.Calls);
  Figure(book, row, "Тарифицировано", r.Rated_Calls);
  Figure(book, row, "Из них бесплатных", r.Free_Calls);
  Figure(book, row, "Без тарифа", r.Unrated_Calls);
  // Shown only when there are such calls, directly under the unrated calls that its label counts
  // it among.
  if (r.Undated_Calls > 0) Figure(book, row, "Из них время звонка не распознано", r.Undated_Calls);
  Figure(book, row, "Продолжительность не распознана", r.Unconverted_Calls);
  book.Text(row, 0, "Время разговоров");
  Duration(book, row++, 1, r.Seconds);
  book.Text(row, 0, "Стоимость, руб.");
  book.Number(row, 1, Rubles(r.Kopecks), Xlsx_Style::Hundredths);
}

// The comparison: a subscriber of either period a row, the other period's calls and
// cost and the change (the percent empty where the other period had no calls).
void Comparison_Sheet(Xlsx_Book& book, const Charges_Report& report, int sheet_rows) {
  // Dereferenced without a check: Charges_Xlsx_Sheets calls this only when the report has a
  // comparison.
  const Charges_Comparison& c = *report.Comparison;
  Table_Sheets table(book, "Сравнение", Compared_Titles, Compared_Widths, sheet_rows);
  // Shared by the subscriber rows and the totals row, so both put the same figure in the same
  // column.
  const auto numbers = [&](int row, const Compared_Charges& x) {
    Count(book, row, 3, x.Calls);
    book.Number(row, 4, Rubles(x.Kopecks), Xlsx_Style::Hundredths);
    Count(book, row, 5, x.Other_Calls);
    book.Number(row, 6, Rubles(x.Other_Kopecks), Xlsx_Style::Hundredths);
    book.Number(row, 7, Rubles(x.Change_Kopecks()), Xlsx_Style::Hundredths);
    // The change arrives in tenths of a percent: 125 is written as 12.5.
    if (const std::optional<int64_t> tenths = x.Change_Tenths_Percent())
      book.Number(row, 8, static_cast<double>(*tenths) / 10, Xlsx_Style::Hundredths);
  };
  for (const Compared_Charges& x : c.Subscribers) {
    const int row = table.Next();
    // A negative Entry, or a report without a directory, gives no entry; the name and department
    // cells then stay empty while the number and the figures are still written.
    const Subscriber_Entry* entry =
        report.Directory && x.Entry >= 0 ? &report.Directory->Entries()[static_cast<size_t>(x.Entry)] : nullptr;
    book.Text_1251(row, 0, x.Name);
    if (entry) {
      book.Text_1251(row, 1, entry->Name, Xlsx_Style::General);
      book.Text_1251(row, 2, entry->Department, Xlsx_Style::General);
    }
    numbers(row, x);
  }
  numbers(table.Totals(), c.Totals);
}

void Unrated_Sheet(Xlsx_Book& book, const Charges_Result& r, int sheet_rows) {
  Table_Sheets table(book, "Без тарифа", Unrated_Titles, Unrated_Widths, sheet_rows);
  for (const Unrated_Number& u : r.Unrated) {
    const int row = table.Next();
    book.Text_1251(row, 0, u.Number);
    Count(book, row, 1, u.Calls);
  }
  const int row = table.Totals();
  // The unrated count of the whole result, the same figure that the totals sheet shows as "Без
  // тарифа".
  Count(book, row, 1, r.Unrated_Calls);
}

}  // namespace

void Charges_Xlsx_Sheets(Xlsx_Book& book, const Report_Snapshot& snapshot, const Charges_Report& report,
                         int sheet_rows) {
  Subscribers_Sheet(book, report, sheet_rows);
  Directions_Sheet(book, report, sheet_rows);
  // Without a directory the sheet is left out altogether, and the sheets after it move up.
  if (report.Directory) Departments_Sheet(book, report, sheet_rows);
  if (report.Comparison) Comparison_Sheet(book, report, sheet_rows);
  Totals_Sheet(book, snapshot, report);
  Unrated_Sheet(book, report.Result, sheet_rows);
}
