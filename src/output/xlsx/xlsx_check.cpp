#include "output/xlsx/xlsx_check.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "output/xlsx/xlsx_zip.h"

namespace {

bool Is_Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Two names alike (short ones: compared here rather than through a library call).
bool Same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Where one part's bytes go as they come: the CRC and the size, and the XML check, for
// a large part on a thread of its own while the next bytes are inflated.
class Part_Reader {
 public:
  Part_Reader(Xml_Check* xml, bool threaded) : Xml(xml) {
    if (!threaded) return;
    try {
      Worker = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
      // taken here instead
    }
  }
  ~Part_Reader() {
    if (!Worker.joinable()) return;
    {
      const std::lock_guard<std::mutex> hold(Lock);
      Stopping = true;
    }
    Changed.notify_all();
    Worker.join();
  }
  Part_Reader(const Part_Reader&) = delete;
  Part_Reader& operator=(const Part_Reader&) = delete;

  // The first n bytes of buffer; buffer may come back as another one of its size.
  void Take(std::vector<unsigned char>& buffer, size_t n) {
    Part_Crc = crc32_gzip_refl(Part_Crc, buffer.data(), n);
    Part_Size += n;
    if (!Worker.joinable()) {
      Use(buffer.data(), n);
      return;
    }
    {
      std::unique_lock<std::mutex> hold(Lock);
      Changed.wait(hold, [this] { return !Has_Pending; });
      if (Out_Of_Memory) throw std::bad_alloc();
      Pending.swap(buffer);
      Pending_Size = n;
      Has_Pending = true;
      buffer.resize(Pending.size());
    }
    Changed.notify_all();
  }
  // The CRC and the size of all the bytes taken.
  uint32_t Crc() {
    Wait_Idle();
    return Part_Crc;
  }
  uint64_t Size() {
    Wait_Idle();
    return Part_Size;
  }

 private:
  void Use(const unsigned char* data, size_t n) {
    if (Xml) Xml->Feed(reinterpret_cast<const char*>(data), n);
  }
  void Wait_Idle() {
    if (!Worker.joinable()) return;
    std::unique_lock<std::mutex> hold(Lock);
    Changed.wait(hold, [this] { return !Has_Pending; });
    if (Out_Of_Memory) throw std::bad_alloc();
  }
  void Work() {
    std::unique_lock<std::mutex> hold(Lock);
    for (;;) {
      Changed.wait(hold, [this] { return Has_Pending || Stopping; });
      if (!Has_Pending) return;
      hold.unlock();
      try {
        Use(Pending.data(), Pending_Size);
      } catch (const std::bad_alloc&) {
        Out_Of_Memory = true;  // thrown on the caller's thread
      }
      hold.lock();
      Has_Pending = false;
      Changed.notify_all();
    }
  }

