#pragma once
// The one place where the program's Windows-1251 bytes (records, captions, messages,
// filter texts) meet Qt's Unicode strings. Every widget, the table model, the report
// window and the command line convert through these functions.
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Windows-1251 bytes -> text. The unassigned byte 0x98 becomes U+FFFD.
QString From_1251(std::string_view bytes);

// Text -> Windows-1251 bytes; a character without a Windows-1251 byte becomes '?'.
std::string To_1251(const QString& text);

// Text -> Windows-1251 bytes; nothing when any character has no Windows-1251 byte.
std::optional<std::string> To_1251_Exact(const QString& text);

// Per-character lookups for code that converts one character at a time.
// The character of a byte (U+FFFD for 0x98).
char16_t Cp1251_Char(unsigned char byte);
// The byte of a character, or -1 when it has none.
int Cp1251_Byte(char16_t character);
// Byte -> the byte of its lower-case letter (Latin and Cyrillic, Ё and the other
// Cyrillic letters of the code page included); every other byte maps to itself. For
// comparing texts without regard to case byte by byte.
const std::array<unsigned char, 256>& Cp1251_Lower_Map();

// Windows-1251 bytes -> the bytes of the user's locale (a terminal's encoding).
std::string From_1251_To_Local(std::string_view bytes);
