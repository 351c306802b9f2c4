#pragma once
// The one page printer of the windows' text reports (the report window's and the
// charges window's): lines of a fixed-pitch font on the pages of a printer or of a PDF
// file, in one of two layouts.
//
//  - Full_Area: the printable area whole, the text from its top left corner, as many
//    lines a page as fit, the next page going on where the last one ended; nothing is
//    added. The report window prints so unless the other layout is chosen.
//  - Laid_Out: margins round the text, "стр. N из M" at the foot of every page, the
//    column titles of the table a page goes on with repeated at its top, and a table's
//    titles never left alone at the foot of a page. A text wider than the page is
//    printed smaller to fit, down to three quarters of its size; what is wider still is
//    cut at the margin. PDF files are always laid out so.
//
// "Сохранить как PDF..." of both windows (Pdf_Export) writes the laid-out pages with
// Qt's PDF writer into a file that takes the place of the named one only when complete.
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QFileDialog;
class QPagedPaintDevice;
class QPainter;
class QPrintDialog;
class QPrinter;
class QWidget;

enum class Page_Layout { Full_Area, Laid_Out };

// A table among the lines of a text (indexes from 0): its column titles are the lines
// from Titles on, Title_Lines of them; its rows follow up to End, not included.
struct Text_Table_Span {
  int Titles = 0;
  int Title_Lines = 1;
  int End = 0;
};

// The lines of a text, as the page printer reads them.
class Page_Text {
 public:
  virtual ~Page_Text() = default;
  virtual int Count() const = 0;
  virtual QString Line(int index) const = 0;
  // The characters of a line up to its last one that is not a blank.
  virtual int Shown_Length(int index) const;
};

// A text held as a list of strings.
class String_List_Text : public Page_Text {
 public:
  explicit String_List_Text(const QStringList& lines) : Lines(lines) {}
  int Count() const override { return int(Lines.size()); }
  QString Line(int index) const override { return Lines[index]; }

 private:
  const QStringList& Lines;
};

struct Page_Job {
  QString Doc_Name;  // the print job's name, the PDF file's title
  QFont Font;        // fixed pitch; its size is the printed one
  Page_Layout Layout = Page_Layout::Laid_Out;
  std::vector<Text_Table_Span> Tables;  // in the order of the lines; those that overlap or stand outside are left out
  std::function<void()> Each_Line;      // runs before each line is painted (a test's memory trap)
};

// The text's lines on pages of per_page lines, page by page, as line indexes (a page's
// repeated titles first). The same paging for the count of pages and for the printing.
class Pager {
 public:
  Pager(int count, int per_page, bool repeat_titles, const std::vector<Text_Table_Span>& tables);
  // The lines of the next page; false after the last one. An empty text has one empty page.
  bool Next(std::vector<int>& page);

 private:
  int Count, Per_Page;
  bool Repeat;
  std::vector<Text_Table_Span> Tables;
  size_t Table = 0;  // the first table that does not end before Line
  int Line = 0;
  bool First = true;
};

// The page count of a text that Pager lays out.
int Page_Count(int count, int per_page, bool repeat_titles, const std::vector<Text_Table_Span>& tables);

// Gives the device the margins of the layout; before a painter begins on it.
void Set_Page_Margins(QPagedPaintDevice& device, Page_Layout layout);

// Paints every page of the text on device, on which painter has begun. False when the
// device refused a new page. std::bad_alloc passes.
bool Paint_Pages(QPainter& painter, QPagedPaintDevice& device, const Page_Text& text, const Page_Job& job);

// One print job on printer, under the wait cursor. A failed memory request aborts the
// job: nothing of a text that cannot be printed whole comes out.
enum class Print_Outcome { Printed, Printer_Unusable, Printer_Failed, Memory_Short };
Print_Outcome Print_Pages(QPrinter& printer, const Page_Text& text, const Page_Job& job);
// What a tool window (the charges, the suspicious calls) tells of a print that did not
// come out: the memory message for purpose ("печати ..."), or the printer's refusal;
// empty when it was printed.
QString Print_Failure_Text(Print_Outcome outcome, const QString& purpose);

// The print dialog's tab "Оформление" with the check box of the laid-out pages
// (object name "Laid_Out_Box"), checked when current is Laid_Out. Returns the box,
// whose state after OK is the layout chosen.
QCheckBox* Add_Layout_Choice(QPrintDialog& dialog, Page_Layout current);
Page_Layout Layout_Chosen(const QCheckBox& box);
// The tool windows' "Печать...": the print dialog over printer with the layout choice
// (or, in tests, dialog_run instead of it); true on OK, layout then the one chosen.
bool Ask_Printer(QWidget* parent, QPrinter& printer, Page_Layout& layout,
                 const std::function<bool(QPrinter&)>& dialog_run);

// Writes the text as a PDF file at path (A4, laid out whatever job says). The file takes
// the place of one already there only when it is complete. Returns nothing when written,
// else the operator's sentence with the system's reason. std::bad_alloc passes, with
// nothing written.
QString Write_Pdf(const QString& path, const Page_Text& text, const Page_Job& job);

// What "Сохранить как PDF..." writes once the file's name is known: Write_Pdf's answer.
using Pdf_Pages = std::function<QString(const QString& path)>;

class Pdf_Export : public QObject {
  Q_OBJECT
 public:
  // offered: the file name the dialog offers the first time.
  Pdf_Export(QWidget* parent, const QString& offered);

  // Asks for the file name (the one chosen last is offered again) and writes the pages
  // under the wait cursor; what went wrong goes to the error box.
  void Run(const Pdf_Pages& pages);

  // The dialog and the error box, replaceable so that the command can be run without a
  // user. Dialog_Run returns true on OK; the chosen name is the dialog's selected file.
  std::function<bool(QFileDialog&)> Dialog_Run;
  std::function<void(const QString& message)> Error_Box;

  QFileDialog* Dialog = nullptr;
  QString Last_Name;

 private:
  QWidget* Parent;
};
