/*
 * Turns a sheet's bytes into rows of Windows-1251 cells and parses the numbers such cells hold.
 * Sheet_Rows checks the whole text for UTF-8 first, then cuts it line by line, so trimming and
 * quoting work on UTF-8 bytes and only finished cells are converted. A line that cannot be cut
 * adds an error and the loop goes on to the next. Whole_Number and Parse_Amount return a refusal
 * as a value and leave its wording to the caller. Nothing is kept between calls.
 */
#include "data/sheet_file.h"

#include <algorithm>

#include "data/cp1251.h"

namespace {

bool Is_Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && Is_Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Is_Blank(text.back())) text.remove_suffix(1);
  return text;
}

// The length of the UTF-8 sequence at text[at], or 0 when it is not one (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate, beyond U+10FFFF).
size_t Utf8_Sequence(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(at);
  if (b0 < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // C0 and C1 could only begin overlong two-byte forms, so the range starts at C2.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    // E0 80 80 would spell U+0000 in three bytes; from A0 on, the value needs all three.
    if (b0 == 0xE0) low = 0xA0;
    // ED A0 80 would be U+D800, the first surrogate.
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;
    // F4 90 80 80 would be U+110000, one past the last code point.
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the reads of the following bytes, which have no bounds check of their own.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  return length;
}

// The offset of the first byte that is not part of well-formed UTF-8, or npos.
size_t First_Non_Utf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8_Sequence(text, at);
    if (length == 0) return at;
    at += length;
  }
  return std::string_view::npos;
}

// The end of the line that starts at `from` and where the next one starts: a line ends
// at LF, CR LF or a CR alone (a spreadsheet saved with the old Macintosh line ends).
struct Line_End {
  size_t End, Next;
};
Line_End Line_End_At(std::string_view text, size_t from) {
  const size_t end = std::min(text.find_first_of("\r\n", from), text.size());
  // With no line end left, Next lies past the text, which stops both loops of Sheet_Rows.
  if (end == text.size()) return {end, end + 1};
  // CR LF counts as one line end: "a\r\nb" gives End 1 and Next 3.
  return {end, end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1)};
}

