// The call table's column constants and the cutting of a row text into cells.
#include "call_table.h"

#include <cstring>

#include "call_table_model.h"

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

const std::array<int32_t, Col_Count> Col_Width{45, 25, 25, 25, 20, 80, 65, 85,
                                               80, 65, 85, 45, 55, 25, 45, 190};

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

}  // namespace

void Row_Split_Into(std::string_view text, Row_Cells& cells) {
  for (auto& c : cells) c.clear();

  const char* const s = text.data();
  size_t end = text.size();
  if (end == 0) return;  // (an empty view may carry no pointer at all)
  if (const void* zero = std::memchr(s, 0, end)) end = static_cast<const char*>(zero) - s;

  size_t pos = 0;
  int next = 0;  // leftmost cell that is still empty

  auto skip_separators = [&] {
    while (pos < end && Class_Of(s[pos]) == Separator) ++pos;
  };

  skip_separators();
  while (pos < end) {
    // Read one item straight into its cell.
    std::string& cell = cells[next];
    if (s[pos] == '"') {
      // Quoted item: up to the next quote that is not doubled; a doubled quote gives one.
      ++pos;
      for (;;) {
        const void* q = std::memchr(s + pos, '"', end - pos);
        if (!q) {  // no closing quote: the rest of the text
          cell.append(s + pos, end - pos);
          pos = end;
          break;
        }
        const size_t qpos = static_cast<const char*>(q) - s;
        cell.append(s + pos, qpos - pos);
        if (qpos + 1 < end && s[qpos + 1] == '"') {
          cell.push_back('"');
          pos = qpos + 2;
        } else {
          pos = qpos + 1;
          break;
        }
      }
    } else {
      const size_t start = pos;
      while (pos < end && Class_Of(s[pos]) == Ordinary) ++pos;
      cell.assign(s + start, pos - start);
    }

    // Store it: an empty item occupies its cell as one blank.
    if (cell.empty()) cell.push_back(' ');
    if (++next == Col_Count) return;  // every later item would be dropped

    skip_separators();
    if (pos < end && s[pos] == ',') {
      if (pos + 1 == end) {  // a comma at the very end adds one more empty item
        cells[next].push_back(' ');
        ++next;
        return;  // nothing follows
      }
      ++pos;
      skip_separators();
    }
  }
}

Row_Cells Row_Split(std::string_view text) {
  Row_Cells cells;
  Row_Split_Into(text, cells);
  return cells;
}
