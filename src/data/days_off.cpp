/*
 * Turns a sheet's rows into a calendar of listed days, or into a list of faults. Parsing goes on
 * past a bad row, so one pass gathers the faults of the whole text, and a calendar is handed over
 * only when there are none. The sheet reader's own errors start the list and row faults join it.
 */
#include "data/days_off.h"

#include <utility>

#include "data/cp1251.h"
#include "data/date_time.h"

namespace {

// A fault of a line: `what` UTF-8 text of this source, the cell Windows-1251.
Sheet_Error Fault(long line, const char* what, std::string_view cell, const char* why) {
  std::string reason = Utf8_To_1251(what);
  // An empty cell adds no quoted part, so the message then goes straight from `what` to the colon.
  if (!cell.empty()) reason += " \"" + Escape_Control_Bytes(cell) + "\"";
  return {line, reason + ": " + Utf8_To_1251(why)};
}

}  // namespace

bool Days_Off_Calendar::Add(int64_t day, bool off, long line) { return Listed.emplace(day, Kind{off, line}).second; }

long Days_Off_Calendar::Line_Of(int64_t day) const {
  const auto listed = Listed.find(day);
  return listed == Listed.end() ? 0 : listed->second.Line;
}

Calendar_Read Parse_Days_Off(std::string_view text) {
  static const std::string off_word = Utf8_To_1251("выходной"), working_word = Utf8_To_1251("рабочий");
  Calendar_Read result;
  Sheet_Text sheet = Sheet_Rows(text);
  std::vector<Sheet_Error> errors = std::move(sheet.Errors);
  Days_Off_Calendar calendar;
  for (const Sheet_Row& row : sheet.Rows) {
    const std::vector<std::string>& c = row.Cells;
    if (c.size() < 2) {
      errors.push_back(Fault(row.Line, "не хватает ячеек", {}, "нужны 2 (дата дд.мм.гггг; выходной или рабочий)"));
      continue;
    }
    bool faulty = false;
    // Empty cells past the second are accepted; a filled one at index 2 is reported as cell 3.
    for (size_t i = 2; i < c.size(); ++i)
      if (!c[i].empty()) {
        errors.push_back(
            Fault(row.Line, ("лишняя ячейка " + std::to_string(i + 1)).c_str(), c[i], "в строке календаря 2 ячейки"));
        faulty = true;
      }
    const std::optional<int64_t> day = Parse_Dd_Mm_Yyyy(c[0]);
    if (!day) {
      errors.push_back(Fault(row.Line, "дата", c[0], "нужна настоящая дата дд.мм.гггг"));
      faulty = true;
    }
    // The match is byte for byte in Windows-1251, so another letter case or a stray space is a
    // fault.
    const bool off = c[1] == off_word;
    if (!off && c[1] != working_word) {
      errors.push_back(Fault(row.Line, "вид дня", c[1], "нужно \"выходной\" или \"рабочий\""));
      faulty = true;
    }
    if (faulty) continue;
    if (!calendar.Add(*day, off, row.Line))
      errors.push_back({row.Line, Utf8_To_1251("повторяется дата \"") + c[0] +
                                      Utf8_To_1251("\": она уже есть в строке ") +
                                      std::to_string(calendar.Line_Of(*day))});
  }
  Sort_By_Line(errors);
  if (errors.empty()) result.Calendar = std::move(calendar);
  result.Errors = std::move(errors);
  return result;
}

Calendar_Read Read_Days_Off(const std::string& path) { return Read_Sheet_File<Calendar_Read>(path, Parse_Days_Off); }
