/*
 * Turns the shown findings into four outputs: clipboard text, printed pages, a saved text or CSV
 * file, and a workbook. Report_Lines and Report_Csv build the content from Shown, a reference to
 * what the window fills, and the click handlers return at once while Shown.Has is false, since
 * Report() dereferences the outcome's rules. Run_Command wraps the work and hands the message of a
 * failure to a callback, which leads to Tell here.
 */
#include "windows/alerts/alerts_commands.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>

#include <string_view>

#include "edge/code_page.h"
#include "output/xlsx/alerts_xlsx.h"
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

QString No_Findings_Text() { return QStringLiteral("Подозрительных звонков не найдено."); }

Alerts_Commands::Alerts_Commands(const Alerts_Shown& shown, Alerts_Tell tell, QWidget* parent)
    : QWidget(parent), Shown(shown), Tell(std::move(tell)) {
  auto* copy = New_Button(QStringLiteral("Копировать"), "Copy_Button", this);
  auto* print = New_Button(QStringLiteral("Печать..."), "Print_Button", this);
  auto* save = New_Button(QStringLiteral("Сохранить как..."), "Save_Button", this);
  auto* xlsx = New_Button(QStringLiteral("Экспорт в Excel..."), "Xlsx_Button", this);
  Export_Xlsx = new Xlsx_Export(parent, QStringLiteral("подозрительные.xlsx"));
  auto* commands = new QHBoxLayout(this);
  commands->setContentsMargins(0, 0, 0, 0);
  // The stretch stands before the buttons and takes the spare width, so they keep together at the
  // right edge.
  commands->addStretch(1);
  for (QPushButton* button : {copy, print, save, xlsx}) commands->addWidget(button);
  connect(copy, &QPushButton::clicked, this, &Alerts_Commands::Copy_Click);
  connect(print, &QPushButton::clicked, this, &Alerts_Commands::Print_Click);
  connect(save, &QPushButton::clicked, this, &Alerts_Commands::Save_Click);
  connect(xlsx, &QPushButton::clicked, this, &Alerts_Commands::Xlsx_Click);
}

QStringList Alerts_Commands::Report_Lines() const {
  QStringList lines;
  if (!Shown.Has) return lines;
  // The lines arrive as Windows-1251 views, so each is converted inside the callback; the
  // clipboard and the printer take QString.
  Alerts_Text_Lines(Shown.Snapshot, Shown.Report(), [&lines](std::string_view line) { lines << From_1251(line); });
  // No lines while Has is true means that the search ran and found nothing. Before the first
  // outcome the list stays empty, so a caller can tell the two cases apart.
  if (lines.isEmpty()) lines << No_Findings_Text();
  return lines;
}

QString Alerts_Commands::Report_Csv() const {
  QString csv;
  if (!Shown.Has) return csv;
  Alerts_Csv_Records(Shown.Report(), Charges_Csv_Form::Spreadsheet, ';',
                     [&csv](std::string_view record) { csv += From_1251(record) + QStringLiteral("\r\n"); });
  return csv;
}

bool Alerts_Commands::Save_Report(const QString& path) {
  if (!Shown.Has) return false;
  // Gathers both kinds of failure: the text Save_Whole returns and the message of a failure that
  // broke the lambda off. Empty at the end means saved, and the user is told once, below.
  QString problem;
  Run_Command(
      QStringLiteral("сохранения списка подозрительных звонков"),
      [&] {
        QByteArray bytes;
        // suffix() takes what follows the last dot: "a.b.CSV" is written as CSV, "a.csv.txt" as
        // text.
        if (QFileInfo(path).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0) {
          bytes = QByteArray("\xEF\xBB\xBF") + Report_Csv().toUtf8();
        } else {
          Alerts_Text_Lines(Shown.Snapshot, Shown.Report(), [&bytes](std::string_view line) {
            // The text stays in Windows-1251 and skips QString; the length is passed because a
            // string_view need not end in a zero.
            bytes.append(line.data(), static_cast<qsizetype>(line.size()));
            bytes.append("\r\n");
          });
          if (bytes.isEmpty()) bytes = QByteArray::fromStdString(To_1251(No_Findings_Text()) + "\r\n");
        }
        // The bytes are complete before Save_Whole is called, so running out of memory while
        // building them never reaches the file.
        problem = Save_Whole(path, [&bytes](Saving_File& file) { return file.Write(bytes.constData(), bytes.size()); });
      },
      [&problem](const QString& message) { problem = message; });
  if (problem.isEmpty()) return true;
  Tell(problem, false);
  return false;
}

bool Alerts_Commands::Print_Report(QPrinter& printer) {
  const QStringList lines = Report_Lines();
  const String_List_Text text(lines);
  const QString failure = Print_Failure_Text(
      Print_Pages(printer, text, {QStringLiteral("Подозрительные звонки"), Mono_Font(), Print_Layout, {}, {}}),
      QStringLiteral("печати списка подозрительных звонков"));
  if (failure.isEmpty()) return true;
  Tell(failure, false);
  return false;
}

void Alerts_Commands::Copy_Click() {
  if (!Shown.Has) return;
  // join puts a line feed between lines only; the one added after it ends the last line, so two
  // lines give "a\nb\n".
  Run_Command(
      QStringLiteral("копирования списка подозрительных звонков"),
      [this] { QGuiApplication::clipboard()->setText(Report_Lines().join(u'\n') + u'\n'); },
      [this](const QString& message) { Tell(message, false); });
}

void Alerts_Commands::Print_Click() {
  if (!Shown.Has) return;
  QPrinter printer;
  // Asked outside Run_Command: a cancelled dialog ends the command with no message.
  if (!Ask_Printer(window(), printer, Print_Layout, Print_Dialog_Run)) return;
  // Print_Report tells its own failures, so its result is dropped; the callback serves only what
  // breaks it off.
  Run_Command(
      QStringLiteral("печати списка подозрительных звонков"), [&] { Print_Report(printer); },
      [this](const QString& message) { Tell(message, false); });
}

void Alerts_Commands::Xlsx_Click() {
  if (!Shown.Has) return;
  // The shown outcome stays until the export has ended (a new one stops it first).
  Export_Xlsx->Run([this](Xlsx_Book& book, Export_Progress&) { Alerts_Xlsx_Sheets(book, Shown.Report()); });
}

void Alerts_Commands::Save_Click() {
  if (!Shown.Has) return;
  const QString path = Ask_Save_Path(window(),
                                     {QStringLiteral("Сохранить как"),
                                      {QStringLiteral("Текст (*.txt)"), QStringLiteral("Таблица CSV (*.csv)")},
                                      QStringLiteral("подозрительные.txt")},
                                     Save_Dialog_Run);
  if (!path.isEmpty()) Save_Report(path);
}

// Needed before Shown's outcome is replaced or this object goes: the export's lambda holds this
// and reads Shown when it runs.
void Alerts_Commands::Stop_Export() { Export_Xlsx->Stop(); }
