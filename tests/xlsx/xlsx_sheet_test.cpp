// The sheets' XML as the workbook writes it itself: the dimension, view, columns, rows
// and cells in the form a spreadsheet writes them (inflated here with zlib, not with
// the writer's deflate), cells written out of their order or again put in order, the
// values read back with openpyxl; a workbook that would pass the zip format's limits
// fails with EFBIG and leaves nothing; LibreOffice Calc reads the sheet back.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/day_files.h"
#include "common/xlsx_sheets.h"
#include "output/xlsx/xlsx_book.h"
#include "output/xlsx/xlsx_zip.h"

using test_files::Read_File;
using test_files::Temp_Dir;
using test_files::Write_File;

namespace xlsx_sheet_test {
namespace {

// The part `name` of the zip file at path, inflated; empty when it is not there.
std::string Part(const std::string& path, const std::string& name) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0) << path;
  std::string text;
  const auto entries = Zip_Directory(fd);
  EXPECT_TRUE(entries);
  for (const Zip_Entry& entry : entries ? *entries : std::vector<Zip_Entry>{}) {
    if (entry.Name != name) continue;
    std::string packed(entry.Packed, '\0');
    const auto data = Zip_Data_Offset(fd, entry);
    EXPECT_TRUE(data && Zip_Read_At(fd, *data, reinterpret_cast<unsigned char*>(packed.data()), packed.size()));
    text.resize(entry.Size);
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(text.data());
    z.avail_out = static_cast<uInt>(text.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << name;
    EXPECT_EQ(z.avail_out, 0u);
    inflateEnd(&z);
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())), entry.Crc);
  }
  ::close(fd);
  return text;
}

const std::string Declaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
const std::string Margins =
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
    "</worksheet>";

void Fixture_Book(Xlsx_Book& book) {
  book.Add_Sheet("Лист");
  book.Columns(0, 0, 10, Xlsx_Style::Whole);
  book.Columns(1, 2, 24, Xlsx_Style::General);
  book.Freeze_Title_Row();
  book.Row_Height(0, 31.5);
  book.Text(0, 0, "№", Xlsx_Style::Title);
  book.Text(0, 1, " a<b>&c\t", Xlsx_Style::General);
  book.Text(0, 2, std::string("x\x01y\x1f\x7f\n", 6), Xlsx_Style::Text);
  book.Number(1, 2, 0.1, Xlsx_Style::Fixed);  // the row's cells out of their order,
  book.Number(1, 0, 3, Xlsx_Style::Whole);
  book.Number(1, 0, 4, Xlsx_Style::Whole);  // and one written again
  book.Number(1, 1, 1.0 / 3, Xlsx_Style::Duration);
  book.Number(3, 1, 1e-7, Xlsx_Style::General);
  book.Number(3, 2, 12345678.5, Xlsx_Style::Hundredths);
  book.Filter(3, 2);
  book.Add_Sheet("Пусто");
  book.Add_Sheet("Столбцы");
  book.Columns(1, 3, 8.43, Xlsx_Style::General);
}

