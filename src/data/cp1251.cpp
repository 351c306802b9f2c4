/*
 * Converts between Windows-1251 and UTF-8, and compares, lowers and escapes Windows-1251 text.
 * Code_Point and Byte_Of map single characters using High_Table and the unbroken run of Russian
 * letters from 0xC0. To UTF-8, everything passes through Cp1251_Write_Utf8, which copies ASCII in
 * blocks where SSE2 is present and takes other bytes from a table built on first use. The other
 * direction decodes one sequence at a time and puts '?' for what it cannot convert.
 */
#include "data/cp1251.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Unicode code points of the Windows-1251 bytes 0x80..0xBF (0 = unassigned).
constexpr std::array<uint16_t, 64> High_Table{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Bytes from 0xC0 follow Unicode's order from А to я, so they need no table: 0xE0 gives 0x0430,
// "а".
uint32_t Code_Point(uint8_t byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
  uint16_t cp = High_Table[byte - 0x80];
  return cp ? cp : 0xFFFD;
}

// The inverse of Code_Point. The 0 of the unassigned byte never matches in the table, because a
// code point of 0 has returned as ASCII.
char Byte_Of(uint32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<char>(0xC0 + (cp - 0x0410));
  for (size_t i = 0; i < High_Table.size(); ++i)
    if (High_Table[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

// Writes at most three bytes, enough for code points up to 0xFFFF, the largest Code_Point can
// give. For example 0x0410 becomes 0xD0 0x90.
void Append_Utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The UTF-8 bytes of each Windows-1251 byte 0x80..0xFF: two or three, then their count.
struct Utf8_Of_High {
  // The fourth char of an entry is its length, so that a lookup yields the bytes and the step
  // together.
  std::array<std::array<char, 4>, 128> Bytes{};
  Utf8_Of_High() {
    for (int b = 0x80; b <= 0xFF; ++b) {
      std::string s;
      Append_Utf8(s, Code_Point(static_cast<uint8_t>(b)));
      std::array<char, 4>& entry = Bytes[b - 0x80];
      std::memcpy(entry.data(), s.data(), s.size());
      entry[3] = static_cast<char>(s.size());
    }
  }
};

}  // namespace

size_t Cp1251_Write_Utf8(std::string_view bytes, char* out) {
  static const Utf8_Of_High table;
  char* w = out;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  auto high = [&] {  // the byte at p is not ASCII
    const std::array<char, 4>& entry = table.Bytes[static_cast<uint8_t>(*p++) - 0x80];
    // Copies three bytes whatever the length, then moves by the real length; a stray third byte is
    // overwritten by the next write or lies past the returned count. The room of three bytes per
    // input byte covers it.
    std::memcpy(w, entry.data(), 3);
    w += entry[3];
  };
#if defined(__SSE2__)
  // Sixteen bytes at a time: all of them when they are ASCII, else the ASCII ones
  // before the first that is not, then the bytes that are not. Writing sixteen is
  // safe: the room left is three times the bytes left.
  while (end - p >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w), x);
    // One bit per byte, set when the byte is 0x80 or above.
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(x));
    if (mask == 0) {
      p += 16;
      w += 16;
      continue;
    }
    // The lowest set bit is the number of leading ASCII bytes: with "ab" before a Cyrillic letter
    // it is 2. The mask is not 0 here, which __builtin_ctz requires.
    const auto ascii = static_cast<unsigned>(__builtin_ctz(mask));
    p += ascii;
    w += ascii;
    // The byte at p is known to be non-ASCII, so the first pass needs no test.
    do high();
    while (p < end && static_cast<uint8_t>(*p) >= 0x80);
  }
#endif
  // Takes the last bytes, fewer than sixteen, or the whole text without SSE2.
  while (p < end) {
    if (static_cast<uint8_t>(*p) < 0x80)
      *w++ = *p++;
    else
      high();
  }
  return static_cast<size_t>(w - out);
}

void Cp1251_Append_Utf8(std::string& out, std::string_view bytes) {
  const size_t start = out.size();
  // Grows to the worst case, three bytes for each input byte, and then cuts back to what was
  // written.
  out.resize(start + 3 * bytes.size());
  out.resize(start + Cp1251_Write_Utf8(bytes, out.data() + start));
}

// A well-formed character without a Windows-1251 byte gives one '?'. A broken sequence gives '?'
// for its first byte and reading resumes at the next, so a cut-off 0xE2 0x82 gives two. The output
// is never longer than the input.
std::string Utf8_To_1251(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    uint8_t b = static_cast<uint8_t>(utf8[i]);
    uint32_t cp;
    size_t extra;
    if (b < 0x80) {
      cp = b;
      extra = 0;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      extra = 3;
    } else {
      out += '?';
      ++i;
      continue;
    }
    bool ok = true;
    for (size_t k = 1; k <= extra; ++k) {
      if (i + k >= utf8.size()) {
        ok = false;
        break;
      }
      uint8_t c = static_cast<uint8_t>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    out += Byte_Of(cp);
    i += extra + 1;
  }
  return out;
}

std::string Cp1251_To_Utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  Cp1251_Append_Utf8(out, bytes);
  return out;
}

std::string Escape_Control_Bytes(std::string_view bytes) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    // As a signed char, a Cyrillic byte would be negative and pass for a control byte.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      out += "\\x";
      out += Hex[b >> 4];
      out += Hex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// The weight of a Windows-1251 byte in Cp1251_Less.
int Collation_Weight(uint8_t byte) {
  if (byte >= 'A' && byte <= 'Z') return byte + ('a' - 'A');
  if (byte >= 0xC0) {
    const int letter = (byte - 0xC0) % 32;             // а..я, А..Я alike
    // Two steps per letter leave a gap: е is 0x10A, ё 0x10B and ж 0x10E. Letters stay between
    // ASCII, below 0x100, and the other high bytes, from 0x280 up.
    return 0x100 + 2 * letter + (letter > 5 ? 2 : 0);  // room for ё after е (letter 5)
  }
  if (byte == 0xA8 || byte == 0xB8) return 0x100 + 2 * 5 + 1;  // Ё, ё
  return byte < 0x80 ? byte : 0x200 + byte;
}

}  // namespace

// The first differing weight decides, then the shorter text, then the raw bytes. Texts that differ
// only in case thus still have a fixed order, and only identical ones count as equal.
bool Cp1251_Less(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = Collation_Weight(static_cast<uint8_t>(a[i])), y = Collation_Weight(static_cast<uint8_t>(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::string Cp1251_Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    const auto byte = static_cast<uint8_t>(c);
    // Ё lies outside the run А to Я and is 16 below ё, not 32, hence its own test.
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDF)) c = static_cast<char>(byte + 32);
    if (byte == 0xA8) c = static_cast<char>(0xB8);
  }
  return lower;
}