  Xml_Check* Xml;
  uint32_t Part_Crc = 0;
  uint64_t Part_Size = 0;
  std::thread Worker;
  std::mutex Lock;
  std::condition_variable Changed;
  std::vector<unsigned char> Pending;
  size_t Pending_Size = 0;
  bool Has_Pending = false, Stopping = false, Out_Of_Memory = false;
};

constexpr size_t Chunk = 1 << 18;

// The packed bytes of a deflated part, inflated to their end; false when they are
// faulty or end before the stream does.
bool Inflate(int fd, int64_t offset, uint32_t packed, Part_Reader& reader) {
  std::vector<unsigned char> in(Chunk), out(Chunk);
  const auto state = std::make_unique<inflate_state>();
  isal_inflate_init(state.get());
  state->crc_flag = ISAL_DEFLATE;  // the reader counts the CRC
  for (uint32_t left = packed;;) {
    if (state->avail_in == 0 && left > 0) {
      const size_t n = std::min<size_t>(Chunk, left);
      if (!Zip_Read_At(fd, offset, in.data(), n)) return false;
      offset += static_cast<int64_t>(n);
      left -= static_cast<uint32_t>(n);
      state->next_in = in.data();
      state->avail_in = static_cast<uint32_t>(n);
    }
    state->next_out = out.data();
    state->avail_out = static_cast<uint32_t>(out.size());
    const int r = isal_inflate(state.get());
    const size_t made = out.size() - state->avail_out;
    if (made > 0) reader.Take(out, made);
    if (r < 0) return false;
    if (state->block_state == ISAL_BLOCK_FINISH) return state->avail_in == 0 && left == 0;
    if (state->avail_out > 0 && state->avail_in == 0 && left == 0) return false;
  }
}

// One part read through the check and compared with its entry.
bool Part_Is_Whole(int fd, const Zip_Entry& entry, Xml_Check* xml) {
  const std::optional<int64_t> data = Zip_Data_Offset(fd, entry);
  if (!data) return false;
  int64_t offset = *data;
  // A sheet's bytes are checked on a thread of their own.
  Part_Reader reader(xml, entry.Size >= 8 * Chunk);
  if (entry.Method == 8) {  // deflated
    if (!Inflate(fd, offset, entry.Packed, reader)) return false;
  } else if (entry.Method == 0) {  // stored
    std::vector<unsigned char> in(Chunk);
    for (uint32_t left = entry.Packed; left > 0;) {
      const size_t n = std::min<size_t>(Chunk, left);
      if (!Zip_Read_At(fd, offset, in.data(), n)) return false;
      reader.Take(in, n);
      offset += static_cast<int64_t>(n);
      left -= static_cast<uint32_t>(n);
    }
  } else {
    return false;
  }
  return reader.Size() == entry.Size && reader.Crc() == entry.Crc;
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

namespace {

// The characters that end a run of each state, as bits of a table: a run is skipped a
// table look-up a character.
enum Stop_Bits : unsigned char { Lt = 1, Name_End = 2, Attribute_End = 4, End_Tag_End = 8, Dq = 16, Sq = 32, Gt = 64 };
constexpr std::array<unsigned char, 256> Stops = [] {
  std::array<unsigned char, 256> t{};
  t['<'] = Lt;
  for (const unsigned char c : {' ', '\t', '\r', '\n'}) t[c] = Name_End | End_Tag_End;
  t['>'] = Name_End | Attribute_End | End_Tag_End | Gt;
  t['/'] = Name_End | Attribute_End;
  t['"'] = Attribute_End | Dq;
  t['\''] = Attribute_End | Sq;
  return t;
}();

// The first character from p on that has one of the bits, or end.
const char* Scan(const char* p, const char* end, unsigned char bits) {
  while (p < end && !(Stops[static_cast<unsigned char>(*p)] & bits)) ++p;
  return p;
}

}  // namespace

// One pass over the bytes: text and quoted values are skipped to their end, names are
// taken whole where the piece holds them (gathered in Name where they go on in the
// next piece). Each step reads from p in the state At and says where it read to; end
// when the piece is used up.
void Xml_Check::Feed(const char* data, size_t size) {
  const char* p = data;
  const char* const end = data + size;
  while (p < end && !Bad) {
    switch (At) {
      case State::Text:
        p = Text_Step(p, end);
        break;
      case State::Quoted:
        p = Quoted_Step(p, end);
        break;
      case State::Open:
        p = Open_Step(p);
        break;
      case State::Name:
        p = Name_Step(p, end);
        break;
      case State::Attributes:
        p = Attributes_Step(p, end);
        break;
      case State::Empty_End:
        if (*p == '>')
          Start_Element(Name, true);
        else
          Bad = true;
        ++p;
        break;
      case State::End_Name:
        p = End_Name_Step(p, end);
        break;
      case State::Special: {
        const char* found = Scan(p, end, Gt);
        if (found == end) return;
        At = State::Text;
        p = found + 1;
        break;
      }
    }
  }
}

const char* Xml_Check::Text_Step(const char* p, const char* end) {
  const char* found = Scan(p, end, Lt);
  if (found == end) return end;
  At = State::Open;
  return Tag_Start(found + 1, end);
}

const char* Xml_Check::Quoted_Step(const char* p, const char* end) {
  const char* found = Scan(p, end, Quote == '"' ? Dq : Sq);
  if (found == end) return end;
  At = State::Attributes;
  return found + 1;
}

const char* Xml_Check::Open_Step(const char* p) {
  const char c = *p;
  Name.clear();
  if (c == '/') {
    At = State::End_Name;
    return p + 1;
  }
  if (c == '?' || c == '!') {
    At = State::Special;
    return p + 1;
  }
  if (Is_Blank(c) || c == '>')
    Bad = true;
  else
    At = State::Name;
  return p;
}

const char* Xml_Check::Name_Step(const char* p, const char* end) {
  const char* stop = Scan(p, end, Name_End);
  if (stop == end) {
    Name.append(p, stop);
    return end;
  }
  std::string_view name(p, static_cast<size_t>(stop - p));
  if (!Name.empty()) name = Name.append(name);
  if (*stop == '>') {
    Start_Element(name, false);
  } else {
    if (Name.empty()) Name.assign(name);
    At = *stop == '/' ? State::Empty_End : State::Attributes;
  }
  return stop + 1;
}

// The attributes' values up to the tag's end, without going round the states where the
// piece holds them.
const char* Xml_Check::Attributes_Step(const char* p, const char* end) {
  const char* stop = Scan(p, end, Attribute_End);
  while (stop < end && (*stop == '"' || *stop == '\'')) {
    const char* close = Scan(stop + 1, end, *stop == '"' ? Dq : Sq);
    if (close == end) {
      Quote = *stop;
      At = State::Quoted;
      return end;
    }
    stop = Scan(close + 1, end, Attribute_End);
  }
  if (stop == end) return end;
  if (*stop == '>')
    Start_Element(Name, false);
  else
    At = State::Empty_End;
  return stop + 1;
}

const char* Xml_Check::End_Name_Step(const char* p, const char* end) {
  const char* stop = Scan(p, end, End_Tag_End);
  if (stop == end || *stop != '>' || !Name.empty()) {
    Name.append(p, stop);  // a name that goes on, or blanks in the tag
    if (stop < end && *stop == '>') End_Element(Name);
  } else {
    End_Element(std::string_view(p, static_cast<size_t>(stop - p)));
  }
  return stop == end ? end : stop + 1;
}

const char* Xml_Check::Tag_Start(const char* p, const char* end) {
  if (p == end) return p;
  if (*p == '/') {
    const char* stop = Scan(p + 1, end, End_Tag_End);
    if (stop == end || *stop != '>') return p;  // through the states
    Name.clear();
    End_Element(std::string_view(p + 1, static_cast<size_t>(stop - p - 1)));
    return stop + 1;
  }
  if ((Stops[static_cast<unsigned char>(*p)] & Name_End) || *p == '?' || *p == '!') return p;
  const char* stop = Scan(p, end, Name_End);
  if (stop == end) return p;
  const std::string_view name(p, static_cast<size_t>(stop - p));
  if (*stop == '>') {
    Start_Element(name, false);
  } else {
    Name.assign(name);
    At = *stop == '/' ? State::Empty_End : State::Attributes;
  }
  return stop + 1;
}

uint64_t Xml_Check::Key(std::string_view name) {
  if (name.size() > Short_Name) return Long_Key;
  uint64_t key = static_cast<uint64_t>(name.size()) << 56;
  for (size_t i = 0; i < name.size(); ++i) key |= static_cast<uint64_t>(static_cast<unsigned char>(name[i])) << (8 * i);
  return key;
}

void Xml_Check::Start_Element(std::string_view name, bool empty) {
  At = State::Text;
  if (Open_Keys.empty() && Roots > 0) {
    Bad = true;  // a second root
    return;
  }
  const uint64_t key = Key(name);
  if (key == Long_Key ? Same(name, Counted) : key == Counted_Key) ++Elements;
  if (empty) {
    if (Open_Keys.empty()) ++Roots;
    return;
  }
  Open_Keys.push_back(key);
  if (key == Long_Key) Long_Names.emplace_back(name);
}

void Xml_Check::End_Element(std::string_view name) {
  At = State::Text;
  const uint64_t key = Key(name);
  if (Open_Keys.empty() || Open_Keys.back() != key || (key == Long_Key && !Same(Long_Names.back(), name))) {
    Bad = true;
    return;
  }
  if (key == Long_Key) Long_Names.pop_back();
  Open_Keys.pop_back();
  if (Open_Keys.empty()) ++Roots;
}

bool Xml_Check::Whole() const { return !Bad && At == State::Text && Open_Keys.empty() && Roots == 1; }

bool Xlsx_Is_Whole(int fd, size_t sheets) {
  const std::optional<std::vector<Zip_Entry>> entries = Zip_Directory(fd);
  if (!entries || entries->empty()) return false;
  size_t found = 0;
  for (const Zip_Entry& entry : *entries) {
    const int sheet = Sheet_Index(entry.Name);
    if (sheet >= 0) {
      // The program's own part: inflated, its size and CRC compared, not read as XML.
      if (static_cast<size_t>(sheet) >= sheets || !Part_Is_Whole(fd, entry, nullptr)) return false;
      ++found;
      continue;
    }
    const bool is_xml = entry.Name.ends_with(".xml") || entry.Name.ends_with(".rels");
    std::optional<Xml_Check> xml;
    if (is_xml) xml.emplace();
    if (!Part_Is_Whole(fd, entry, xml ? &*xml : nullptr)) return false;
    if (xml && !xml->Whole()) return false;
  }
  return found == sheets;
}
