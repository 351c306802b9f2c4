/*
 * Lays out a finished charges calculation as the sheets of an open workbook. Each table sheet goes
 * the same way: Start_Table makes the sheet and its title row, a loop writes one row per result
 * entry, and Totals_Row closes the table and tells the caller which row to put the sums in. The
 * Xlsx_Book is the state they share: cells go to the sheet added last, and as it runs
 * libxlsxwriter in constant-memory mode, rows must be written from top to bottom. Failed writes
 * are kept in the book until it is closed, so no result is checked here.
 */
#include "ui/xlsx/charges_xlsx.h"

#include <array>
#include <string_view>

#include "processing/statistics.h"

namespace {

// Sums stay whole kopecks until this last step, so adding them up brings no rounding: 12345
// becomes 123.45.
double Rubles(int64_t kopecks) { return static_cast<double>(kopecks) / 100; }

// A count in a cell.
void Count(Xlsx_Book& book, int row, int column, int64_t value) {
  book.Number(row, column, static_cast<double>(value), Xlsx_Style::Whole);
}

// Seconds as a duration; a negative sum (durations with a minus in a part) has no
// spreadsheet duration and stays the report's text.
void Duration(Xlsx_Book& book, int row, int column, int64_t seconds) {
  // Spreadsheets count time in days, hence the division by 86400: 5400 seconds become 0.0625,
  // shown as 1:30:00.
  if (seconds >= 0)
    book.Number(row, column, static_cast<double>(seconds) / 86400, Xlsx_Style::Duration);
  else
    book.Text_1251(row, column, Sec_To_Dur(seconds), Xlsx_Style::General);
}

// A sheet of one table: its column titles and widths, the title row kept in view.
template <size_t N>
void Start_Table(Xlsx_Book& book, std::string_view name, const std::array<std::string_view, N>& titles,
                 const std::array<double, N>& widths) {
  // The new sheet becomes the one that all following calls write to, so it has to come first. N
  // ties titles to widths: a table can't be given more of one than its column count.
  book.Add_Sheet(name);
  for (size_t c = 0; c < N; ++c) book.Columns(static_cast<int>(c), static_cast<int>(c), widths[c], Xlsx_Style::General);
  book.Freeze_Title_Row();
  for (size_t c = 0; c < N; ++c) book.Text(0, static_cast<int>(c), titles[c], Xlsx_Style::Title);
}

// The totals row after the table's last row, the autofilter over the rows above it.
int Totals_Row(Xlsx_Book& book, int last_row, int last_column) {
  // The filter range ends above the totals, so filtering or sorting the table leaves them in
  // place. A table without rows gets no filter, and its totals stand right below the titles, in
  // row 1.
  if (last_row > 0) book.Filter(last_row, last_column);
  book.Text(last_row + 1, 0, "Итого", Xlsx_Style::Title);
  // The caller gets the totals row back and fills in the sums, as each table has them in other
  // columns.
  return last_row + 1;
}

void Subscribers_Sheet(Xlsx_Book& book, const Charges_Report& report) {
  const Charges_Result& r = report.Result;
  Start_Table<6>(book, "Абоненты", {"Абонент", "Имя", "Отдел", "Звонков", "Время", "Стоимость, руб."},
                 {12, 30, 24, 10, 12, 16});
  int row = 0;
  for (const Subscriber_Charges& s : r.Subscribers) {
    ++row;
    book.Text_1251(row, 0, s.Number);
    book.Text_1251(row, 1, Subscriber_Name(report, s), Xlsx_Style::General);
    book.Text_1251(row, 2, Subscriber_Department(report, s), Xlsx_Style::General);
    Count(book, row, 3, s.Calls);
    Duration(book, row, 4, s.Seconds);
    book.Number(row, 5, Rubles(s.Kopecks), Xlsx_Style::Hundredths);
  }
  // The sums come from the result rather than from adding up the rows written above.
  row = Totals_Row(book, row, 5);
  Count(book, row, 3, r.Calls);
  Duration(book, row, 4, r.Seconds);
  book.Number(row, 5, Rubles(r.Kopecks), Xlsx_Style::Hundredths);
}

void Directions_Sheet(Xlsx_Book& book, const Charges_Report& report) {
  const Charges_Result& r = report.Result;
  Start_Table<5>(book, "Направления", {"Префикс", "Направление", "Звонков", "Минут", "Стоимость, руб."},
                 {14, 30, 10, 12, 16});
  int row = 0;
  int64_t billed = 0;
  for (size_t i = 0; i < r.Directions.size(); ++i) {
    const Direction_Charges& d = r.Directions[i];
    // Directions and the plan's rates are matched by index alone, so the report must hold the very
    // plan the result was calculated with, its rates in the same order.
    const Tariff_Rate& rate = report.Plan.Rates()[i];
    ++row;
    // The default rate's prefix is a word, the others digits kept as text.
    book.Text_1251(row, 0, Prefix_Text(rate), rate.Prefix.empty() ? Xlsx_Style::General : Xlsx_Style::Text);
    book.Text_1251(row, 1, rate.Name, Xlsx_Style::General);
    Count(book, row, 2, d.Calls);
    // Billed time is shown in minutes with a fraction, not as a duration: 90 seconds give 1.5.
    book.Number(row, 3, static_cast<double>(d.Billed_Seconds) / 60, Xlsx_Style::Hundredths);
    book.Number(row, 4, Rubles(d.Kopecks), Xlsx_Style::Hundredths);
    // Added up in whole seconds and divided once for the total, so the fractions of the rows'
    // minutes don't pile up.
    billed += d.Billed_Seconds;
  }
  row = Totals_Row(book, row, 4);
  // Rated calls only, unlike the other tables' totals: calls without a rate have no row here and
  // are listed on the last sheet.
  Count(book, row, 2, r.Rated_Calls);
  book.Number(row, 3, static_cast<double>(billed) / 60, Xlsx_Style::Hundredths);
  book.Number(row, 4, Rubles(r.Kopecks), Xlsx_Style::Hundredths);
}

void Departments_Sheet(Xlsx_Book& book, const Charges_Report& report) {
  const Charges_Result& r = report.Result;
  Start_Table<5>(book, "Отделы", {"Отдел", "Абонентов", "Звонков", "Время", "Стоимость, руб."}, {30, 11, 10, 12, 16});
  int row = 0;
  for (const Department_Charges& d : r.Departments) {
    ++row;
    book.Text_1251(row, 0, Department_Text(d), Xlsx_Style::General);
    Count(book, row, 1, d.Subscribers);
    Count(book, row, 2, d.Calls);
    Duration(book, row, 3, d.Seconds);
    book.Number(row, 4, Rubles(d.Kopecks), Xlsx_Style::Hundredths);
  }
  row = Totals_Row(book, row, 4);
  // The length of the list behind the first sheet, so this total equals the number of subscriber
  // rows there.
  Count(book, row, 1, static_cast<int64_t>(r.Subscribers.size()));
  Count(book, row, 2, r.Calls);
  Duration(book, row, 3, r.Seconds);
  book.Number(row, 4, Rubles(r.Kopecks), Xlsx_Style::Hundredths);
}

// One figure: its label in the first column, its value in the second.
void Figure(Xlsx_Book& book, int& row, std::string_view label, int64_t count) {
  book.Text(row, 0, label);
  Count(book, row, 1, count);
  ++row;
}

void Totals_Sheet(Xlsx_Book& book, const Charges_Report& report) {
  const Charges_Result& r = report.Result;
  book.Add_Sheet("Итого");
  book.Columns(0, 0, 36, Xlsx_Style::General);
  book.Columns(1, 1, 24, Xlsx_Style::General);
  int row = 0;
  book.Text(row, 0, "Тарифный план");
  // The label is written first and the row moves on with the value, so both land in one row. An
  // empty name leaves its cell blank but still takes the row.
  book.Text_1251(row++, 1, report.Plan_Name, Xlsx_Style::General);
  if (report.Directory) {
    book.Text(row, 0, "Справочник абонентов");
    book.Text_1251(row++, 1, report.Directory_Name, Xlsx_Style::General);
  }
  // The warning stands above the figures, so that it is met before the cost it declares wrong.
  if (r.Too_Large)
    book.Text(row++, 0, "ВНИМАНИЕ: суммы превысили предел счета, стоимость неверна. Проверьте цены тарифного плана.");
  // Leaves a blank row between the names and the figures.
  ++row;
  Figure(book, row, "Исходящих звонков", r.Calls);
  Figure(book, row, "Тарифицировано", r.Rated_Calls);
  Figure(book, row, "Из них бесплатных", r.Free_Calls);
  Figure(book, row, "Без тарифа", r.Unrated_Calls);
  Figure(book, row, "Продолжительность не распознана", r.Unconverted_Calls);
  book.Text(row, 0, "Время разговоров");
  Duration(book, row++, 1, r.Seconds);
  book.Text(row, 0, "Стоимость, руб.");
  book.Number(row, 1, Rubles(r.Kopecks), Xlsx_Style::Hundredths);
}

void Unrated_Sheet(Xlsx_Book& book, const Charges_Result& r) {
  Start_Table<2>(book, "Без тарифа", {"Номер", "Звонков"}, {28, 10});
  int row = 0;
  for (const Unrated_Number& u : r.Unrated) {
    ++row;
    book.Text_1251(row, 0, u.Number);
    Count(book, row, 1, u.Calls);
  }
  row = Totals_Row(book, row, 1);
  Count(book, row, 1, r.Unrated_Calls);
}

}  // namespace

// The order of the calls is the order of the sheets in the workbook. Departments are known only
// from a subscriber directory, so without one their sheet is left out.
void Charges_Xlsx_Sheets(Xlsx_Book& book, const Charges_Report& report) {
  Subscribers_Sheet(book, report);
  Directions_Sheet(book, report);
  if (report.Directory) Departments_Sheet(book, report);
  Totals_Sheet(book, report);
  Unrated_Sheet(book, report.Result);
}
