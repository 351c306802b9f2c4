#include "output/xlsx/xlsx_check.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace {

bool Is_Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

uint32_t Le16(const unsigned char* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t Le32(const unsigned char* p) { return Le16(p) | Le16(p + 2) << 16; }

// All of size bytes at offset; false when the file has fewer or cannot be read.
bool Read_At(int fd, int64_t offset, unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

// What the zip file's directory says of one part.
struct Zip_Entry {
  std::string Name;
  uint32_t Method = 0, Crc = 0, Packed = 0, Size = 0, Local = 0;
};

constexpr uint32_t End_Signature = 0x06054b50, Entry_Signature = 0x02014b50, Local_Signature = 0x04034b50;

// The entries of the central directory; nothing when it cannot be found or read.
std::optional<std::vector<Zip_Entry>> Directory(int fd) {
  const off_t file_size = ::lseek(fd, 0, SEEK_END);
  if (file_size < 22) return std::nullopt;
  // The end record: 22 bytes and a comment of at most 65535.
  const size_t tail_size = static_cast<size_t>(std::min<off_t>(file_size, 22 + 65535));
  std::vector<unsigned char> tail(tail_size);
  if (!Read_At(fd, file_size - static_cast<off_t>(tail_size), tail.data(), tail_size)) return std::nullopt;
  size_t at = tail_size - 22;
  while (Le32(&tail[at]) != End_Signature) {
    if (at == 0) return std::nullopt;
    --at;
  }
  const uint32_t count = Le16(&tail[at + 10]);
  const uint32_t size = Le32(&tail[at + 12]);
  const uint32_t offset = Le32(&tail[at + 16]);
  if (static_cast<int64_t>(offset) + size > file_size) return std::nullopt;
  std::vector<unsigned char> dir(size);
  if (!Read_At(fd, offset, dir.data(), size)) return std::nullopt;
  std::vector<Zip_Entry> entries;
  for (size_t p = 0; entries.size() < count;) {
    if (p + 46 > size || Le32(&dir[p]) != Entry_Signature) return std::nullopt;
    const size_t name_size = Le16(&dir[p + 28]), extra = Le16(&dir[p + 30]), comment = Le16(&dir[p + 32]);
    if (p + 46 + name_size > size) return std::nullopt;
    entries.push_back(Zip_Entry{std::string(reinterpret_cast<const char*>(&dir[p + 46]), name_size), Le16(&dir[p + 10]),
                                Le32(&dir[p + 16]), Le32(&dir[p + 20]), Le32(&dir[p + 24]), Le32(&dir[p + 42])});
    p += 46 + name_size + extra + comment;
  }
  return entries;
}

// Where one part's bytes go as they come: the CRC, the size and the XML check.
struct Part_Reader {
  Xml_Check* Xml;
  uLong Crc = crc32(0, nullptr, 0);
  uint64_t Size = 0;

  void Take(const unsigned char* data, size_t n) {
    Crc = crc32(Crc, data, static_cast<uInt>(n));
    Size += n;
    if (Xml) Xml->Feed(reinterpret_cast<const char*>(data), n);
  }
};

constexpr size_t Chunk = 1 << 18;

// The packed bytes of a deflated part, inflated to their end; false when they are
// faulty or end before the stream does.
bool Inflate(int fd, int64_t offset, uint32_t packed, Part_Reader& reader) {
  std::vector<unsigned char> in(Chunk), out(Chunk);
  z_stream z{};
  const int started = inflateInit2(&z, -MAX_WBITS);
  if (started == Z_MEM_ERROR) throw std::bad_alloc();
  if (started != Z_OK) return false;
  bool ok = false;
  for (uint32_t left = packed;;) {
    if (z.avail_in == 0 && left > 0) {
      const size_t n = std::min<size_t>(Chunk, left);
      if (!Read_At(fd, offset, in.data(), n)) break;
      offset += static_cast<int64_t>(n);
      left -= static_cast<uint32_t>(n);
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(n);
    }
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int r = inflate(&z, Z_NO_FLUSH);
    if (r == Z_MEM_ERROR) {
      inflateEnd(&z);
      throw std::bad_alloc();
    }
    reader.Take(out.data(), out.size() - z.avail_out);
    if (r == Z_STREAM_END) {
      ok = z.avail_in == 0 && left == 0;
      break;
    }
    if (r != Z_OK && !(r == Z_BUF_ERROR && (z.avail_in > 0 || left > 0))) break;
  }
  inflateEnd(&z);
  return ok;
}

// One part read through the check and compared with its entry.
bool Part_Is_Whole(int fd, const Zip_Entry& entry, Xml_Check* xml) {
  unsigned char local[30];
  if (!Read_At(fd, entry.Local, local, sizeof local) || Le32(local) != Local_Signature) return false;
  int64_t offset = static_cast<int64_t>(entry.Local) + 30 + Le16(local + 26) + Le16(local + 28);
  Part_Reader reader{xml};
  if (entry.Method == Z_DEFLATED) {
    if (!Inflate(fd, offset, entry.Packed, reader)) return false;
  } else if (entry.Method == 0) {  // stored
    std::vector<unsigned char> in(Chunk);
    for (uint32_t left = entry.Packed; left > 0;) {
      const size_t n = std::min<size_t>(Chunk, left);
      if (!Read_At(fd, offset, in.data(), n)) return false;
      reader.Take(in.data(), n);
      offset += static_cast<int64_t>(n);
      left -= static_cast<uint32_t>(n);
    }
  } else {
    return false;
  }
  return reader.Size == entry.Size && reader.Crc == entry.Crc;
}

// "xl/worksheets/sheetN.xml": N - 1, or -1 for any other name.
int Sheet_Index(std::string_view name) {
  constexpr std::string_view Prefix = "xl/worksheets/sheet", Suffix = ".xml";
  if (name.size() <= Prefix.size() + Suffix.size() || !name.starts_with(Prefix) || !name.ends_with(Suffix)) return -1;
  const std::string_view digits = name.substr(Prefix.size(), name.size() - Prefix.size() - Suffix.size());
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9' || n > 100000) return -1;
    n = n * 10 + (c - '0');
  }
  return n - 1;
}

}  // namespace

