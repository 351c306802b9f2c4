// The page printer of the text reports: paging, margins, page numbers and repeated
// column titles, on a printer or in a PDF file.
#include "windows/shared/page_printer.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIODevice>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <new>
#include <string>

#include "windows/shared/memory_guard.h"
#include "windows/shared/saving_file.h"
#include "windows/shared/wait_cursor.h"

namespace {

// The laid-out pages' margins in millimetres: a wider one on the left, where pages are
// bound.
const QMarginsF Laid_Out_Margins(15, 12, 10, 12);
// The foot of a laid-out page: an empty line, then the page's number.
constexpr int Foot_Lines = 2;
// A text wider than the page is printed smaller, down to this part of its size.
constexpr qreal Smallest_Scale = 0.75;

// The PDF writer's output: the bytes go on to the file in blocks of a megabyte, and a
// write the system refused ends the writing (Saving_File keeps its reason). The buffer is
// reserved once, so that no write asks for memory.
class Saving_Device : public QIODevice {
 public:
  explicit Saving_Device(Saving_File& file) : File(file) {
    Block.reserve(Block_Size);
    open(QIODevice::WriteOnly);
  }
  // The bytes still held written out; false when a write failed.
  bool Flush() {
    if (!Failed && !Block.empty()) Failed = !File.Write(Block.data(), qint64(Block.size()));
    Block.clear();
    return !Failed;
  }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (Failed) return -1;
    if (Block.size() + size_t(size) > Block_Size && !Flush()) return -1;
    if (size_t(size) >= Block_Size) {
      Failed = !File.Write(data, size);
    } else {
      Block.append(data, size_t(size));
    }
    return Failed ? -1 : size;
  }

 private:
  static constexpr size_t Block_Size = 1 << 20;
  Saving_File& File;
  std::string Block;
  bool Failed = false;
};

// The font of the pages: the job's, made smaller when the widest line would not fit the
// laid-out page's width.
QFont Page_Font(const Page_Text& text, const Page_Job& job, QPaintDevice& device, qreal width) {
  QFont font(job.Font, &device);
  if (job.Layout != Page_Layout::Laid_Out) return font;
  int widest = 0;
  for (int i = 0, count = text.Count(); i < count; ++i) widest = std::max(widest, text.Shown_Length(i));
  const qreal needed = widest * QFontMetricsF(font, &device).horizontalAdvance(QLatin1Char('0'));
  if (needed > width && font.pointSizeF() > 0)
    font.setPointSizeF(font.pointSizeF() * std::max(Smallest_Scale, width / needed));
  return font;
}

}  // namespace

int Page_Text::Shown_Length(int index) const {
  const QString line = Line(index);
  qsizetype length = line.size();
  while (length > 0 && line[length - 1] == u' ') --length;
  return int(length);
}

Pager::Pager(int count, int per_page, bool repeat_titles, const std::vector<Text_Table_Span>& tables)
    : Count(std::max(0, count)), Per_Page(std::max(1, per_page)), Repeat(repeat_titles) {
  int end = 0;
  for (const Text_Table_Span& t : tables) {
    if (t.Titles < end || t.Title_Lines < 1 || t.Titles + t.Title_Lines > t.End || t.End > Count) continue;
    Tables.push_back(t);
    end = t.End;
  }
}

bool Pager::Next(std::vector<int>& page) {
  page.clear();
  if (!First && Line >= Count) return false;
  const auto table_at = [this]() -> const Text_Table_Span* {
    while (Table < Tables.size() && Tables[Table].End <= Line) ++Table;
    return Table < Tables.size() && Tables[Table].Titles <= Line ? &Tables[Table] : nullptr;
  };
  // A page that goes on with a table's rows starts with its titles.
  if (const Text_Table_Span* t = table_at();
      Repeat && !First && t && Line >= t->Titles + t->Title_Lines && t->Title_Lines < Per_Page)
    for (int k = 0; k < t->Title_Lines; ++k) page.push_back(t->Titles + k);
  int placed = 0;
  while (int(page.size()) < Per_Page && Line < Count) {
    // A table's titles go to the next page when none of its rows would follow them here.
    if (const Text_Table_Span* t = table_at(); Repeat && placed > 0 && t && Line == t->Titles &&
                                               t->End > t->Titles + t->Title_Lines &&
                                               Per_Page - int(page.size()) <= t->Title_Lines)
      break;
    page.push_back(Line++);
    ++placed;
  }
  First = false;
  return true;
}

int Page_Count(int count, int per_page, bool repeat_titles, const std::vector<Text_Table_Span>& tables) {
  Pager pager(count, per_page, repeat_titles, tables);
  std::vector<int> page;
  page.reserve(size_t(std::max(1, per_page)));
  int pages = 0;
  while (pager.Next(page)) ++pages;
  return pages;
}

