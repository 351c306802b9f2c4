/*
 * Puts the charges report that the window shows onto the clipboard, paper or laid-out PDF pages,
 * or into a text, CSV or workbook file. The commands reach their data through With_Report, which
 * builds a report over Shown when it is needed and passes it to a writer of lines, records or
 * sheets. Lines and records come in Windows-1251: they are converted where Qt takes text, while a
 * saved text file gets the bytes as they are. Shown is a reference to state kept elsewhere, so it
 * has to outlive this widget and stay unchanged while a command reads it.
 */
#include "windows/charges/charges_commands.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>

#include <string_view>

#include "edge/code_page.h"
#include "output/text/charges_text.h"
#include "output/xlsx/charges_xlsx.h"
#include "windows/shared/memory_guard.h"
#include "windows/shared/saving_file.h"
#include "windows/shared/window_fonts.h"
#include "windows/shared/xlsx_export.h"

namespace {
QPushButton* New_Button(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}
}  // namespace

Charges_Commands::Charges_Commands(const Charges_Shown& shown, Charges_Tell tell, QWidget* parent)
    : QWidget(parent), Shown(shown), Tell(std::move(tell)) {
  auto* copy = New_Button(QStringLiteral("Копировать"), "Copy_Button", this);
  auto* print = New_Button(QStringLiteral("Печать..."), "Print_Button", this);
  auto* pdf = New_Button(QStringLiteral("Сохранить как PDF..."), "Pdf_Button", this);
  auto* save = New_Button(QStringLiteral("Сохранить как..."), "Save_Button", this);
  auto* xlsx = New_Button(QStringLiteral("Экспорт в Excel..."), "Xlsx_Button", this);
  Save_Pdf = new Pdf_Export(parent, QStringLiteral("стоимость.pdf"));
  // Failures of the PDF export go to the same Tell as those of the other commands. The callback
  // holds this, so it must not run once the widget is gone.
  Save_Pdf->Error_Box = [this](const QString& message) { Tell(message, false); };
  Export_Xlsx = new Xlsx_Export(parent, QStringLiteral("стоимость.xlsx"));
  auto* commands = new QHBoxLayout(this);
  commands->setContentsMargins(0, 0, 0, 0);
  commands->addStretch(1);
  for (QPushButton* button : {copy, print, pdf, save, xlsx}) commands->addWidget(button);
  connect(copy, &QPushButton::clicked, this, &Charges_Commands::Copy_Click);
  connect(print, &QPushButton::clicked, this, &Charges_Commands::Print_Click);
  connect(pdf, &QPushButton::clicked, this, [this] {
    // The buttons are not disabled here before the first outcome, so each handler checks Has
    // itself, before a dialog opens.
    if (Shown.Has) Save_Pdf->Run([this](const QString& path) { return Write_Pdf_File(path); });
  });
  connect(save, &QPushButton::clicked, this, &Charges_Commands::Save_Click);
  connect(xlsx, &QPushButton::clicked, this, &Charges_Commands::Xlsx_Click);
}

template <class F>
void Charges_Commands::With_Report(F&& f) const {
  // Guards the dereference of Outcome.Plan below. Without an outcome f is not called, and the
  // callers return an empty list or string.
  if (!Shown.Has) return;
  // An absent directory or comparison goes in as a null pointer. The report is a local and its
  // comparison pointer leads into Shown, so f must not keep it after returning.
  const Charges_Report report{
      Shown.Outcome.Result, *Shown.Outcome.Plan,  Shown.Outcome.Directory.get(),
      Shown.Plan_Name,      Shown.Directory_Name, Shown.Comparison ? &*Shown.Comparison : nullptr,
      Shown.Other_Period};
  f(report);
}

QStringList Charges_Commands::Report_Lines() const {
  QStringList lines;
  With_Report([&](const Charges_Report& report) {
    Charges_Text_Lines(Shown.Snapshot, report, [&lines](std::string_view line) { lines << From_1251(line); });
  });
  return lines;
}

QString Charges_Commands::Report_Csv() const {
  QString csv;
  With_Report([&](const Charges_Report& report) {
    const auto add = [&csv](std::string_view record) { csv += From_1251(record) + QStringLiteral("\r\n"); };
    // With a comparison shown, its records take the place of the plain ones; the two forms are not
    // mixed in one CSV.
    if (report.Comparison)
      Comparison_Csv_Records(report, Charges_Csv_Form::Spreadsheet, ';', add);
    else
      Charges_Csv_Records(report, Charges_Csv_Form::Spreadsheet, ';', add);
  });
  return csv;
}

