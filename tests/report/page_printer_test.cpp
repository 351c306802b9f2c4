// The page printer: the paging of a text with tables (titles repeated, never left alone
// at a page's foot), and the report window's laid-out pages, saved as PDF and printed
// when the print dialog chooses them, read back with poppler's tools.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/pdf_pages.h"
#include "data/cp1251.h"
#include "report_fixture.h"
#include "windows/report/unit_print.h"
#include "windows/shared/page_printer.h"

namespace page_printer_test {
namespace {

using test_files::Pdf_Read;
using test_files::Read_Pdf;

struct Paging_Case {
  const char* Name;
  int Count;
  int Per_Page;
  std::vector<Text_Table_Span> Tables;
  std::vector<std::vector<int>> Pages;
};

TEST(Pager, Repeats_Titles_And_Keeps_Them_With_A_Row) {
  const Paging_Case cases[] = {
      {"an empty text has one empty page", 0, 3, {}, {{}}},
      {"without a table, lines go on", 5, 2, {}, {{0, 1}, {2, 3}, {4}}},
      {"two title lines on every page", 8, 4, {{1, 2, 8}}, {{0, 1, 2, 3}, {1, 2, 4, 5}, {1, 2, 6, 7}}},
      {"titles alone at a foot go on", 6, 4, {{3, 1, 6}}, {{0, 1, 2}, {3, 4, 5}}},
      {"no room for titles and a row: no repeat", 6, 2, {{0, 2, 6}}, {{0, 1}, {2, 3}, {4, 5}}},
      {"after its end a table repeats nothing", 9, 3, {{0, 1, 4}}, {{0, 1, 2}, {0, 3, 4}, {5, 6, 7}, {8}}},
      {"tables outside the text or overlapping are left out",
       6,
       3,
       {{0, 1, 9}, {2, 1, 5}, {3, 1, 6}},
       {{0, 1}, {2, 3, 4}, {5}}},
  };
  for (const Paging_Case& c : cases) {
    Pager pager(c.Count, c.Per_Page, true, c.Tables);
    std::vector<std::vector<int>> pages;
    std::vector<int> page;
    while (pager.Next(page)) pages.push_back(page);
    EXPECT_EQ(pages, c.Pages) << c.Name;
    EXPECT_EQ(Page_Count(c.Count, c.Per_Page, true, c.Tables), int(c.Pages.size())) << c.Name;
  }
  // The whole printable area repeats nothing.
  Pager plain(8, 4, false, {{1, 2, 8}});
  std::vector<int> page;
  ASSERT_TRUE(plain.Next(page) && plain.Next(page));
  EXPECT_EQ(page, (std::vector<int>{4, 5, 6, 7}));
}

struct Report_Pages : testing::Test {
  QWidget Owner;
  TForm_Print Form{&Owner};
  std::vector<QString> Errors;
  QTemporaryDir Dir;

  Report_Pages() {
    Form.Error_Box = [this](const QString& message) { Errors.push_back(message); };
    Form.Print_Dialog_Run = [](QPrintDialog&) -> bool { throw std::logic_error("no dialog here"); };
  }
  void SetUp() override {
    if (!test_files::Pdf_Tools_Installed()) GTEST_SKIP() << "pdftotext or pdfinfo is not installed";
  }
  QString Path(const QString& name) const { return Dir.filePath(name); }

  // A report of `rows` record rows.
  void Build(int rows) {
    test_files::Cells_Rows source(rows + 1, [](int row) -> Row_Cells {
      return {std::to_string(row),
              "01",
              Utf8_To_1251("ис"),
              "+",
              "1",
              "12.05.2006",
              "14:00:00",
              "00:00:00:07",
              "12.05.2006",
              "14:00:07",
              "00:00:01:05",
              "123",
              "4567890",
              "7",
              Utf8_To_1251("ИК045"),
              "849512345" + std::to_string(row % 100)};
    });
    Report_Build(Snapshot(), source, Form);
  }
  // The report's lines as the PDF's text shows them, and its table.
  QStringList Text() const {
    QStringList lines;
    for (int i = 0; i < Form.RE_Print->Line_Count(); ++i) lines << Form.RE_Print->Line_Text(i).simplified();
    return lines;
  }
  std::vector<Text_Table_Span> Table() const {
    const int heading =
        int(Text().indexOf(QString::fromUtf8("№ мод тип сост дата время продолжит. № лин. № сипс. "
                                             "АОН № лин. № спис.")));
    return {{heading, 2, Form.RE_Print->Line_Count()}};
  }
  void Expect_Laid_Out(const QString& pdf) {
    const Pdf_Read read = Read_Pdf(pdf, true);
    ASSERT_GE(read.Pages, 3);
    ASSERT_EQ(int(read.Page_Texts.size()), read.Pages);
    EXPECT_EQ(read.Title, QString::fromUtf8("Тарификация"));
    int repeated = 0;
    EXPECT_EQ(test_files::Paging_Fault(read.Page_Texts, Text(), Table(), repeated), "");
    EXPECT_EQ(repeated, read.Pages - 1);
  }
};

// "Сохранить как PDF...": A4 pages with margins, every page numbered, the column titles
// of the table at the top of every page it goes on to. The name may be Cyrillic.
TEST_F(Report_Pages, Pdf_Has_Margins_Page_Numbers_And_The_Headings_On_Every_Page) {
  Build(250);
  const QString pdf = Path(QString::fromUtf8("отчёт за неделю.pdf"));
  Form.Save_Pdf->Dialog_Run = [&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.defaultSuffix(), QString("pdf"));
    dialog.selectFile(pdf);
    return true;
  };
  Form.FileSavePdf1->trigger();
  ASSERT_TRUE(Errors.empty()) << Errors[0].toStdString();
  Expect_Laid_Out(pdf);

