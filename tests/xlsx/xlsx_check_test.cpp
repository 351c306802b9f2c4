// A finished workbook read back before it is put in place: whole XML documents and
// nothing else pass, a zip file cut short or with a damaged part fails, and each sheet
// must hold the cells written to it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/day_files.h"
#include "output/xlsx/xlsx_book.h"
#include "output/xlsx/xlsx_check.h"

using test_files::Read_File;
using test_files::Temp_Dir;
using test_files::Write_File;

namespace xlsx_check_test {
namespace {

// A sheet's XML as libxlsxwriter writes it: a declaration, attributes in both quotes,
// empty elements, an inline string with markup characters escaped.
const std::string Sheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<dimension ref='A1:B2'/><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a &lt; b/c</t></is></c>"
    "<c r=\"B1\" s=\"2\"><v>1.5</v></c></row><row r=\"2\"><c r=\"A2\" s=\"1\"/></row></sheetData>"
    "<autoFilter ref=\"A1:B2\"/></worksheet>";

bool Whole(const std::string& xml, size_t piece = 7) {
  Xml_Check check;
  for (size_t at = 0; at < xml.size(); at += piece) check.Feed(xml.data() + at, std::min(piece, xml.size() - at));
  return check.Whole();
}

TEST(Xml_Check, Only_A_Whole_Document_Passes) {
  EXPECT_TRUE(Whole(Sheet));
  EXPECT_TRUE(Whole(Sheet, 1));
  EXPECT_TRUE(Whole(Sheet, Sheet.size()));
  Xml_Check cells;
  cells.Feed(Sheet.data(), Sheet.size());
  EXPECT_EQ(cells.Count(), 3);
  // Cut anywhere, the document is not whole (a part whose temporary file ran full).
  for (size_t size = 0; size + 1 < Sheet.size(); ++size) EXPECT_FALSE(Whole(Sheet.substr(0, size))) << size;
  for (const std::string bad : {
           "",
           "<a><b></a></b>",           // crossed
           "<a></a><a></a>",           // two roots
           "<a><b></b>",               // left open
           "<?xml version=\"1.0\"?>",  // no root
           "<a b=\"></a>",             // an attribute not closed
           "<a/ >",                    // a broken empty element
           "<sheetData></sheetDatb>",  // long names that differ at the end
           "<abcdefg></abcdefgh>",     // a short name closed by a long one
       })
    EXPECT_FALSE(Whole(bad)) << bad;
  EXPECT_TRUE(Whole("<a b='>'><b/></a>"));
  EXPECT_TRUE(Whole("<worksheet><sheetData><abcdefg/></sheetData ></worksheet>", 3));
}

// Writes a small workbook and returns its bytes.
std::string Small_Book(const std::string& path) {
  Xlsx_Book book;
  EXPECT_FALSE(book.Open(path));
  book.Add_Sheet("Лист");
  book.Text(0, 0, "ячейка");
  book.Number(0, 1, 2, Xlsx_Style::Whole);
  book.Number(0, 1, 3, Xlsx_Style::Whole);  // the same cell again: still one
  book.Number(1, 0, 1.5, Xlsx_Style::Fixed);
  book.Add_Sheet("Второй");
  EXPECT_EQ(book.Close(), std::nullopt);
  return Read_File(path);
}

bool Is_Whole(const std::string& path, size_t sheets) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0) << path;
  const bool whole = Xlsx_Is_Whole(fd, sheets);
  ::close(fd);
  return whole;
}

TEST(Xlsx_Is_Whole, A_Damaged_Or_Short_Workbook_Fails) {
  Temp_Dir dir;
  const std::string path = dir.File("book.xlsx");
  const std::string bytes = Small_Book(path);
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_TRUE(Is_Whole(path, 2));
  EXPECT_FALSE(Is_Whole(path, 1));  // a sheet more than written
  EXPECT_FALSE(Is_Whole(path, 3));  // a sheet missing

  const std::string copy = dir.File("copy.xlsx");
  for (const size_t size : {size_t{0}, size_t{21}, bytes.size() / 2, bytes.size() - 1}) {
    Write_File(copy, bytes.substr(0, size));
    EXPECT_FALSE(Is_Whole(copy, 2)) << "cut at " << size;
  }
  // A byte changed in the middle of any part's packed bytes: an inflate fault or
  // another CRC.
  const auto le16 = [&](size_t at) {
    return static_cast<size_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  };
  int parts = 0;
  for (size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4)) {
    const size_t data = at + 30 + le16(at + 26) + le16(at + 28);
    const size_t packed = le16(at + 18) | le16(at + 20) << 16;
    if (packed == 0) continue;  // sizes after the data: the directory has them
    std::string changed = bytes;
    changed[data + packed / 2] = static_cast<char>(changed[data + packed / 2] ^ 0x55);
    Write_File(copy, changed);
    EXPECT_FALSE(Is_Whole(copy, 2)) << "part " << bytes.substr(at + 30, le16(at + 26));
    ++parts;
  }
  EXPECT_GE(parts, 8);
}

}  // namespace
}  // namespace xlsx_check_test