bool Charges_Commands::Save_Report(const QString& path) {
  QString problem;
  Run_Command(
      QStringLiteral("сохранения отчета о стоимости звонков"),
      [&] {
        QByteArray bytes;
        // The part after the last dot decides, in either case: "a.CSV" is written as CSV,
        // "a.csv.txt" as text.
        if (QFileInfo(path).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0) {
          bytes = QByteArray("\xEF\xBB\xBF") + Report_Csv().toUtf8();
        } else {
          With_Report([&](const Charges_Report& report) {
            Charges_Text_Lines(Shown.Snapshot, report, [&bytes](std::string_view line) {
              bytes.append(line.data(), static_cast<qsizetype>(line.size()));
              bytes.append("\r\n");
            });
          });
        }
        // The bytes are complete before the path is touched, so running out of memory while
        // building them cannot leave a half-written file. A failed write and a failure caught by
        // Run_Command both end up in problem, and Tell is called once, below.
        problem = Save_Whole(path, [&bytes](Saving_File& file) { return file.Write(bytes.constData(), bytes.size()); });
      },
      [&problem](const QString& message) { problem = message; });
  if (problem.isEmpty()) return true;
  Tell(problem, false);
  return false;
}

QStringList Charges_Commands::Report_Pages(std::vector<Text_Table_Span>& tables) const {
  QStringList lines;
  With_Report([&](const Charges_Report& report) {
    std::vector<Charges_Table_Lines> spans;
    Charges_Text_Lines(
        Shown.Snapshot, report, [&lines](std::string_view line) { lines << From_1251(line); }, &spans);
    // The spans count lines of the very list filled by this pass, so lines and tables must come
    // from the same call. A line added to or dropped from the list afterwards would shift the
    // repeated titles.
    for (const Charges_Table_Lines& span : spans) tables.push_back({int(span.Titles), 1, int(span.End)});
  });
  return lines;
}

bool Charges_Commands::Print_Report(QPrinter& printer) {
  std::vector<Text_Table_Span> tables;
  const QStringList lines = Report_Pages(tables);
  const String_List_Text text(lines);
  const QString failure = Print_Failure_Text(
      Print_Pages(printer, text, {QStringLiteral("Стоимость звонков"), Mono_Font(), Print_Layout, tables, {}}),
      QStringLiteral("печати отчета о стоимости звонков"));
  if (failure.isEmpty()) return true;
  Tell(failure, false);
  return false;
}

QString Charges_Commands::Write_Pdf_File(const QString& path) {
  std::vector<Text_Table_Span> tables;
  const QStringList lines = Report_Pages(tables);
  const String_List_Text text(lines);
  // Takes laid-out pages whatever Print_Layout holds: the choice made in the print dialog does not
  // reach the PDF.
  return Write_Pdf(path, text, {QStringLiteral("Стоимость звонков"), Mono_Font(), Page_Layout::Laid_Out, tables, {}});
}

void Charges_Commands::Copy_Click() {
  if (!Shown.Has) return;
  // The last line gets its line end too: "A" and "B" become "A\nB\n". Joining a long report can
  // run out of memory, hence the guard.
  Run_Command(
      QStringLiteral("копирования отчета о стоимости звонков"),
      [this] { QGuiApplication::clipboard()->setText(Report_Lines().join(u'\n') + u'\n'); },
      [this](const QString& message) { Tell(message, false); });
}

void Charges_Commands::Print_Click() {
  if (!Shown.Has) return;
  QPrinter printer;
  // The dialog comes first because it can change Print_Layout, which Print_Report then reads.
  if (!Ask_Printer(window(), printer, Print_Layout, Print_Dialog_Run)) return;
  Run_Command(
      QStringLiteral("печати отчета о стоимости звонков"), [&] { Print_Report(printer); },
      [this](const QString& message) { Tell(message, false); });
}

void Charges_Commands::Xlsx_Click() {
  if (!Shown.Has) return;
  // The shown outcome stays until the export has ended (a new one stops it first).
  Export_Xlsx->Run([this](Xlsx_Book& book, Export_Progress&) {
    // The report is built inside the job, not at the click, so Shown is read while the export
    // runs.
    With_Report([&book, this](const Charges_Report& report) { Charges_Xlsx_Sheets(book, Shown.Snapshot, report); });
  });
}

void Charges_Commands::Save_Click() {
  if (!Shown.Has) return;
  const QString path = Ask_Save_Path(window(),
                                     {QStringLiteral("Сохранить как"),
                                      {QStringLiteral("Текст (*.txt)"), QStringLiteral("Таблица CSV (*.csv)")},
                                      QStringLiteral("стоимость.txt")},
                                     Save_Dialog_Run);
  // An empty path means cancelled. Save_Report picks the format from the name alone and is not
  // told which filter was chosen.
  if (!path.isEmpty()) Save_Report(path);
}

void Charges_Commands::Stop_Export() { Export_Xlsx->Stop(); }
