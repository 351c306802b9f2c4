// The call table's column constants and the cutting of a row text into cells.
#include "output/text/call_table.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/call_record.h"

const std::array<std::string_view, Col_Count> Col_Title{
    "№",
    "Модуль",
    "Тип вызова",
    "Состояние",
    "Отбой",
    "Дата набора",
    "Время набора",
    "Ожидание",
    "Дата разговора",
    "Время разговора",
    "Продолжительность разговора",
    "№ Линейный вызывающего",
    "№ Списочный вызывающего",
    "АОН вызывающего",
    "№ Линейный вызываемого",
    "№ Списочный вызываемого",
};

const std::array<int32_t, Col_Count> Col_Width{45, 25, 25, 25, 20, 80, 65, 85, 80, 65, 85, 45, 55, 25, 45, 190};

namespace {

// Byte classes of the cutting rule. A zero byte never reaches the tables: the text
// is cut at its first zero byte before scanning.
enum : uint8_t { Ordinary = 0, Separator = 1, Comma = 2 };

constexpr std::array<uint8_t, 256> Make_Classes() {
  std::array<uint8_t, 256> c{};
  for (int b = 1; b <= 32; ++b) c[b] = Separator;
  c[','] = Comma;
  return c;
}
constexpr std::array<uint8_t, 256> Byte_Class = Make_Classes();

inline uint8_t Class_Of(char b) { return Byte_Class[static_cast<unsigned char>(b)]; }

// The end of the run of ordinary bytes that starts at pos. Eight bytes at a time: a
// word holds a byte that ends the run when one of its bytes is below 33 (a separator;
// zero bytes were cut off before) or is a comma. The lowest marked byte is exact.
size_t Ordinary_Run_End(const char* s, size_t pos, size_t end) {
  constexpr uint64_t Ones = 0x0101010101010101ull;
  constexpr uint64_t Highs = 0x8080808080808080ull;
  while (pos + 8 <= end) {
    uint64_t word;
    std::memcpy(&word, s + pos, 8);
    const uint64_t below_33 = (word - Ones * 33) & ~word & Highs;
    const uint64_t commas = ((word ^ (Ones * ',')) - Ones) & ~(word ^ (Ones * ',')) & Highs;
    const uint64_t marks = below_33 | commas;
    if (marks) {
      if constexpr (std::endian::native == std::endian::little)
        return pos + static_cast<size_t>(std::countr_zero(marks) / 8);
      else
        break;  // find it byte by byte below
    }
    pos += 8;
  }
  while (pos < end && Class_Of(s[pos]) == Ordinary) ++pos;
  return pos;
}

}  // namespace

namespace {

// The marks of 128 bytes, bit i for byte i: stops (a separator, a zero or a comma) and
// double quotes. The first 96 bytes are read from head, the last 32 from tail.
struct Marks_128 {
  uint64_t Stops[2] = {0, 0};
  uint64_t Quotes[2] = {0, 0};
  bool Zero = false;  // a zero byte among them
};

#if defined(__SSE2__)
Marks_128 Mark_Bytes(const char* head, const char* tail) {
  Marks_128 m;
  const __m128i blank = _mm_set1_epi8(32), comma = _mm_set1_epi8(','), quote = _mm_set1_epi8('"');
  __m128i zeros = _mm_setzero_si128();
  for (int chunk = 0; chunk < 8; ++chunk) {
    const char* const bytes = chunk < 6 ? head + 16 * chunk : tail + 16 * (chunk - 6);
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    zeros = _mm_or_si128(zeros, _mm_cmpeq_epi8(x, _mm_setzero_si128()));
    const __m128i up_to_32 = _mm_cmpeq_epi8(_mm_min_epu8(x, blank), x);  // unsigned x <= 32
    const __m128i stops = _mm_or_si128(up_to_32, _mm_cmpeq_epi8(x, comma));
    const int shift = 16 * (chunk % 4);
    m.Stops[chunk / 4] |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(stops))} << shift;
    m.Quotes[chunk / 4] |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, quote)))} << shift;
  }
  m.Zero = _mm_movemask_epi8(zeros) != 0;
  return m;
}
#else
// The high bit of each byte of a word that marks it moves to bit b of the result for
// byte b (no two products of the multiplication collide).
inline uint64_t Gather_Highs(uint64_t highs) { return ((highs >> 7) * 0x0102040810204080ull) >> 56; }

Marks_128 Mark_Bytes(const char* head, const char* tail) {
  constexpr uint64_t Ones = 0x0101010101010101ull;
  constexpr uint64_t Highs = 0x8080808080808080ull;
  auto equal = [](uint64_t word, char c) {
    const uint64_t x = word ^ (Ones * static_cast<unsigned char>(c));
    return (x - Ones) & ~x & Highs;
  };
  Marks_128 m;
  for (int w = 0; w < 16; ++w) {
    uint64_t word;
    std::memcpy(&word, w < 12 ? head + 8 * w : tail + 8 * (w - 12), 8);
    if constexpr (std::endian::native != std::endian::little) word = __builtin_bswap64(word);
    const uint64_t below_33 = (word - Ones * 33) & ~word & Highs;
    m.Stops[w / 8] |= Gather_Highs(below_33 | equal(word, ',')) << (8 * (w % 8));
    m.Quotes[w / 8] |= Gather_Highs(equal(word, '"')) << (8 * (w % 8));
    m.Zero = m.Zero || equal(word, '\0') != 0;
  }
  return m;
}
#endif