TEST(Xlsx_Sheet, A_Sheet_Is_Written_As_A_Spreadsheet_Writes_It) {
  Temp_Dir dir;
  const std::string path = dir.File("book.xlsx");
  Xlsx_Book book;
  ASSERT_FALSE(book.Open(path));
  Fixture_Book(book);
  ASSERT_EQ(book.Close(), std::nullopt);

  // The styles in the order made: General is the default (0), Title 1, Text 2, ...
  EXPECT_EQ(
      Part(path, "xl/worksheets/sheet1.xml"),
      Declaration +
          "<dimension ref=\"A1:C4\"        />"
          "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
          "activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\"/></sheetView></sheetViews>"
          "<sheetFormatPr defaultRowHeight=\"15\"/><cols>"
          "<col min=\"1\" max=\"1\" width=\"10.7109375\" style=\"3\" customWidth=\"1\"/>"
          "<col min=\"2\" max=\"3\" width=\"24.7109375\" customWidth=\"1\"/></cols><sheetData>"
          "<row r=\"1\" ht=\"31.5\" customHeight=\"1\">"
          "<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>№</t></is></c>"
          "<c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> a&lt;b&gt;&amp;c\t</t></is></c>"
          "<c r=\"C1\" s=\"2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">x_x0001_y_x001F_\x7f\n</t></is></c></row>"
          "<row r=\"2\"><c r=\"A2\" s=\"3\"><v>4</v></c><c r=\"B2\" s=\"9\"><v>0.3333333333333333</v></c>"
          "<c r=\"C2\" s=\"4\"><v>0.1</v></c></row>"
          "<row r=\"4\"><c r=\"B4\"><v>1e-07</v></c><c r=\"C4\" s=\"10\"><v>12345678.5</v></c></row>"
          "</sheetData><autoFilter ref=\"A1:C4\"/>" +
          Margins);
  EXPECT_EQ(Part(path, "xl/worksheets/sheet2.xml"),
            Declaration +
                "<dimension ref=\"A1\"           /><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
                "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData/>" +
                Margins);
  EXPECT_EQ(Part(path, "xl/worksheets/sheet3.xml"),
            Declaration +
                "<dimension ref=\"B1:D1\"        /><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
                "<sheetFormatPr defaultRowHeight=\"15\"/><cols><col min=\"2\" max=\"4\" width=\"9.140625\"/></cols>"
                "<sheetData/>" +
                Margins);
  // The other parts come from libxlsxwriter: the sheets' names and the filter's.
  const std::string workbook = Part(path, "xl/workbook.xml");
  EXPECT_NE(workbook.find("<sheet name=\"Столбцы\" sheetId=\"3\" r:id=\"rId3\"/>"), std::string::npos) << workbook;
  EXPECT_NE(workbook.find("_xlnm._FilterDatabase"), std::string::npos) << workbook;

  std::string why;
  bool skip = false;
  const auto sheets = test_files::Xlsx_Read(path, why, skip);
  if (skip) GTEST_SKIP() << why;
  ASSERT_TRUE(sheets) << why;
  ASSERT_EQ(sheets->size(), 3u);
  const test_files::Xlsx_Sheet& first = (*sheets)[0];
  EXPECT_EQ(first.Freeze, "A2");
  EXPECT_EQ(first.Filter, "A1:C4");
  ASSERT_EQ(first.Rows.size(), 4u);
  using Cell = std::pair<std::string, std::string>;
  EXPECT_EQ(first.Rows[0][2], (Cell{"text", "x\x01y\x1f\x7f\n"}));
  EXPECT_EQ(first.Rows[1], (std::vector<Cell>{{"number", "4"}, {"duration", "00:08:00:00"}, {"number", "0.1"}}));
  EXPECT_EQ(first.Rows[3], (std::vector<Cell>{{"empty", ""}, {"number", "1e-07"}, {"number", "12345678.5"}}));
}

// LibreOffice Calc opens the workbook and saves its first sheet as CSV with the values
// as the sheet shows them.
TEST(Xlsx_Sheet, LibreOffice_Reads_The_Sheet) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  Temp_Dir dir;
  const std::string path = dir.File("book.xlsx");
  Xlsx_Book book;
  ASSERT_FALSE(book.Open(path));
  Fixture_Book(book);
  ASSERT_EQ(book.Close(), std::nullopt);
  const QString out_dir = QString::fromStdString(dir.File("calc"));
  QProcess calc;
  calc.setProcessChannelMode(QProcess::MergedChannels);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));  // numbers shown as in English
  calc.setProcessEnvironment(env);
  calc.start(soffice, {QStringLiteral("-env:UserInstallation=") +
                           QUrl::fromLocalFile(QString::fromStdString(dir.File("profile"))).toString(),
                       QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                       QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), QStringLiteral("--outdir"),
                       out_dir, QString::fromStdString(path)});
  ASSERT_TRUE(calc.waitForFinished(180000)) << "LibreOffice did not finish";
  const std::string log = calc.readAll().toStdString();
  ASSERT_EQ(calc.exitCode(), 0) << log;
  // The control characters and the blanks as written, the numbers in their styles.
  EXPECT_EQ(Read_File((out_dir + QStringLiteral("/book.csv")).toStdString()),
            "\"№\",\" a<b>&c\t\",\"x\x01y\x1f\x7f\n\"\n"
            "4,8:00:00,0.100\n"
            ",,\n"
            ",0.0000001,\"12,345,678.50\"\n")
      << log;
}

// Past the zip format's 32-bit offsets and sizes (a limit lowered here) the workbook
// fails with EFBIG, before anything is put in place.
TEST(Xlsx_Sheet, A_Workbook_Past_The_Zip_Limits_Fails_Cleanly) {
  Temp_Dir dir;
  const std::string path = dir.File("big.xlsx");
  Write_File(path, "old");
  const uint64_t limit = Zip_Limit;
  Zip_Limit = 200000;
  Xlsx_Book book;
  ASSERT_FALSE(book.Open(path));
  book.Add_Sheet("Лист");
  for (int r = 0; r < 20000; ++r) {
    book.Number(r, 0, r * 1.1, Xlsx_Style::Fixed);
    book.Text(r, 1, "текст " + std::to_string(r * 7919 % 10007));
  }
  EXPECT_EQ(book.Close(), std::string(std::strerror(EFBIG)));
  Zip_Limit = limit;
  EXPECT_EQ(Read_File(path), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

}  // namespace
}  // namespace xlsx_sheet_test
