// Cutting a row text into the sixteen cells of a table row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "common/column_titles.h"
#include "data/call_record.h"
#include "data/cp1251.h"
#include "edge/call_table_model.h"
#include "output/text/call_table.h"

namespace row_split_test {
namespace {

using Cells = std::vector<std::string>;

// The leading cells; every cell after them must be empty.
void Expect_Cells(const Row_Cells& got, const Cells& want, const std::string& what) {
  // The loop below runs over got, so expected cells beyond the row would go uncompared; this rules
  // them out first. A failed ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_LE(want.size(), got.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    const std::string expected = i < want.size() ? want[i] : std::string();
    EXPECT_EQ(got[i], expected) << what << ": column " << i;
  }
}

// A record with each field padded with blanks to its width, fields joined by one blank
// (a complete record of 122 characters when no value is wider than its field).
// Values are UTF-8 and go into the record as Windows-1251.
std::string Make_Record(const std::array<std::string, Field_Count>& fields) {
  std::string record;
  for (int i = 0; i < Field_Count; ++i) {
    if (i > 0) record.push_back(' ');
    // Converted before it is measured, since widths count Windows-1251 bytes: "ис" takes four
    // bytes in UTF-8 but two in the record.
    std::string value = Utf8_To_1251(fields[i]);
    // Pads only. A value wider than its field is kept whole and moves the later fields to the
    // right.
    if (value.size() < static_cast<size_t>(Field_Len[i])) value.resize(Field_Len[i], ' ');
    record += value;
  }
  return record;
}

// Each value is free of blanks, commas and quotes and so makes exactly one item. The last one has
// 11 characters; the blanks that fill up its field make no item of their own.
const std::array<std::string, Field_Count> Regular_Fields{
    "A1",       "ис",          "+",     "1",       "15.12.2026", "10:15:30", "00:00:00:07", "15.12.2026",
    "10:15:37", "00:00:03:12", "АК123", "4567890", "7",          "ИК045",    "84951234567"};

// The leading "5" stands for the row number, so callers put "5 " before the record. Field i then
// lands in cell i + 1.
Cells Expected_Of(const std::array<std::string, Field_Count>& fields) {
  Cells cells{"5"};
  for (const auto& f : fields) cells.push_back(Utf8_To_1251(f));
  return cells;
}

TEST(Row_Split, Complete_Record_Shows_Field_I_In_Column_I_Plus_One) {
  const std::string record = Make_Record(Regular_Fields);
  ASSERT_EQ(record.size(), 122u);
  Expect_Cells(Row_Split("5 " + record), Expected_Of(Regular_Fields), "complete record");
}

TEST(Row_Split, Blank_Field_Shifts_The_Following_Values_Left) {
  auto fields = Regular_Fields;
  fields[F_State] = " ";
  Cells want = Expected_Of(fields);
  want.erase(want.begin() + 1 + F_State);  // the blank field is no item
  ASSERT_EQ(want.size(), 15u);
  const Row_Cells cells = Row_Split("5 " + Make_Record(fields));
  Expect_Cells(cells, want, "blank state field");
  EXPECT_EQ(cells[3], "1");                           // column 3 shows the release character
  EXPECT_EQ(cells[14], Utf8_To_1251("84951234567"));  // called list number
  EXPECT_EQ(cells[15], "");                           // column 15 stays empty
}

TEST(Row_Split, Inner_Blank_Pushes_Right_And_The_Seventeenth_Item_Is_Lost) {
  auto fields = Regular_Fields;
  fields[F_Dial_Date] = "15.12 2026";
  Cells want{"5", "A1", Utf8_To_1251("ис"), "+", "1", "15.12", "2026"};
  for (int i = F_Dial_Time; i < F_List_In; ++i) want.push_back(Utf8_To_1251(fields[i]));
  ASSERT_EQ(want.size(), 16u);  // field 14 would be item seventeen
  Expect_Cells(Row_Split("5 " + Make_Record(fields)), want, "inner blank");
}

// Whether the cells of a row are its record's fields in their columns: padding and
// short last fields keep them in place; anything that shifts a value does not.
TEST(Row_Split, Cells_In_Place_Only_When_Every_Field_Is_Its_Own_Cell) {
  const auto with = [](int field, const std::string& value) {
    auto fields = Regular_Fields;
    fields[field] = value;
    return "5 " + Make_Record(fields);
  };
  std::string run_together = with(F_Module, "A1");
  run_together[2 + 2] = 'X';  // the blank after the module
  std::string with_zero = "79";
  with_zero += '\0';
  with_zero += '1';
  const std::vector<std::pair<std::string, bool>> cases{
      {"5 " + Make_Record(Regular_Fields), true},
      {with(F_Line_Out, "12"), true},                     // a short value padded with blanks
      {with(F_List_In, "7"), true},                       // a short last field: a record under 122
      {"5 " + Make_Record(Regular_Fields) + "  ", true},  // blanks after the last field
      {with(F_State, " "), false},                        // a blank field
      {with(F_Dial_Date, "15.12 2026"), false},           // a value with a blank
      {with(F_Line_Out, "1,2"), false},                   // a comma
      {with(F_Line_Out, "\"12\""), false},                // quotes
      {with(F_Line_Out, " 12"), true},                    // blanks before a value
      {run_together, false},
      {with(F_List_In, with_zero), true},  // a zero byte ends the record
      {"5 A1", true},                      // a record cut short
      {"5 A1  ", true},                    // its blank second field
      {"", true},                          // a row given without its text
  };
  for (const auto& [text, in_place] : cases) {
    Row_Views views;
    std::string unquoted;
    Row_Split_Views(text, views, unquoted);
    EXPECT_EQ(Row_Cells_In_Place(text, views), in_place) << text;
  }
}

TEST(Row_Split, Items_After_The_Sixteenth_Are_Dropped) {
  std::string text;
  Cells want;
  for (int i = 1; i <= 20; ++i) {
    text += std::to_string(i) + " ";
    if (i <= 16) want.push_back(std::to_string(i));
  }
  Expect_Cells(Row_Split(text), want, "twenty items");
}

// The text is a std::string because some cases hold zero bytes. The name serves both in failure
// messages and, adapted, as the test's name.
struct Split_Case {
  const char* name;
  std::string text;
  Cells want;
};

class Row_Split_Cases : public testing::TestWithParam<Split_Case> {};

TEST_P(Row_Split_Cases, Cells) {
  const Split_Case& c = GetParam();
  Expect_Cells(Row_Split(c.text), c.want, c.name);
  // Splitting into cells that already hold texts gives the same result.
  Row_Cells reused;
  // Fills all sixteen cells, so a cell beyond the last item that is not emptied shows up as a
  // difference.
  reused.fill("left over from an earlier row");
  Row_Split_Into(c.text, reused);
  Expect_Cells(reused, c.want, std::string(c.name) + " (reused cells)");
}

using namespace std::string_literals;

// Texts with a zero byte need the s suffix, as a plain literal would be cut at that byte. The
// control byte case is written in pieces because a hex escape takes in every hex digit after it:
// "\x0b" followed directly by "cd" would be read as one number.
INSTANTIATE_TEST_SUITE_P(Worked_Examples, Row_Split_Cases,
                         testing::Values(
                             // Commas.
                             Split_Case{"comma", "5 ab,cd", {"5", "ab", "cd"}},
                             Split_Case{"two commas", "5 ab,,cd", {"5", "ab", " ", "cd"}},
                             Split_Case{"blanks around comma", "5 ab , cd", {"5", "ab", "cd"}},
                             Split_Case{"comma at the end", "5 ab,", {"5", "ab", " "}},
                             Split_Case{"comma then blanks", "5 ab,   ", {"5", "ab"}},
                             Split_Case{"comma starts the text", ",ab", {" ", "ab"}},
                             Split_Case{"comma after a separator belongs to the item before", "5 ,ab", {"5", "ab"}},
                             Split_Case{"lone comma", ",", {" ", " "}},
                             // Double quotes.
                             Split_Case{"quoted blank and comma", "5 \"a b,c\"", {"5", "a b,c"}},
                             Split_Case{"doubled quote", "5 \"x\"\"y\"", {"5", "x\"y"}},
                             Split_Case{"quoted item then item", "5 \"ab\"cd", {"5", "ab", "cd"}},
                             Split_Case{"several items with doubled quotes",
                                        "5 \"a\"\"b\" \"c\"\"d\",\"\"\"\"\"e",
                                        {"5", "a\"b", "c\"d", "\"\"e"}},
                             Split_Case{"long items around quotes",
                                        "5 0123456789abcdef \"q\"\"r\" 0123456789ABCDEFG,x",
                                        {"5", "0123456789abcdef", "q\"r", "0123456789ABCDEFG", "x"}},
                             Split_Case{"quote inside an item", "5 ab\"c", {"5", "ab\"c"}},
                             Split_Case{"two quotes", "5 \"\" x", {"5", " ", "x"}},
                             Split_Case{"unclosed quote takes the rest", "5 \"ab, cd  ef,", {"5", "ab, cd  ef,"}},
                             Split_Case{"unclosed quote collapses pairs", "5 \"a\"\"b c\"\"", {"5", "a\"b c\""}},
                             Split_Case{"quoted item then comma", "5 \"a\",b", {"5", "a", "b"}},
                             Split_Case{"quoted item, blank, comma at end", "5 \"a\" ,", {"5", "a", " "}},
                             // Separators and the end of the text.
                             Split_Case{"tab separates", "5 ab\tcd", {"5", "ab", "cd"}},
                             Split_Case{"control bytes separate",
                                        "\x01\x1f"
                                        "5\r\nab\x0b"
                                        "cd \x1a",
                                        {"5", "ab", "cd"}},
                             Split_Case{"zero byte ends the text", "5 ab\0cd ef"s, {"5", "ab"}},
                             Split_Case{"zero byte ends a quoted item", "5 \"ab\0cd\" ef"s, {"5", "ab"}},
                             Split_Case{"comma before a zero byte is at the end", "5 ab,\0cd"s, {"5", "ab", " "}},
                             Split_Case{"empty text", "", {}}, Split_Case{"only separators", " \t\r\n ", {}},
                             // Bytes 128..255 are ordinary bytes.
                             Split_Case{"Cyrillic items", "5 \xE8\xF1 \xC0\xCA", {"5", "\xE8\xF1", "\xC0\xCA"}},
                             Split_Case{"high bytes", "5 \xA0\xFF\x98\x80", {"5", "\xA0\xFF\x98\x80"}}),
                         [](const testing::TestParamInfo<Split_Case>& info) {
                           // GoogleTest allows only letters, digits and underscores here and wants
                           // distinct names, so two cases must not differ in punctuation alone.
                           // "two commas" becomes "two_commas".
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(Row_Split, Cyrillic_Values_Stay_One_Item) {
  Expect_Cells(Row_Split(Utf8_To_1251("5 ис АК123")), {"5", Utf8_To_1251("ис"), Utf8_To_1251("АК123")}, "Cyrillic");
}

TEST(Column_Constants, Titles_And_Widths) {
  static_assert(Column_Titles.size() == Col_Count);
  const std::array<int, Col_Count> widths{45, 25, 25, 25, 20, 80, 65, 85, 80, 65, 85, 45, 55, 25, 45, 190};
  for (int i = 0; i < Col_Count; ++i) {
    EXPECT_EQ(Col_Title[i], Column_Titles[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(Col_Width[i], widths[i]) << i;
  }
}

// The cutting rule step by step, as plainly as it can be written: every item is read
// (also after the sixteenth) and stored into the leftmost empty cell, or dropped.
Row_Cells Reference_Split(std::string_view text) {
  // An empty cell means a free one, and storing relies on that.
  Row_Cells cells;
  // Cutting at the first zero byte up front makes t.size() the end for every later check, quoted
  // items and the comma at the end included. Without a zero byte, find gives npos and the whole
  // text is kept.
  std::string t(text.substr(0, text.find('\0')));
  auto is_sep = [](char ch) { return static_cast<unsigned char>(ch) >= 1 && static_cast<unsigned char>(ch) <= 32; };
  auto store = [&](std::string item) {
    // An empty item becomes one blank, so that its cell counts as taken; otherwise the next item
    // would land in the same cell.
    if (item.empty()) item = " ";
    for (auto& cell : cells)
      if (cell.empty()) {
        cell = item;
        return;
      }
  };
  size_t pos = 0;
  auto skip = [&] {
    while (pos < t.size() && is_sep(t[pos])) ++pos;
  };
  skip();
  // Each turn reads one item, then passes separators, at most one comma and separators again. For
  // "5 ab,,cd" the second turn reads "ab" and passes the first comma; the third starts on the
  // second comma, reads nothing, stores a blank and passes it; the fourth reads "cd". A turn that
  // reads nothing stands on a comma, so the position moves on in every turn.
  while (pos < t.size()) {
    std::string item;
    // A quote opens a quoted item only as its first character; in ab"c it is an ordinary byte.
    if (t[pos] == '"') {
      ++pos;
      bool closed = false;
      while (pos < t.size() && !closed) {
        if (t[pos] != '"') {
          item += t[pos++];
        } else if (pos + 1 < t.size() && t[pos + 1] == '"') {
          // A doubled quote stands for one quote and does not close the item: "x""y" gives x"y. If
          // no closing quote comes, the inner loop ends with the text and the item holds all the
          // rest.
          item += '"';
          pos += 2;
        } else {
          ++pos;
          closed = true;
        }
      }
    } else {
      while (pos < t.size() && !is_sep(t[pos]) && t[pos] != ',') item += t[pos++];
    }
    store(item);
    // No separator is required after a closing quote: in "ab"cd nothing is skipped here, and cd
    // becomes the next item.
    skip();
    if (pos < t.size() && t[pos] == ',') {
      // Only a comma that is the very last character adds a blank item. "5 ab," gives three items,
      // "5 ab,   " only two, and a lone comma gives two blanks, one read before it and one added
      // here.
      if (pos + 1 == t.size()) store("");
      ++pos;
      skip();
    }
  }
  return cells;
}

TEST(Row_Split, Agrees_With_The_Rule_On_Random_Texts) {
  const char alphabet[] = {'a', 'b', ' ', ' ', ',', '"', '\t', '\0', '\xC0', '\x1f'};
  uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>(state >> 33);
  };
  Row_Cells reused;
  for (int round = 0; round < 20000; ++round) {
    std::string text(next() % 60, ' ');
    for (char& ch : text) ch = alphabet[next() % sizeof alphabet];
    const Row_Cells want = Reference_Split(text);
    ASSERT_EQ(Row_Split(text), want) << "text: " << testing::PrintToString(text);
    Row_Split_Into(text, reused);
    ASSERT_EQ(reused, want) << "text: " << testing::PrintToString(text);
  }
}

// Records built field by field, mostly regular, some with one flaw (a blank, comma,
// quote, zero or tab inside a field, a short or long record, a second blank, blanks
// after the last field's value or text after them): cutting by fixed positions, where
// it applies, gives the cells of cutting by scanning, and Row_Split_Views gives them
// in every case, also for a row put together from its number and record.
TEST(Row_Split, Fixed_Positions_Agree_With_Scanning) {
  uint64_t state = 777;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>(state >> 33);
  };
  const char value_bytes[] = {'0', '1', '9', ':', '.', '-', '+', 'x', '\xE2', '\xC0'};
  const char flaw_bytes[] = {' ', ',', '"', '\0', '\t', '\x1f'};
  int regular = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string record;
    for (int i = 0; i < Field_Count; ++i) {
      if (i > 0) record += ' ';
      int width = Field_Len[i];
      if (i == Field_Count - 1) width = 1 + static_cast<int>(next() % 26);
      for (int k = 0; k < width; ++k) record += next() % 200 == 0 ? '"' : value_bytes[next() % sizeof value_bytes];
    }
    record.resize(std::max<size_t>(record.size(), 97 + next() % 26), ' ');  // blanks to the width
    switch (next() % 4 == 0 ? next() % 6 : 6) {
      case 0:
        record[next() % record.size()] = flaw_bytes[next() % sizeof flaw_bytes];
        break;
      case 1:
        record.resize(next() % 97);
        break;
      case 2:
        record += std::string(next() % 8, ' ') + (next() % 2 ? "x" : "");
        break;
      case 3:
        record.insert(record.begin() + next() % record.size(), ' ');
        break;
      case 4:
        record[96 + next() % (record.size() - 96)] = 'y';
        break;
      case 5:
        record.erase(record.begin() + next() % record.size());
        break;
      default:
        break;
    }
    const std::string text = std::to_string(1 + next() % 100000) + " " + record;
    Row_Views scanned, fixed, views;
    std::string unquoted_a, unquoted_b;
    Row_Split_Scan(text, scanned, unquoted_a);
    if (Row_Split_Regular(text, fixed)) {
      ++regular;
      ASSERT_EQ(fixed, scanned) << "text: " << testing::PrintToString(text);
    }
    Row_Split_Views(text, views, unquoted_b);
    ASSERT_EQ(views, scanned) << "text: " << testing::PrintToString(text);
    // The same row from its number and record (its first 127 bytes, as the store keeps
    // them), the record not copied when regular.
    const std::string number = text.substr(0, text.find(' '));
    const std::string kept = number + " " + record.substr(0, 127);
    Row_Split_Scan(kept, scanned, unquoted_a);
    Row_Buffer buffer;
    Row_Of_Record(std::stoi(number), record, buffer);
    ASSERT_EQ(buffer.Cells, scanned) << "text: " << testing::PrintToString(text);
    ASSERT_EQ(buffer.Regular, Row_Split_Regular(kept, fixed));
    if (buffer.Regular) {
      ASSERT_EQ(buffer.Cells[1].data(), record.data());
    }
  }
  // Most of them take the fixed positions, and not all.
  EXPECT_GT(regular, 10000);
  EXPECT_LT(regular, 20000);
}

}  // namespace
}  // namespace row_split_test
