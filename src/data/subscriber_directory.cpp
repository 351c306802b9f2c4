/*
 * Builds a directory of subscribers, indexed by number, from the rows that Sheet_Rows cuts. Faults
 * are collected across the rows, and the directory is handed over only when there are none, so a
 * caller gets either a complete directory or the errors.
 */
#include "data/subscriber_directory.h"

#include <utility>

#include "data/cp1251.h"

namespace {
constexpr size_t Directory_Cells = 3;
}  // namespace

bool Subscriber_Directory::Add(Subscriber_Entry entry) {
  // The index is taken before the entry is appended, so it equals the place the entry is about to
  // get.
  if (!By_Number.emplace(entry.Number, static_cast<int>(All.size())).second) return false;
  All.push_back(std::move(entry));
  return true;
}

int Subscriber_Directory::Find(std::string_view number) const {
  const auto found = By_Number.find(std::string(number));
  return found == By_Number.end() ? -1 : found->second;
}

Directory_Read Parse_Subscriber_Directory(std::string_view text) {
  Directory_Read result;
  Sheet_Text sheet = Sheet_Rows(text);
  std::vector<Sheet_Error>& errors = result.Errors;
  errors = std::move(sheet.Errors);
  Subscriber_Directory directory;
  for (Sheet_Row& row : sheet.Rows) {
    std::vector<std::string>& c = row.Cells;
    if (c.size() < Directory_Cells) {
      errors.push_back({row.Line, Utf8_To_1251("не хватает ячеек: их " + std::to_string(c.size()) +
                                               ", а нужно 3 (номер; имя; отдел)")});
      continue;
    }
    bool faulty = false;
    // Empty surplus cells are tolerated: "101;Name;Dept;;" is a valid row.
    for (size_t i = Directory_Cells; i < c.size(); ++i) {
      if (c[i].empty()) continue;
      errors.push_back({row.Line, Utf8_To_1251("лишняя ячейка " + std::to_string(i + 1) + " \"") +
                                      Escape_Control_Bytes(c[i]) + Utf8_To_1251("\": в строке справочника 3 ячейки")});
      faulty = true;
    }
    if (c[0].empty()) {
      errors.push_back({row.Line, Utf8_To_1251("номер: пусто")});
      continue;
    }
    // A faulty row is not added, so a later row with its number is not reported as a repeat.
    if (faulty) continue;
    Subscriber_Entry entry{c[0], c[1], c[2], row.Line};
    // Looked up before Add because the message names the line of the first entry.
    if (const int first = directory.Find(entry.Number); first >= 0) {
      errors.push_back({row.Line, Utf8_To_1251("повторяется номер \"") + Escape_Control_Bytes(entry.Number) +
                                      Utf8_To_1251("\": он уже есть в строке ") +
                                      std::to_string(directory.Entries()[static_cast<size_t>(first)].Line)});
      continue;
    }
    directory.Add(std::move(entry));
  }
  // Cutting errors were put in first, so the row errors that follow them may belong to earlier
  // lines.
  Sort_By_Line(errors);
  if (errors.empty()) result.Directory = std::move(directory);
  return result;
}

Directory_Read Read_Subscriber_Directory(const std::string& path) {
  return Read_Sheet_File<Directory_Read>(path, Parse_Subscriber_Directory);
}
