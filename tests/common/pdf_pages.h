#pragma once
// A PDF file read back with poppler's tools: its page count and title (pdfinfo), each
// page's lines as pdftotext lays them out (runs of blanks made one, empty lines at a
// page's top and foot dropped, a laid-out page's foot apart), and where its ink stands
// (pdftoppm). Paging_Fault checks laid-out pages against
// the text they were made from.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

#include "windows/shared/page_printer.h"

namespace test_files {

inline bool Pdf_Tools_Installed() {
  return !QStandardPaths::findExecutable("pdftotext").isEmpty() && !QStandardPaths::findExecutable("pdfinfo").isEmpty();
}

inline QString Run_Tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

struct Pdf_Page {
  QStringList Body;  // simplified lines
  QString Foot;      // the last line, when the pages have feet
};

struct Pdf_Read {
  int Pages = 0;
  QString Title;
  std::vector<Pdf_Page> Page_Texts;
};

inline Pdf_Read Read_Pdf(const QString& path, bool with_feet) {
  Pdf_Read read;
  const QString info = Run_Tool("pdfinfo", {path});
  read.Pages = QRegularExpression("Pages: +(\\d+)").match(info).captured(1).toInt();
  read.Title = QRegularExpression("Title: +([^\n]*)\n").match(info).captured(1);
  QStringList pages = Run_Tool("pdftotext", {"-layout", "-enc", "UTF-8", path, "-"}).split(u'\f');
  if (pages.size() > 1 && pages.back().trimmed().isEmpty()) pages.removeLast();
  for (const QString& text : pages) {
    Pdf_Page page;
    for (const QString& line : text.split(u'\n')) page.Body << line.simplified();
    const auto drop_empty_ends = [&page] {
      while (!page.Body.isEmpty() && page.Body.back().isEmpty()) page.Body.removeLast();
      while (!page.Body.isEmpty() && page.Body.front().isEmpty()) page.Body.removeFirst();
    };
    drop_empty_ends();
    if (with_feet && !page.Body.isEmpty()) {
      page.Foot = page.Body.takeLast();
      drop_empty_ends();
    }
    read.Page_Texts.push_back(page);
  }
  return read;
}

// The box round the ink of a page (pdftoppm renders it at 72 dots per inch, so that a
// pixel is a point), in points from the top left corner, and the page's size.
struct Pdf_Box {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;  // the last ones past the ink
  int Width = 0, Height = 0;
};

inline Pdf_Box Ink_Box(const QString& path, int page) {
  const QString png = path + ".page";
  Run_Tool("pdftoppm",
           {"-png", "-r", "72", "-f", QString::number(page), "-l", QString::number(page), "-singlefile", path, png});
  const QImage image = QImage(png + ".png").convertToFormat(QImage::Format_Grayscale8);
  QFile::remove(png + ".png");
  Pdf_Box box{image.width(), image.height(), 0, 0, image.width(), image.height()};
  for (int y = 0; y < image.height(); ++y) {
    const uchar* row = image.constScanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      if (row[x] > 160) continue;
      box.Left = std::min(box.Left, x);
      box.Top = std::min(box.Top, y);
      box.Right = std::max(box.Right, x + 1);
      box.Bottom = std::max(box.Bottom, y + 1);
    }
  }
  return box;
}

// What is wrong with laid-out pages made from text (simplified lines): every line in
// order (empty lines where a page ends aside), each page that goes on with a table's
// rows starting with that table's titles, and the feet "стр. N из M". Empty: nothing.
// repeated counts the pages that start with repeated titles.
inline std::string Paging_Fault(const std::vector<Pdf_Page>& pages, const QStringList& text,
                                const std::vector<Text_Table_Span>& tables, int& repeated) {
  const int count = int(text.size());
  int pos = 0;
  repeated = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    const std::string where = "page " + std::to_string(p + 1) + ": ";
    const QString foot = QStringLiteral("стр. %1 из %2").arg(p + 1).arg(pages.size());
    if (pages[p].Foot != foot) return where + "foot \"" + pages[p].Foot.toStdString() + "\"";
    const QStringList& body = pages[p].Body;
    while (pos < count && text[pos].isEmpty()) ++pos;
    int i = 0;
    for (const Text_Table_Span& t : tables) {
      if (p == 0 || pos < t.Titles + t.Title_Lines || pos >= t.End) continue;
      for (; i < t.Title_Lines; ++i)
        if (i >= body.size() || body[i] != text[t.Titles + i]) return where + "no repeated titles";
      ++repeated;
    }
    for (; i < body.size(); ++i, ++pos)
      if (pos >= count || body[i] != text[pos])
        return where + "line " + std::to_string(i + 1) + " \"" + body[i].toStdString() + "\"";
  }
  while (pos < count && text[pos].isEmpty()) ++pos;
  if (pos != count) return "text line " + std::to_string(pos + 1) + " not printed";
  return {};
}

}  // namespace test_files