// Marks of a regular record's first 96 bytes: the single separator after each of
// fields 0 to 13, every other byte a value byte; and the first byte of every field.
constexpr std::array<uint64_t, 2> Make_Regular_Stops() {
  std::array<uint64_t, 2> stops{};
  for (int i = 0; i + 1 < Field_Count; ++i) {
    const int at = Field_Pos[i] - 1 + Field_Len[i];
    stops[at / 64] |= uint64_t{1} << (at % 64);
  }
  return stops;
}
constexpr std::array<uint64_t, 2> Make_Field_Starts() {
  std::array<uint64_t, 2> starts{};
  for (int i = 0; i < Field_Count; ++i) starts[(Field_Pos[i] - 1) / 64] |= uint64_t{1} << ((Field_Pos[i] - 1) % 64);
  return starts;
}
constexpr std::array<uint64_t, 2> Regular_Stops = Make_Regular_Stops();
constexpr std::array<uint64_t, 2> Field_Starts = Make_Field_Starts();
constexpr size_t Last_Field_Start = Field_Pos[Field_Count - 1] - 1;            // 96
constexpr size_t Regular_Max = Last_Field_Start + Field_Len[Field_Count - 1];  // 122
static_assert(Regular_Max - Last_Field_Start <= 32, "the last field fits the marked tail");

}  // namespace

namespace {

// Cells 1 to 15 of a regular record (the record part of Row_Split_Regular's rule), or
// false, and the cells are then unspecified.
bool Regular_Record_Cells(std::string_view record, Row_Views& cells) {
  // Its stops must be those of every field in place, the last field a value followed by
  // nothing but separators, and no field may start with a double quote or hold a zero.
  const size_t length = record.size();
  if (length <= Last_Field_Start || length > Regular_Max) return false;
  // Its first 96 bytes, and its last 32 (read in place, not copied: a copy read back at
  // once waits for the copying), which are then moved to byte 96 with blanks after the
  // record's end, as if it were padded with blanks to 128 bytes.
  const Marks_128 marks = Mark_Bytes(record.data(), record.data() + length - 32);
  if (marks.Zero) return false;
  if (marks.Stops[0] != Regular_Stops[0]) return false;
  if ((marks.Stops[1] & 0xFFFFFFFFull) != Regular_Stops[1]) return false;
  if ((marks.Quotes[0] & Field_Starts[0]) | (marks.Quotes[1] & Field_Starts[1] & 0xFFFFFFFFull)) return false;
  if (record[Last_Field_Start] == '"') return false;
  const uint32_t last = static_cast<uint32_t>((marks.Stops[1] >> 32) >> (128 - length)) |
                        (~uint32_t{0} << (length - Last_Field_Start));        // bytes 96 to 127
  if (last & 1) return false;                                                 // the last field is empty
  if (static_cast<uint32_t>(last + (last & (0u - last))) != 0) return false;  // a value after the blanks

  const char* const r = record.data();
  [&]<size_t... I>(std::index_sequence<I...>) {
    ((cells[1 + I] = std::string_view(r + Field_Pos[I] - 1, static_cast<size_t>(Field_Len[I]))), ...);
  }
  (std::make_index_sequence<Field_Count - 1>{});
  cells[Field_Count] = std::string_view(r + Last_Field_Start, static_cast<size_t>(std::countr_zero(last)));
  return true;
}

}  // namespace

bool Row_Split_Regular(std::string_view text, Row_Views& cells) {
  const char* const s = text.data();
  const size_t end = text.size();
  if (end == 0 || std::memchr(s, 0, end)) return false;
  // The row number: an unquoted item and one separator.
  if (Class_Of(s[0]) != Ordinary || s[0] == '"') return false;
  const size_t number_end = Ordinary_Run_End(s, 0, end);
  if (number_end >= end || Class_Of(s[number_end]) != Separator) return false;
  if (!Regular_Record_Cells(text.substr(number_end + 1), cells)) return false;
  cells[0] = std::string_view(s, number_end);
  return true;
}

void Row_Of_Record(int row, std::string_view record, Row_Buffer& buffer) {
  buffer.Text.resize(Row_Text_Bytes);
  buffer.Unquoted.clear();
  char* const text = buffer.Text.data();
  // A row number is digits, so the row text is regular exactly when the record is.
  buffer.Regular = row >= 0 && Regular_Record_Cells(record, buffer.Cells);
  if (buffer.Regular) {
    buffer.Row = {};
    buffer.Cells[0] = std::string_view(text, static_cast<size_t>(std::to_chars(text, text + 16, row).ptr - text));
  } else {
    buffer.Row = Make_Row_Text(row, record, text);
    Row_Split_Views(buffer.Row, buffer.Cells, buffer.Unquoted);
  }
}

