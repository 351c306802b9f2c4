#pragma once
// The program's own constant texts are written in UTF-8 in the sources; records,
// files and every text the core hands to the screen are single-byte Windows-1251.
// These two conversions serve the core's own texts (messages, call-type codes) and
// the tests and tools; the window converts with Qt's codec at its edge.
#include <string>
#include <string_view>

// UTF-8 -> Windows-1251. A character without a Windows-1251 byte becomes '?'.
std::string Utf8_To_1251(std::string_view utf8);
// Windows-1251 -> UTF-8. The unassigned byte 0x98 becomes U+FFFD.
std::string Cp1251_To_Utf8(std::string_view bytes);
// The same, written at out, which has room for 3 * bytes.size(); returns the number of
// bytes written. Runs of ASCII are copied whole, other bytes from a table.
size_t Cp1251_Write_Utf8(std::string_view bytes, char* out);
// The same, appended to out.
void Cp1251_Append_Utf8(std::string& out, std::string_view bytes);

// Windows-1251 texts in the order a Russian reader expects: letter case aside, Ё
// beside Е, Latin before Cyrillic; equal so far, the bytes decide.
bool Cp1251_Less(std::string_view a, std::string_view b);

// The text in lower case, Latin and Cyrillic letters alike (Ё as ё): for finding a
// name whatever its letter case.
std::string Cp1251_Lower(std::string_view text);

// The bytes with control bytes (0..31 and 127) written as \xNN, so that text from a
// day file cannot act on a terminal or break a message's lines.
std::string Escape_Control_Bytes(std::string_view bytes);
