#pragma once
// A packed workbook read back before it is put in place. libxlsxwriter keeps every
// part of its package in temporary files whose writes it does not check, so a
// temporary directory that runs full gives a zip file without a fault of its own but
// with parts cut short or empty; and every byte that went to the file is read back
// from it. The check reads the zip file's directory, inflates every part and compares
// its size and CRC with the directory's; libxlsxwriter's XML parts are also read as
// whole documents (one root element, every element closed). The sheets' parts, which
// the program formats itself and whose writes it checks, are not read as XML again:
// their CRC is that of the bytes as formatted, so a part that inflates to its size and
// CRC holds those bytes, and reading a gigabyte of rows as XML took longer than
// writing them. Plain C++ over ISA-L.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The workbook in the open file fd (read with pread, from offset 0): true when every
// part is whole and it holds the sheets xl/worksheets/sheet1.xml to
// sheet<sheets>.xml, no others. A failed memory request is std::bad_alloc.
bool Xlsx_Is_Whole(int fd, size_t sheets);

// One XML document fed in pieces: whether it is whole, and its elements of one name.
class Xml_Check {
 public:
  explicit Xml_Check(std::string_view counted = "c") : Counted(counted), Counted_Key(Key(counted)) {}
  void Feed(const char* data, size_t size);
  // One root element, closed, nothing left open, no fault on the way.
  bool Whole() const;
  // The start tags of the counted name (an element written as <c .../> included).
  int64_t Count() const { return Elements; }

 private:
  enum class State { Text, Open, Name, Attributes, Quoted, Empty_End, End_Name, Special };
  // A name of at most Short_Name bytes as one number (its bytes and its length); a
  // longer one is Long_Key and kept whole in Long_Names.
  static constexpr size_t Short_Name = 7;
  static constexpr uint64_t Long_Key = ~uint64_t{0};
  static uint64_t Key(std::string_view name);
  // The tag that starts at p, after its "<", read whole where the piece holds its name;
  // where it read to (p itself when the states are to read it).
  const char* Tag_Start(const char* p, const char* end);
  // The steps of Feed in each state: from p, where they read to (end: the piece is
  // used up).
  const char* Text_Step(const char* p, const char* end);
  const char* Quoted_Step(const char* p, const char* end);
  const char* Open_Step(const char* p);
  const char* Name_Step(const char* p, const char* end);
  const char* Attributes_Step(const char* p, const char* end);
  const char* End_Name_Step(const char* p, const char* end);
  void Start_Element(std::string_view name, bool empty);
  void End_Element(std::string_view name);

  std::string_view Counted;
  uint64_t Counted_Key;
  State At = State::Text;
  char Quote = '"';
  // The open elements' names, innermost last.
  std::vector<uint64_t> Open_Keys;
  std::vector<std::string> Long_Names;
  std::string Name;  // of the tag being read, where it is not in the piece fed
  int Roots = 0;
  bool Bad = false;
  int64_t Elements = 0;
};