void Row_Split_Views(std::string_view text, Row_Views& cells, std::string& unquoted) {
  unquoted.clear();
  if (!Row_Split_Regular(text, cells)) Row_Split_Scan(text, cells, unquoted);
}

// Above the complexity limit on purpose: the general cutter's one loop.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void Row_Split_Scan(std::string_view text, Row_Views& cells, std::string& unquoted) {
  cells.fill(std::string_view{});
  unquoted.clear();

  const char* const s = text.data();
  size_t end = text.size();
  if (end == 0) return;  // (an empty view may carry no pointer at all)
  if (const void* zero = std::memchr(s, 0, end)) end = static_cast<const char*>(zero) - s;

  // Separators at the end of the text (a record's last field is padded with blanks)
  // end no item: unquoted scanning stops before them. A quoted item without its closing
  // quote still takes them, and a comma counts as the last byte only at the real end.
  size_t scan_end = end;
  while (scan_end > 0 && Class_Of(s[scan_end - 1]) == Separator) --scan_end;

  size_t pos = 0;
  int next = 0;  // leftmost cell that is still empty

  auto skip_separators = [&] {
    while (pos < scan_end && Class_Of(s[pos]) == Separator) ++pos;
  };

  skip_separators();
  while (pos < scan_end) {
    // Read one item.
    std::string_view item;
    if (s[pos] == '"') {
      // Quoted item: up to the next quote that is not doubled; a doubled quote gives
      // one, and only then is the item copied (into `unquoted`).
      const size_t start = ++pos;
      size_t item_end = end;
      const size_t mark = unquoted.size();
      bool copied = false;
      for (;;) {
        const void* q = std::memchr(s + pos, '"', end - pos);
        if (!q) {  // no closing quote: the rest of the text
          if (copied) unquoted.append(s + pos, end - pos);
          pos = end;
          break;
        }
        const size_t qpos = static_cast<const char*>(q) - s;
        if (qpos + 1 < end && s[qpos + 1] == '"') {
          // Room for every copied byte of this text is made before the first view
          // into `unquoted` exists, so no later append moves it.
          if (unquoted.empty()) unquoted.reserve(end);
          unquoted.append(s + (copied ? pos : start), qpos - (copied ? pos : start));
          unquoted.push_back('"');
          copied = true;
          pos = qpos + 2;
        } else {
          if (copied) unquoted.append(s + pos, qpos - pos);
          item_end = qpos;
          pos = qpos + 1;
          break;
        }
      }
      item = copied ? std::string_view(unquoted).substr(mark) : std::string_view(s + start, item_end - start);
    } else {
      const size_t start = pos;
      pos = Ordinary_Run_End(s, pos, scan_end);
      item = std::string_view(s + start, pos - start);
    }

    // Store it: an empty item occupies its cell as one blank.
    cells[next] = item.empty() ? std::string_view(" ") : item;
    if (++next == Col_Count) return;  // every later item would be dropped

    skip_separators();
    if (pos < scan_end && s[pos] == ',') {
      if (pos + 1 == end) {  // a comma at the very end adds one more empty item
        cells[next] = " ";
        return;  // nothing follows
      }
      ++pos;
      skip_separators();
    }
  }
}

std::string_view Make_Row_Text(int row, std::string_view record, char* buffer) {
  char* p = std::to_chars(buffer, buffer + 16, row).ptr;
  *p++ = ' ';
  const size_t length = record.size() < 127 ? record.size() : 127;
  if (length) std::memcpy(p, record.data(), length);
  p += length;
  return {buffer, static_cast<size_t>(p - buffer)};
}

bool Row_Cells_In_Place(std::string_view text, const Row_Views& cells) {
  if (text.empty()) return true;
  const size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return false;
  std::string_view record = text.substr(blank + 1);
  record = record.substr(0, record.find('\0'));  // a zero byte ends the text
  for (int f = 0; f < Field_Count; ++f) {
    std::string_view field = Field_Text(record, f);
    while (!field.empty() && Class_Of(field.front()) == Separator) field.remove_prefix(1);
    while (!field.empty() && Class_Of(field.back()) == Separator) field.remove_suffix(1);
    if (cells[f + 1] != field) return false;
  }
  return true;
}

void Row_Split_Into(std::string_view text, Row_Cells& cells) {
  Row_Views views;
  std::string unquoted;
  Row_Split_Views(text, views, unquoted);
  for (int i = 0; i < Col_Count; ++i) cells[i].assign(views[i]);
}

Row_Cells Row_Split(std::string_view text) {
  Row_Cells cells;
  Row_Split_Into(text, cells);
  return cells;
}