void Xml_Check::Feed(const char* data, size_t size) {
  const char* const end = data + size;
  for (const char* p = data; p < end && !Bad; ++p) {
    // Text and quoted values are skipped whole to their end; markup goes a character at
    // a time.
    if (At == State::Text || At == State::Quoted) {
      const char until = At == State::Text ? '<' : Quote;
      if (const void* found = std::memchr(p, until, static_cast<size_t>(end - p))) {
        p = static_cast<const char*>(found);
        At = At == State::Text ? State::Open : State::Attributes;
      } else {
        p = end - 1;
      }
      continue;
    }
    Markup_Char(*p);
  }
}

void Xml_Check::Markup_Char(char c) {
  switch (At) {
    case State::Open:
      Name.clear();
      if (c == '/') {
        At = State::End_Name;
      } else if (c == '?' || c == '!') {
        At = State::Special;
      } else if (Is_Blank(c) || c == '>') {
        Bad = true;
      } else {
        Name.push_back(c);
        At = State::Name;
      }
      break;
    case State::Name:
      if (Is_Blank(c)) {
        At = State::Attributes;
      } else if (c == '>') {
        Start_Element(false);
      } else if (c == '/') {
        At = State::Empty_End;
      } else {
        Name.push_back(c);
      }
      break;
    case State::Attributes:
      if (c == '"' || c == '\'') {
        Quote = c;
        At = State::Quoted;
      } else if (c == '>') {
        Start_Element(false);
      } else if (c == '/') {
        At = State::Empty_End;
      }
      break;
    case State::Empty_End:
      if (c == '>')
        Start_Element(true);
      else
        Bad = true;
      break;
    case State::End_Name:
      if (c == '>')
        End_Element();
      else if (!Is_Blank(c))
        Name.push_back(c);
      break;
    case State::Special:
      if (c == '>') At = State::Text;
      break;
    case State::Text:
    case State::Quoted:
      break;  // skipped whole by Feed
  }
}

void Xml_Check::Start_Element(bool empty) {
  At = State::Text;
  if (Open_Elements.empty() && Roots > 0) {
    Bad = true;  // a second root
    return;
  }
  if (Name == Counted) ++Elements;
  if (empty) {
    if (Open_Elements.empty()) ++Roots;
    return;
  }
  Open_Elements.push_back(Name);
}

void Xml_Check::End_Element() {
  At = State::Text;
  if (Open_Elements.empty() || Open_Elements.back() != Name) {
    Bad = true;
    return;
  }
  Open_Elements.pop_back();
  if (Open_Elements.empty()) ++Roots;
}

bool Xml_Check::Whole() const { return !Bad && At == State::Text && Open_Elements.empty() && Roots == 1; }

bool Xlsx_Is_Whole(int fd, const std::vector<int64_t>& sheet_cells) {
  const std::optional<std::vector<Zip_Entry>> entries = Directory(fd);
  if (!entries || entries->empty()) return false;
  size_t sheets = 0;
  for (const Zip_Entry& entry : *entries) {
    const bool is_xml = entry.Name.ends_with(".xml") || entry.Name.ends_with(".rels");
    std::optional<Xml_Check> xml;
    if (is_xml) xml.emplace();
    if (!Part_Is_Whole(fd, entry, xml ? &*xml : nullptr)) return false;
    if (xml && !xml->Whole()) return false;
    const int sheet = Sheet_Index(entry.Name);
    if (sheet < 0) continue;
    if (static_cast<size_t>(sheet) >= sheet_cells.size() || xml->Count() != sheet_cells[static_cast<size_t>(sheet)])
      return false;
    ++sheets;
  }
  return sheets == sheet_cells.size();
}
