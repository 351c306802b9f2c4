/*
 * Windows-1251 bytes and UTF-16 text are converted here by table lookup. The tables are built from
 * Qt's decoder at the first call that needs them and are then shared read-only by all the
 * functions. Decoding indexes by byte, encoding by UTF-16 unit, and the lower-case map goes
 * through both tables.
 */
#include "edge/code_page.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <vector>

namespace {

// Both directions as tables, made once from Qt's own codec.
struct Tables {
  std::array<char16_t, 256> To_Unicode{};
  // One entry for each UTF-16 unit, so a lookup needs no range check; -1 means no byte, which
  // leaves 0 free for the zero byte.
  std::vector<short> From_Unicode = std::vector<short>(65536, -1);
  std::array<unsigned char, 256> Lower{};
  Tables() {
    QStringDecoder decoder("windows-1251", QStringConverter::Flag::Stateless);
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      const QString s = decoder.decode(QByteArrayView(&byte, 1));
      To_Unicode[b] = s.size() == 1 ? s[0].unicode() : char16_t(0xFFFD);
    }
    for (int b = 255; b >= 0; --b)
      if (To_Unicode[b] != 0xFFFD) From_Unicode[To_Unicode[b]] = static_cast<short>(b);
    for (int b = 0; b < 256; ++b) {
      // Lower-casing goes byte, character, lower-case character, byte: 0xC0 (U+0410) gives U+0430
      // and so 0xE0. A byte whose result has no entry keeps its own value.
      const int lower = From_Unicode[QChar(To_Unicode[b]).toLower().unicode()];
      Lower[b] = static_cast<unsigned char>(lower < 0 ? b : lower);
    }
  }
};

const Tables& Code_Page() {
  static const Tables tables;
  return tables;
}

}  // namespace

QString From_1251(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  const auto& to = Code_Page().To_Unicode;
  for (unsigned char b : bytes) *out++ = QChar(to[b]);
  return text;
}

std::string To_1251(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A character beyond the 16-bit plane is one '?', not one for each half.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    const int b = Cp1251_Byte(c.unicode());
    bytes.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return bytes;
}

std::optional<std::string> To_1251_Exact(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  // Half of a surrogate pair has no byte either, so such a character also ends the conversion.
  for (QChar c : text) {
    const int b = Cp1251_Byte(c.unicode());
    if (b < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

char16_t Cp1251_Char(unsigned char byte) { return Code_Page().To_Unicode[byte]; }

int Cp1251_Byte(char16_t character) { return Code_Page().From_Unicode[character]; }

const std::array<unsigned char, 256>& Cp1251_Lower_Map() { return Code_Page().Lower; }

std::string From_1251_To_Local(std::string_view bytes) { return From_1251(bytes).toLocal8Bit().toStdString(); }