// Cuts a line into its cells (still UTF-8); a non-empty result says what is wrong.
std::string Cut_Cells(std::string_view line, std::vector<std::string>& cells) {
  size_t at = 0;
  for (;;) {
    while (at < line.size() && Is_Blank(line[at])) ++at;
    std::string cell;
    if (at < line.size() && line[at] == '"') {
      ++at;
      for (;;) {
        // The line was cut before its quotes were looked at, so a quoted cell cannot run on into
        // the next line.
        if (at >= line.size()) return "ячейка " + std::to_string(cells.size() + 1) + ": нет закрывающей кавычки";
        if (line[at] == '"') {
          if (at + 1 < line.size() && line[at + 1] == '"') {
            cell += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        cell += line[at++];
      }
      while (at < line.size() && Is_Blank(line[at])) ++at;
      if (at < line.size() && line[at] != ';')
        return "ячейка " + std::to_string(cells.size() + 1) + ": после закрывающей кавычки стоит не \";\"";
    } else {
      // A quote inside an unquoted cell is an ordinary character: a"b stays as it is.
      const size_t end = std::min(line.find(';', at), line.size());
      cell = std::string(Trim(line.substr(at, end - at)));
      at = end;
    }
    cells.push_back(std::move(cell));
    if (at >= line.size()) return {};
    // After a closing ";" the loop runs once more and adds an empty cell, so "a;" gives two cells.
    ++at;  // the ";"
  }
}

}  // namespace

Sheet_Text Sheet_Rows(std::string_view text) {
  Sheet_Text sheet;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (const size_t bad = First_Non_Utf8(text); bad != std::string_view::npos) {
    long line = 1;
    for (size_t from = Line_End_At(text, 0).Next; from <= bad; from = Line_End_At(text, from).Next) ++line;
    sheet.Errors.push_back(
        {line, Utf8_To_1251("текст не в кодировке UTF-8 (сохраните таблицу как \"CSV UTF-8\" с разделителем \";\")")});
    return sheet;
  }
  long number = 0;
  for (size_t from = 0; from < text.size();) {
    const Line_End end = Line_End_At(text, from);
    const std::string_view line = text.substr(from, end.End - from);
    from = end.Next;
    ++number;
    // Skipped lines are already counted, so Line matches the file. The "#" must be the line's very
    // first byte; after a blank it is cell text.
    if (number == 1 || line.starts_with('#')) continue;
    Sheet_Row row;
    row.Line = number;
    if (const std::string problem = Cut_Cells(line, row.Cells); !problem.empty()) {
      sheet.Errors.push_back({number, Utf8_To_1251(problem)});
      continue;
    }
    // An empty line is dropped here too, since Cut_Cells makes one empty cell of it.
    if (std::all_of(row.Cells.begin(), row.Cells.end(), [](const std::string& c) { return c.empty(); })) continue;
    for (std::string& cell : row.Cells) cell = Utf8_To_1251(cell);
    sheet.Rows.push_back(std::move(row));
  }
  return sheet;
}

void Sort_By_Line(std::vector<Sheet_Error>& errors) {
  std::stable_sort(errors.begin(), errors.end(),
                   [](const Sheet_Error& a, const Sheet_Error& b) { return a.Line < b.Line; });
}

std::optional<std::string> Read_Whole_File(const std::string& path, Read_Failure& failure) {
  Byte_Reader reader;
  if (!reader.Open(path)) {
    failure = reader.Failure();
    return std::nullopt;
  }
  std::string bytes;
  // The size only saves reallocations; the loop reads until nothing more comes.
  bytes.reserve(static_cast<size_t>(reader.Size()));
  char block[1 << 16];
  for (size_t got; (got = reader.Read(block, sizeof block)) > 0;) bytes.append(block, got);
  // A failed read must not pass off the bytes gathered so far as the whole file.
  if (reader.Failed()) {
    failure = reader.Failure();
    return std::nullopt;
  }
  return bytes;
}

bool All_Digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<int64_t> Whole_Number(std::string_view text, int64_t max) {
  if (text.empty() || !All_Digits(text)) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    value = value * 10 + (c - '0');
    // Testing after each digit keeps value within max before the next multiplication, so a long
    // row of digits is refused early instead of overflowing, as long as max * 10 + 9 fits in 64
    // bits.
    if (value > max) return std::nullopt;
  }
  return value;
}

Amount_Parse Parse_Amount(std::string_view text, int64_t max_rubles) {
  using Fault = Amount_Parse::Fault;
  Amount_Parse result;
  // "-5" is Negative and "-x" Not_A_Number; a lone "-" falls through and fails the digit test
  // below.
  if (text.starts_with('-') && text.size() > 1) {
    const Amount_Parse rest = Parse_Amount(text.substr(1), max_rubles);
    result.Problem = rest.Problem == Fault::Not_A_Number ? Fault::Not_A_Number : Fault::Negative;
    return result;
  }
  const size_t point = text.find_first_of(".,");
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // All_Digits accepts an empty text, hence the separate tests: ",5" and "5," are both refused. In
  // "1.2.3" the decimals are "2.3", which fails.
  if (whole.empty() || !All_Digits(whole) || !All_Digits(decimals) ||
      (point != std::string_view::npos && decimals.empty())) {
    result.Problem = Fault::Not_A_Number;
    return result;
  }
  if (decimals.size() > 4) {
    result.Problem = Fault::Too_Many_Decimals;
    return result;
  }
  const std::optional<int64_t> rubles = Whole_Number(whole, max_rubles);
  if (!rubles) {
    result.Problem = Fault::Too_Large;
    return result;
  }
  int64_t fraction = 0;
  // Missing decimals count as zeros: "1,25" gives a fraction of 2500 and a result of 12500.
  for (size_t i = 0; i < 4; ++i) fraction = fraction * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
  result.Ten_Thousandths = *rubles * 10000 + fraction;
  // The whole part alone may equal the limit: with a limit of 1000000, "1000000,01" gets this far
  // and is refused here.
  if (result.Ten_Thousandths > max_rubles * 10000) result.Problem = Fault::Too_Large;
  return result;
}
