/*
 * Reads a Windows-1251 text of weekday names, ranges and the two day-class words into a Day_Set.
 * Parse lowers the letters first, so the exact comparisons that follow ignore case, then takes the
 * items between commas, blanks and tabs one by one and adds each to the set. The first item it
 * cannot read ends the parse with a problem text and no set.
 */
#include "data/day_set.h"

#include <array>

#include "data/cp1251.h"

namespace {

// Windows-1251 letters in lower case (Latin and Cyrillic; Ё as ё).
std::string Lower_1251(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF))
      c = static_cast<char>(b + 0x20);
    else if (b == 0xA8)
      c = static_cast<char>(0xB8);
  }
  return lower;
}

// The weekday of a short name, or -1.
int Weekday_Named(std::string_view name) {
  // The position in the array is the weekday number, 0 for Monday, and so the bit in Weekdays.
  static const std::array<std::string, 7> names{Utf8_To_1251("пн"), Utf8_To_1251("вт"), Utf8_To_1251("ср"),
                                                Utf8_To_1251("чт"), Utf8_To_1251("пт"), Utf8_To_1251("сб"),
                                                Utf8_To_1251("вс")};
  for (int d = 0; d < 7; ++d)
    if (name == names[static_cast<size_t>(d)]) return d;
  return -1;
}

}  // namespace

Day_Set::Parsed Day_Set::Parse(std::string_view text) {
  const std::string lower = Lower_1251(text);
  Day_Set set;
  bool any = false;
  size_t i = 0;
  while (i < lower.size()) {
    if (lower[i] == ',' || lower[i] == ' ' || lower[i] == '\t') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < lower.size() && lower[end] != ',' && lower[end] != ' ' && lower[end] != '\t') ++end;
    const std::string_view item = std::string_view(lower).substr(i, end - i);
    i = end;
    any = true;
    if (item == Utf8_To_1251("рабочие")) {
      set.Working_Days = true;
      continue;
    }
    if (item == Utf8_To_1251("выходные")) {
      set.Days_Off = true;
      continue;
    }
    // Blanks split items, so a range must be written without them: in "пн - пт" the lone dash is
    // an item with no names and is refused.
    const size_t dash = item.find('-');
    const int first = Weekday_Named(item.substr(0, dash));
    const int last = dash == std::string_view::npos ? first : Weekday_Named(item.substr(dash + 1));
    if (first < 0 || last < 0)
      return {std::nullopt, Utf8_To_1251("не понятно \"") + Escape_Control_Bytes(item) +
                                Utf8_To_1251("\" (нужно пн..вс, диапазон вида пн-пт, рабочие или выходные)")};
    // The day is added before the test, so a single name sets one bit. The modulo carries a range
    // over Sunday: "пт-пн" sets 4, 5, 6 and 0, which is 0x71.
    for (int d = first;; d = (d + 1) % 7) {
      set.Weekdays = static_cast<uint8_t>(set.Weekdays | 1u << d);
      if (d == last) break;
    }
  }
  // Depends on whether an item was seen, not on Weekdays being 0, which it also is after "рабочие"
  // alone.
  if (!any) set.Weekdays = 0x7F;
  return {set, {}};
}