void Set_Page_Margins(QPagedPaintDevice& device, Page_Layout layout) {
  if (layout == Page_Layout::Laid_Out)
    device.setPageMargins(Laid_Out_Margins, QPageLayout::Millimeter);
  else
    // The whole printable area: no margins beyond what the printer cannot print.
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

bool Paint_Pages(QPainter& painter, QPagedPaintDevice& device, const Page_Text& text, const Page_Job& job) {
  const bool laid_out = job.Layout == Page_Layout::Laid_Out;
  const QRectF area = device.pageLayout().paintRectPixels(device.logicalDpiY());
  painter.setFont(Page_Font(text, job, device, area.width()));
  const QFontMetricsF metrics(painter.font(), &device);
  const qreal line_height = metrics.lineSpacing();
  const qreal ascent = metrics.ascent();
  const int count = text.Count();
  const int per_page = std::max(1, int(area.height() / line_height) - (laid_out ? Foot_Lines : 0));
  const int pages = laid_out ? Page_Count(count, per_page, true, job.Tables) : 0;
  // Nothing of a laid-out page goes into its margins.
  if (laid_out) painter.setClipRect(QRectF(QPointF(0, 0), area.size()));

  Pager pager(count, per_page, laid_out, job.Tables);
  std::vector<int> page;
  page.reserve(size_t(per_page));
  int number = 0;
  while (pager.Next(page)) {
    if (number > 0 && !device.newPage()) return false;
    ++number;
    for (size_t k = 0; k < page.size(); ++k) {
      if (job.Each_Line) job.Each_Line();
      painter.drawText(QPointF(0, qreal(k) * line_height + ascent), text.Line(page[k]));
    }
    if (laid_out) {
      const QString foot = QStringLiteral("стр. %1 из %2").arg(number).arg(pages);
      painter.drawText(QPointF((area.width() - metrics.horizontalAdvance(foot)) / 2, area.height() - metrics.descent()),
                       foot);
    }
  }
  return true;
}

Print_Outcome Print_Pages(QPrinter& printer, const Page_Text& text, const Page_Job& job) {
  printer.setDocName(job.Doc_Name);
  printer.setFullPage(false);
  Set_Page_Margins(printer, job.Layout);
  bool started = false, ok = true, memory_short = false;
  {
    const Wait_Cursor wait;
    QPainter painter;
    started = painter.begin(&printer);
    if (started) {
      try {
        ok = Paint_Pages(painter, printer, text, job);
      } catch (const std::bad_alloc&) {
        printer.abort();
        memory_short = true;
      }
      ok = painter.end() && ok;
    }
  }
  if (memory_short) return Print_Outcome::Memory_Short;
  if (!started) return Print_Outcome::Printer_Unusable;
  if (!ok || printer.printerState() == QPrinter::Error) return Print_Outcome::Printer_Failed;
  return Print_Outcome::Printed;
}

QString Print_Failure_Text(Print_Outcome outcome, const QString& purpose) {
  switch (outcome) {
    case Print_Outcome::Printed:
      return {};
    case Print_Outcome::Memory_Short:
      return Memory_Short_Text(purpose);
    case Print_Outcome::Printer_Unusable:
      return QStringLiteral("Печать не удалась: принтер недоступен.");
    case Print_Outcome::Printer_Failed:
      break;
  }
  return QStringLiteral("Печать не удалась.");
}

QCheckBox* Add_Layout_Choice(QPrintDialog& dialog, Page_Layout current) {
  auto* tab = new QWidget(&dialog);
  tab->setObjectName(QStringLiteral("Layout_Tab"));
  tab->setWindowTitle(QStringLiteral("Оформление"));
  auto* box = new QCheckBox(QStringLiteral("Поля, номера страниц и заголовки таблицы на каждой странице"), tab);
  box->setObjectName(QStringLiteral("Laid_Out_Box"));
  box->setChecked(current == Page_Layout::Laid_Out);
  auto* layout = new QVBoxLayout(tab);
  layout->addWidget(box);
  layout->addStretch(1);
  dialog.setOptionTabs({tab});
  return box;
}

Page_Layout Layout_Chosen(const QCheckBox& box) {
  return box.isChecked() ? Page_Layout::Laid_Out : Page_Layout::Full_Area;
}

bool Ask_Printer(QWidget* parent, QPrinter& printer, Page_Layout& layout,
                 const std::function<bool(QPrinter&)>& dialog_run) {
  if (dialog_run) return dialog_run(printer);
  QPrintDialog dialog(&printer, parent);
  const QCheckBox* laid_out = Add_Layout_Choice(dialog, layout);
  if (dialog.exec() != QDialog::Accepted) return false;
  layout = Layout_Chosen(*laid_out);
  return true;
}

QString Write_Pdf(const QString& path, const Page_Text& text, const Page_Job& job) {
  Saving_File file(path);
  if (!file.Open()) return Cannot_Create_Text(path, file.Reason());
  bool written = false;
  {
    Saving_Device device(file);
    QPdfWriter writer(&device);
    writer.setTitle(job.Doc_Name);
    writer.setCreator(QGuiApplication::applicationDisplayName());
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    Set_Page_Margins(writer, Page_Layout::Laid_Out);
    Page_Job laid_out = job;
    laid_out.Layout = Page_Layout::Laid_Out;
    QPainter painter;
    if (painter.begin(&writer)) {
      const bool painted = Paint_Pages(painter, writer, text, laid_out);
      // The end writes the file's last part.
      written = painter.end() && painted;
    }
    written = device.Flush() && written;
  }
  if (!written || !file.Commit()) return Cannot_Write_Text(path, file.Reason());
  return {};
}

Pdf_Export::Pdf_Export(QWidget* parent, const QString& offered) : QObject(parent), Last_Name(offered), Parent(parent) {
  Dialog = Export_Dialog(parent, QStringLiteral("Сохранить как PDF"), QStringLiteral("PdfDialog"),
                         QStringLiteral("pdf"), QStringLiteral("Документ PDF (*.pdf)"));
}

void Pdf_Export::Run(const Pdf_Pages& pages) {
  const QString path = Ask_Export_Path(*Dialog, Last_Name, Dialog_Run);
  if (path.isEmpty()) return;
  QString error;
  Run_Command(
      QStringLiteral("сохранения в PDF"),
      [&] {
        const Wait_Cursor wait;  // a week of calls is a few hundred pages
        error = pages(path);
      },
      [&error](const QString& message) { error = message; });
  if (error.isEmpty()) return;
  if (Error_Box)
    Error_Box(error);
  else
    QMessageBox::critical(Parent, QGuiApplication::applicationDisplayName(), error);
}
