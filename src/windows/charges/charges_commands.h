#pragma once
// The charges window's commands on what it shows: "Копировать", "Печать..." and
// "Сохранить как..." take the charges report as the command line writes it (text), or,
// saved as .csv, its CSV as the main window's "Экспорт в CSV..." writes one for a
// spreadsheet under Russian settings (Russian titles, ";", a decimal comma);
// "Печать..." and "Сохранить как PDF..." put it on laid-out pages
// (src/windows/shared/page_printer.h), each table's titles repeated on the pages it goes
// on to. "Экспорт в Excel..." writes the same sections as sheets of a workbook
// (src/output/xlsx/charges_xlsx.h), the amounts as numbers. Before the first outcome
// the commands do nothing.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

#include "windows/charges/charges_shown.h"
#include "windows/shared/page_printer.h"

class QPrinter;
class Xlsx_Export;

class Charges_Commands : public QWidget {
 public:
  Charges_Commands(const Charges_Shown& shown, Charges_Tell tell, QWidget* parent);

  // The charges report as text lines (UTF-8) and as CSV (UTF-8, the spreadsheet's form).
  QStringList Report_Lines() const;
  QString Report_Csv() const;
  // Writes the report to path: CSV (UTF-8 with a byte-order mark, ";", CR LF) when the
  // name ends in .csv, otherwise the text as the report window saves it (Windows-1251,
  // CR LF). On failure the error box says why and the result is false.
  bool Save_Report(const QString& path);
  // Prints the report's text on the printer as one job, in Print_Layout.
  bool Print_Report(QPrinter& printer);
  // Writes the report as a PDF file of laid-out pages; what went wrong is the result
  // (nothing: written).
  QString Write_Pdf_File(const QString& path);

  // Stops a running "Экспорт в Excel..." and waits for it (before the outcome it writes
  // goes).
  void Stop_Export();
  // "Экспорт в Excel..." and "Сохранить как PDF...": their dialogs and error boxes are
  // replaceable there.
  Xlsx_Export* Export_Xlsx = nullptr;
  Pdf_Export* Save_Pdf = nullptr;
  // The layout of "Печать...", as chosen last in its dialog: laid-out pages unless
  // the whole printable area is chosen.
  Page_Layout Print_Layout = Page_Layout::Laid_Out;
  // The dialogs, replaceable so that tests need no user: the save dialog returns the
  // chosen name (empty when cancelled), the print dialog true on OK.
  std::function<QString()> Save_Dialog_Run;
  std::function<bool(QPrinter&)> Print_Dialog_Run;

 private:
  void Copy_Click();
  void Print_Click();
  void Save_Click();
  void Xlsx_Click();
  // The report's text lines (UTF-8) and where its tables stand, for the pages.
  QStringList Report_Pages(std::vector<Text_Table_Span>& tables) const;
  // The report of what is shown; nothing before the first outcome.
  template <class F>
  void With_Report(F&& f) const;

  const Charges_Shown& Shown;
  Charges_Tell Tell;
};
