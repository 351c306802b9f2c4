#pragma once
// The records of an RFC 4180 CSV text, for tests that read CSV back.
#include <string>
#include <vector>

namespace test_files {

// Fields of every record; records end with `end` ("\r\n" or "\n"). Sets `well_formed`
// to false when a record does not end with it.
inline std::vector<std::vector<std::string>> Csv_Records(const std::string& text, char separator, bool& well_formed,
                                                         const std::string& end = "\r\n") {
  well_formed = true;
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      for (++i; i < text.size(); ++i) {
        if (text[i] != '"') {
          field += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
    }
    while (i < text.size() && text[i] != separator && text[i] != end[0]) field += text[i++];
    record.push_back(field);
    field.clear();
    if (i < text.size() && text[i] == separator) {
      ++i;
      continue;
    }
    if (text.compare(i, end.size(), end) != 0) well_formed = false;
    i += end.size();
    records.push_back(record);
    record.clear();
  }
  return records;
}

}  // namespace test_files
