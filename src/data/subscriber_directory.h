#pragma once
// The subscriber directory: who a calling number is. A sheet (sheet_file.h) of three
// cells a row: number; name; department.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/file_access.h"
#include "data/sheet_file.h"

struct Subscriber_Entry {
  std::string Number;      // as a call record's calling number reads (Windows-1251)
  std::string Name;        // Windows-1251
  std::string Department;  // Windows-1251; may be empty
  long Line = 0;           // its line in the directory file
};

class Subscriber_Directory {
 public:
  const std::vector<Subscriber_Entry>& Entries() const { return All; }
  // Adds an entry; false (and nothing added) when its number is already there.
  bool Add(Subscriber_Entry entry);
  // The index of the entry of this number, or -1.
  int Find(std::string_view number) const;

 private:
  std::vector<Subscriber_Entry> All;
  std::unordered_map<std::string, int> By_Number;
};

// A directory without an entry (an empty file, its header only) is read as such; the
// charges are made without names then, and the callers warn of it.
struct Directory_Read {
  std::optional<Subscriber_Directory> Directory;
  std::vector<Sheet_Error> Errors;
  std::optional<Read_Failure> Failure;
};

Directory_Read Parse_Subscriber_Directory(std::string_view text);
// Throws std::bad_alloc.
Directory_Read Read_Subscriber_Directory(const std::string& path);
