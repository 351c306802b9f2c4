#pragma once
// Small helpers for tests that need day files: a temporary directory, day files
// written from raw bytes, Windows-1251 shorthand and 122-character call records.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "data/call_record.h"
#include "data/cp1251.h"

namespace test_files {

// UTF-8 source text -> Windows-1251 bytes.
inline std::string W(std::string_view utf8) { return Utf8_To_1251(utf8); }

// A fresh directory under the system's temporary folder, removed with everything in it.
class Temp_Dir {
 public:
  Temp_Dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tariff-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    Dir = pattern;
  }
  ~Temp_Dir() {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
  Temp_Dir(const Temp_Dir&) = delete;
  Temp_Dir& operator=(const Temp_Dir&) = delete;

  const std::filesystem::path& Path() const { return Dir; }
  // The directory with its trailing separator, as a day-file directory is written.
  std::string Prefix() const { return Dir.string() + "/"; }
  std::string File(std::string_view name) const { return (Dir / std::string(name)).string(); }

 private:
  std::filesystem::path Dir;
};

inline void Write_File(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string Read_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "yyyymmdd" formatted here on its own, so that tests do not lean on the code under test.
inline std::string Stamp(int year, int month, int day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
  return buf;
}

// Writes <dir>/yyyymmdd.txt with exactly these bytes; returns its path.
inline std::string Write_Day(const Temp_Dir& dir, int year, int month, int day, std::string_view bytes) {
  std::string path = dir.File(Stamp(year, month, day) + ".txt");
  Write_File(path, bytes);
  return path;
}

// Field values of one record, UTF-8; each is cut or padded with blanks to its width.
struct Record_Fields {
  std::string Module = "01";
  std::string Type = "вн";
  std::string State = "-";
  std::string Release = "1";
  std::string Dial_Date = "01.02.2024";
  std::string Dial_Time = "10:00:00";
  std::string Wait = "00:00:00:05";
  std::string Talk_Date = "01.02.2024";
  std::string Talk_Time = "10:00:05";
  std::string Talk_Dur = "00:00:01:05";
  std::string Line_Out = "АК123";
  std::string List_Out = "1234567";
  std::string Aon = "1";
  std::string Line_In = "ИК456";
  std::string List_In = "12345678901234567890123456";
};

// The 122-character Windows-1251 record of these fields, separated by one blank.
inline std::string Make_Record(const Record_Fields& f) {
  const std::string* values[Field_Count] = {&f.Module,    &f.Type,     &f.State,     &f.Release,   &f.Dial_Date,
                                            &f.Dial_Time, &f.Wait,     &f.Talk_Date, &f.Talk_Time, &f.Talk_Dur,
                                            &f.Line_Out,  &f.List_Out, &f.Aon,       &f.Line_In,   &f.List_In};
  std::string line;
  for (int i = 0; i < Field_Count; ++i) {
    if (i > 0) line += ' ';
    std::string v = W(*values[i]);
    v.resize(static_cast<size_t>(Field_Len[i]), ' ');
    line += v;
  }
  return line;
}

}  // namespace test_files
