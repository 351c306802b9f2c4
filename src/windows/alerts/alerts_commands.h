#pragma once
// The suspicious calls' window's commands on what it shows: "Копировать", "Печать..."
// and "Сохранить как..." take the findings' report as the command line writes it
// (text), or, saved as .csv, its CSV for a spreadsheet under Russian settings (Russian
// titles, ";", a decimal comma); "Печать..." puts it on laid-out pages
// (src/windows/shared/page_printer.h). "Экспорт в Excel..." writes its workbook
// (src/output/xlsx/alerts_xlsx.h). With nothing found the text is empty, and the
// commands say "Подозрительных звонков не найдено" instead. Before the first outcome
// the commands do nothing.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "windows/alerts/alerts_shown.h"
#include "windows/shared/page_printer.h"

class QPrinter;
class Xlsx_Export;

// What the window and its commands say when nothing was found.
QString No_Findings_Text();

class Alerts_Commands : public QWidget {
 public:
  Alerts_Commands(const Alerts_Shown& shown, Alerts_Tell tell, QWidget* parent);

  // The report as text lines (UTF-8; the no-findings line when nothing was found) and
  // as CSV (UTF-8, the spreadsheet's form).
  QStringList Report_Lines() const;
  QString Report_Csv() const;
  // Writes the report to path: CSV (UTF-8 with a byte-order mark, ";", CR LF) when the
  // name ends in .csv, otherwise the text (Windows-1251, CR LF). On failure the error
  // box says why and the result is false.
  bool Save_Report(const QString& path);
  // Prints the report's text on the printer as one job.
  bool Print_Report(QPrinter& printer);
  // Stops a running "Экспорт в Excel..." and waits for it.
  void Stop_Export();

  Xlsx_Export* Export_Xlsx = nullptr;
  Page_Layout Print_Layout = Page_Layout::Laid_Out;
  // The dialogs, replaceable so that tests need no user.
  std::function<QString()> Save_Dialog_Run;
  std::function<bool(QPrinter&)> Print_Dialog_Run;

 private:
  void Copy_Click();
  void Print_Click();
  void Save_Click();
  void Xlsx_Click();

  const Alerts_Shown& Shown;
  Alerts_Tell Tell;
};