  // Nothing comes nearer the paper's edge than the margins (15 mm on the left, 10 mm on
  // the right, 12 mm at the top and the foot), within two points.
  constexpr double Mm = 72 / 25.4;
  for (const int page : {1, 2}) {
    const test_files::Pdf_Box box = test_files::Ink_Box(pdf, page);
    EXPECT_NEAR(box.Width, 210 * Mm, 1);
    EXPECT_NEAR(box.Height, 297 * Mm, 1);
    EXPECT_GE(box.Left, 15 * Mm - 1);
    EXPECT_LE(box.Right, box.Width - 10 * Mm + 2);
    EXPECT_GE(box.Top, 12 * Mm - 1);
    EXPECT_LE(box.Bottom, box.Height - 12 * Mm + 1);
    EXPECT_GT(box.Bottom, box.Height - 20 * Mm) << "the foot stands low on the page";
  }
}

// The print dialog's tab "Оформление" chooses the layout: unchecked at first (the whole
// printable area, nothing added), then as chosen last.
TEST_F(Report_Pages, The_Print_Dialog_Chooses_The_Laid_Out_Pages) {
  Build(250);
  Form.Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  Form.Printer->setOutputFormat(QPrinter::PdfFormat);
  Form.Printer->setPageSize(QPageSize(QPageSize::A4));
  struct Choice {
    bool Shown;  // the box's state when the dialog opens
    bool Chosen;
  };
  for (const Choice c : {Choice{false, true}, Choice{true, true}, Choice{true, false}}) {
    const QString pdf = Path(QString("job-%1-%2.pdf").arg(c.Shown).arg(c.Chosen));
    Form.Printer->setOutputFileName(pdf);
    Form.Print_Dialog_Run = [&](QPrintDialog& dialog) {
      QCheckBox* box = dialog.findChild<QCheckBox*>("Laid_Out_Box");
      if (!box) throw std::logic_error("no layout box");
      EXPECT_EQ(box->isChecked(), c.Shown);
      box->setChecked(c.Chosen);
      return true;
    };
    Form.PrintDlg1->trigger();
    ASSERT_TRUE(Errors.empty());
    if (c.Chosen) {
      Expect_Laid_Out(pdf);
    } else {
      // The whole area again: no foot, the text from the page's top left corner on.
      const Pdf_Read read = Read_Pdf(pdf, false);
      for (const test_files::Pdf_Page& page : read.Page_Texts)
        EXPECT_FALSE(page.Body.back().startsWith(QString::fromUtf8("стр. ")));
      EXPECT_LT(test_files::Ink_Box(pdf, 1).Top, 12 * 72 / 25.4 - 2);
    }
  }
}

// Texts the pages must take too: an empty report (one page, "стр. 1 из 1"), a line of
// control bytes, a line far wider than the page (printed smaller, cut at the margin).
TEST_F(Report_Pages, Odd_Texts_Still_Make_Whole_Pdf_Files) {
  const QString pdf = Path("odd.pdf");
  EXPECT_EQ(Form.Write_Pdf_File(pdf), QString());
  Pdf_Read read = Read_Pdf(pdf, true);
  ASSERT_EQ(read.Pages, 1);
  EXPECT_EQ(read.Page_Texts[0].Foot, QString::fromUtf8("стр. 1 из 1"));

  // Cells come from the records as they are: control bytes, and any length.
  Row_Cells odd{"1", "\x01\x07\x1b[2J\x7f"};
  odd[8] = "end";
  odd[15] = std::string(400, '\xC6') + "|";  // Ж in Windows-1251
  test_files::Cells_Rows rows({odd});
  Report_Build(Snapshot(), rows, Form);
  EXPECT_EQ(Form.Write_Pdf_File(pdf), QString());
  read = Read_Pdf(pdf, true);
  ASSERT_EQ(read.Pages, 1);
  EXPECT_EQ(read.Page_Texts[0].Foot, QString::fromUtf8("стр. 1 из 1"));
  EXPECT_TRUE(read.Page_Texts[0].Body.join(u'\n').contains("end"));
  EXPECT_LE(test_files::Ink_Box(pdf, 1).Right, 200 * 72 / 25.4 + 2) << "the wide line is cut at the margin";
}

// A FIFO where the PDF goes is replaced by the complete file, as every saved file
// replaces what stood there (nothing waits for a reader).
TEST_F(Report_Pages, A_Fifo_In_The_Place_Is_Replaced_By_The_Whole_File) {
  Build(3);
  const QString pdf = Path("fifo.pdf");
  ASSERT_EQ(mkfifo(QFile::encodeName(pdf).constData(), 0600), 0);
  EXPECT_EQ(Form.Write_Pdf_File(pdf), QString());
  EXPECT_TRUE(QFileInfo(pdf).isFile());
  EXPECT_EQ(Read_Pdf(pdf, true).Pages, 1);
}

}  // namespace
}  // namespace page_printer_test
