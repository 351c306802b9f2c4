/*
 * Writes an alerts report into an open workbook: first a sheet with the outcome of each rule, then
 * the findings over as many sheets as they need. A finding with calls behind it becomes one row
 * per call, and one without them a single row from its own sums. The row counter restarts on each
 * findings sheet, and a sheet gets its autofilter when it is left, since only then is its last row
 * known.
 */
#include "output/xlsx/alerts_xlsx.h"

#include <array>
#include <string>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 12> Finding_Titles = {"Правило", "Вид",          "Абонент",         "Имя",
                                                             "Отдел",   "Дата",         "Время",           "Номер",
                                                             "Звонков", "Длительность", "Стоимость, руб.", "Запись"};
// Widths and titles are matched by index, and the same index is the column number written in
// Alerts_Xlsx_Sheets; a column added or moved has to change in all three places.
constexpr std::array<double, 12> Finding_Widths = {24, 8, 12, 24, 20, 11, 9, 16, 9, 13, 15, 9};

void Finding_Sheet_Start(Xlsx_Book& book, int sheet) {
  book.Add_Sheet(sheet == 1 ? std::string("Находки") : "Находки (" + std::to_string(sheet) + ")");
  for (size_t c = 0; c < Finding_Titles.size(); ++c)
    book.Columns(static_cast<int>(c), static_cast<int>(c), Finding_Widths[c], Xlsx_Style::General);
  book.Freeze_Title_Row();
  for (size_t c = 0; c < Finding_Titles.size(); ++c)
    book.Text(0, static_cast<int>(c), Finding_Titles[c], Xlsx_Style::Title);
}

void Rules_Sheet(Xlsx_Book& book, const Alerts_Report& report) {
  book.Add_Sheet("Правила");
  book.Columns(0, 0, 30, Xlsx_Style::General);
  book.Columns(1, 1, 8, Xlsx_Style::General);
  book.Columns(2, 2, 40, Xlsx_Style::General);
  book.Freeze_Title_Row();
  book.Text(0, 0, "Правило", Xlsx_Style::Title);
  book.Text(0, 1, "Вид", Xlsx_Style::Title);
  book.Text(0, 2, "Найдено", Xlsx_Style::Title);
  for (size_t r = 0; r < report.Rules.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    book.Text_1251(row, 0, report.Rules[r].Name);
    book.Text(row, 1, Alert_Kind_Name(report.Rules[r].Kind), Xlsx_Style::Text);
    // Not_Checked and Counts run parallel to Rules. A rule that was not checked gets the reason in
    // place of a number, so it can't be mistaken for one that found nothing.
    if (report.Result.Not_Checked[r])
      book.Text(row, 2,
                report.Rules[r].Kind == Alert_Kind::Spike ? "не проверялось: период короче 7 дней"
                                                          : "не проверялось: нет тарифного плана",
                Xlsx_Style::Text);
    else
      book.Number(row, 2, static_cast<double>(report.Result.Counts[r]), Xlsx_Style::Whole);
  }
}

}  // namespace

void Alerts_Xlsx_Sheets(Xlsx_Book& book, const Alerts_Report& report, int sheet_rows) {
  Rules_Sheet(book, report);
  int sheet = 1, row = 0;
  Finding_Sheet_Start(book, sheet);
  const auto put = [&](const Alert_Finding& f, const Alert_Call* c) {
    // Row 0 holds the titles, so with sheet_rows of 5 the findings take rows 1 to 4, and the fifth
    // one opens a new sheet.
    if (row + 1 >= sheet_rows) {
      book.Filter(row, static_cast<int>(Finding_Titles.size()) - 1);
      Finding_Sheet_Start(book, ++sheet);
      row = 0;
    }
    ++row;
    const Alert_Rule& rule = report.Rules[f.Rule];
    book.Text_1251(row, 0, rule.Name);
    book.Text(row, 1, Alert_Kind_Name(rule.Kind), Xlsx_Style::Text);
    book.Text_1251(row, 2, f.Subscriber);
    book.Text_1251(row, 3, Finding_Name(report, f));
    book.Text_1251(row, 4, Finding_Department(report, f));
    book.Number(row, 5, static_cast<double>(c ? c->Day : f.Day), Xlsx_Style::Date);
    // A negative time leaves the cell empty, as does a row without a call; 43200 seconds become
    // 0.5, half a day.
    if (c && c->Time >= 0) book.Number(row, 6, c->Time / 86400.0, Xlsx_Style::Time);
    if (c) book.Text_1251(row, 7, c->Number);
    book.Number(row, 8, c ? 1.0 : static_cast<double>(f.Calls), Xlsx_Style::Whole);
    const int64_t seconds = c ? c->Seconds : f.Seconds;
    // Negative seconds, and negative kopecks below, leave their cells empty, while zero is written
    // as a value.
    if (seconds >= 0) book.Number(row, 9, static_cast<double>(seconds) / 86400, Xlsx_Style::Duration);
    const int64_t kopecks = c ? c->Kopecks : f.Kopecks;
    if (kopecks >= 0) book.Number(row, 10, static_cast<double>(kopecks) / 100, Xlsx_Style::Hundredths);
    // Record counts from zero and is shown counting from one.
    if (c) book.Number(row, 11, static_cast<double>(c->Record + 1), Xlsx_Style::Whole);
  };
  for (const Alert_Finding& f : report.Result.Findings) {
    if (f.Behind.empty()) put(f, nullptr);
    for (const Alert_Call& c : f.Behind) put(f, &c);
  }
  // Closes the last sheet; without findings it holds only titles and gets no filter.
  if (row > 0) book.Filter(row, static_cast<int>(Finding_Titles.size()) - 1);
}
