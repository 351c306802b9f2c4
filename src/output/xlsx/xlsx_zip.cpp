/*
 * Reads a zip file's central directory and writes a new zip file through one buffer, Out. A part
 * goes from Begin through Feed or Hand_Over to Finish, or whole through Copy; Directory comes
 * last, since it lists the finished Entries. Hand_Over passes a buffer to a thread that runs Feed
 * on it. The deflate stream, Out and Offset have no lock of their own: they belong to that thread
 * while Has_Pending is set, so Begin, Finish, Copy and Directory first wait for it to clear. The
 * first failure sticks in Failed and stops later writing.
 */
#include "output/xlsx/xlsx_zip.h"

#include <isa-l/crc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

namespace {

// Put together byte by byte, so neither the host's byte order nor the alignment of p matters: 50
// 4B 03 04 reads as 0x04034b50, the local signature.
uint32_t Le16(const unsigned char* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t Le32(const unsigned char* p) { return Le16(p) | Le16(p + 2) << 16; }

void Put16(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

constexpr uint32_t End_Signature = 0x06054b50, Entry_Signature = 0x02014b50, Local_Signature = 0x04034b50,
                   Descriptor_Flag = 1u << 3;
constexpr uint16_t Version = 20;             // 2.0: deflate
constexpr uint16_t Dos_Date = (1 << 5) | 1;  // 1 January 1980, as the other parts have
constexpr size_t Out_Size = 1 << 20;

// The local header of an entry (its name after it).
void Local_Header(unsigned char* h, const Zip_Entry& e) {
  Put32(h, Local_Signature);
  Put16(h + 4, Version);
  Put16(h + 6, e.Flags);
  Put16(h + 8, e.Method);
  Put16(h + 10, e.Time);
  Put16(h + 12, e.Date);
  // Finish rewrites the 12 bytes from here (CRC, packed size, size) at Local + 14, so their order
  // and offsets must stay in step with it.
  Put32(h + 14, e.Crc);
  Put32(h + 18, e.Packed);
  Put32(h + 22, e.Size);
  Put16(h + 26, static_cast<uint32_t>(e.Name.size()));
  // No extra field: the data start right after the name, which Finish counts on when it works out
  // the packed size.
  Put16(h + 28, 0);
}

// The bytes to offset on, written at offset; false with errno set.
bool Write_At(int fd, const unsigned char* data, size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A write that makes no progress counts as a failure, or the loop would never end; errno is
    // set here because pwrite has reported no error.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace

bool Zip_Read_At(int fd, int64_t offset, unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // The end of the file (0) fails like an error, so a true result means that data is filled
    // completely.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

std::optional<std::vector<Zip_Entry>> Zip_Directory(int fd) {
  const off_t file_size = ::lseek(fd, 0, SEEK_END);
  if (file_size < 22) return std::nullopt;
  // The end record: 22 bytes and a comment of at most 65535.
  const size_t tail_size = static_cast<size_t>(std::min<off_t>(file_size, 22 + 65535));
  std::vector<unsigned char> tail(tail_size);
  if (!Zip_Read_At(fd, file_size - static_cast<off_t>(tail_size), tail.data(), tail_size)) return std::nullopt;
  // The search runs backwards from the last place where a whole record fits. Without a comment the
  // first look finds it; with a comment of 10 bytes, the eleventh does.
  size_t at = tail_size - 22;
  while (Le32(&tail[at]) != End_Signature) {
    if (at == 0) return std::nullopt;
    --at;
  }
  const uint32_t count = Le16(&tail[at + 10]);
  const uint32_t size = Le32(&tail[at + 12]);
  const uint32_t offset = Le32(&tail[at + 16]);
  // Added in 64 bits, so that two large 32-bit values cannot wrap round and pass. It also keeps
  // the memory requested for the directory within the file's size.
  if (static_cast<int64_t>(offset) + size > file_size) return std::nullopt;
  std::vector<unsigned char> dir(size);
  if (!Zip_Read_At(fd, offset, dir.data(), size)) return std::nullopt;
  std::vector<Zip_Entry> entries;
  for (size_t p = 0; entries.size() < count;) {
    // The fixed 46 bytes must lie inside the directory before any field is read; this also catches
    // a step past the end made by the previous entry's extra field and comment.
    if (p + 46 > size || Le32(&dir[p]) != Entry_Signature) return std::nullopt;
    const size_t name_size = Le16(&dir[p + 28]), extra = Le16(&dir[p + 30]), comment = Le16(&dir[p + 32]);
    if (p + 46 + name_size > size) return std::nullopt;
    Zip_Entry e;
    e.Name.assign(reinterpret_cast<const char*>(&dir[p + 46]), name_size);
    e.Flags = static_cast<uint16_t>(Le16(&dir[p + 8]));
    e.Method = Le16(&dir[p + 10]);
    e.Time = static_cast<uint16_t>(Le16(&dir[p + 12]));
    e.Date = static_cast<uint16_t>(Le16(&dir[p + 14]));
    e.Crc = Le32(&dir[p + 16]);
    e.Packed = Le32(&dir[p + 20]);
    e.Size = Le32(&dir[p + 24]);
    e.Local = Le32(&dir[p + 42]);
    entries.push_back(std::move(e));
    p += 46 + name_size + extra + comment;
  }
  return entries;
}

std::optional<int64_t> Zip_Data_Offset(int fd, const Zip_Entry& entry) {
  unsigned char local[30];
  if (!Zip_Read_At(fd, entry.Local, local, sizeof local) || Le32(local) != Local_Signature) return std::nullopt;
  // The lengths come from the local header, as its extra field may differ in length from the
  // directory's. With Local 1000, a name of 19 and an extra field of 8 bytes the data start at
  // 1057.
  return static_cast<int64_t>(entry.Local) + 30 + Le16(local + 26) + Le16(local + 28);
}

Zip_Writer::Zip_Writer(int fd) : Fd(fd), Out(Out_Size) {}

Zip_Writer::~Zip_Writer() {
  if (Worker.joinable()) {
    {
      const std::lock_guard<std::mutex> hold(Lock);
      Stopping = true;
    }
    Changed.notify_all();
    Worker.join();
  }
}

void Zip_Writer::Work() {
  std::unique_lock<std::mutex> hold(Lock);
  for (;;) {
    Changed.wait(hold, [this] { return Has_Pending || Stopping; });
    // Stopping ends the thread only when nothing is pending, so a buffer handed over before the
    // destructor runs is still deflated.
    if (!Has_Pending) return;
    // Has_Pending stays true while the lock is released, so Hand_Over and Wait_Idle keep waiting
    // and Pending does not change under Feed.
    hold.unlock();
    Feed(Pending.data(), Pending.size());
    hold.lock();
    Pending.clear();
    Has_Pending = false;
    Changed.notify_all();
  }
}

void Zip_Writer::Wait_Idle() {
  // Without a thread Hand_Over has deflated in the caller, so nothing can be outstanding.
  if (!Worker.joinable()) return;
  std::unique_lock<std::mutex> hold(Lock);
  Changed.wait(hold, [this] { return !Has_Pending; });
}

void Zip_Writer::Hand_Over(std::string& buffer) {
  if (!Worker.joinable() && !No_Worker) {
    try {
      Worker = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
      No_Worker = true;  // deflated here instead
    }
  }
  if (No_Worker) {
    Feed(buffer.data(), buffer.size());
    buffer.clear();
    return;
  }
  {
    std::unique_lock<std::mutex> hold(Lock);
    // At most one buffer waits: a caller faster than the deflating is held here, which bounds the
    // memory and keeps the buffers in order.
    Changed.wait(hold, [this] { return !Has_Pending; });
    // The swap copies no bytes; the caller gets back the string that Work has emptied.
    Pending.swap(buffer);
    Has_Pending = true;
  }
  Changed.notify_all();
  buffer.clear();
}

void Zip_Writer::Flush_Out() {
  // Offset already counts the bytes in Out, so the buffer belongs at Offset - Out_Used: with
  // Offset 1048600 and 24 bytes waiting, they go to 1048576.
  if (Failed == 0 && Out_Used > 0 && !Write_At(Fd, Out.data(), Out_Used, Offset - Out_Used))
    Fail(errno != 0 ? errno : EIO);
  Out_Used = 0;
}

void Zip_Writer::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0 && Failed == 0) {
    if (Out_Used == Out.size()) Flush_Out();
    const size_t n = std::min(size, Out.size() - Out_Used);
    std::memcpy(Out.data() + Out_Used, bytes, n);
    Out_Used += n;
    Offset += n;
    bytes += n;
    size -= n;
  }
  if (Offset > Zip_Limit) Fail(EFBIG);
}

void Zip_Writer::Deflate(const char* data, size_t size, bool last) {
  Z.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(data));
  Z.avail_in = static_cast<uint32_t>(size);
  Z.end_of_stream = last ? 1 : 0;
  Z.flush = NO_FLUSH;
  while (Failed == 0) {
    if (Out_Used == Out.size()) Flush_Out();
    Z.next_out = Out.data() + Out_Used;
    Z.avail_out = static_cast<uint32_t>(Out.size() - Out_Used);
    const int r = isal_deflate(&Z);
    const size_t made = Out.size() - Out_Used - Z.avail_out;
    Out_Used += made;
    Offset += made;
    if (Offset > Zip_Limit) Fail(EFBIG);
    if (r != COMP_OK) {
      Fail(EIO);
      break;
    }
    // Using up the input is not enough: if the output space is full too, igzip may still hold
    // bytes for it, so the loop goes round with a flushed buffer. The last call runs until the
    // stream's end state, as its closing bytes may need more than one round.
    if (last ? Z.internal_state.state == ZSTATE_END : Z.avail_in == 0 && Z.avail_out > 0) break;
  }
}

void Zip_Writer::Begin(std::string name, std::string_view prefix) {
  Wait_Idle();
  if (Failed != 0) return;
  // The init call resets the stream's settings, so level, buffer and format are set after it, for
  // each part anew. Level_Buffer must stay in place until Finish, because the stream works in it.
  isal_deflate_init(&Z);
  Level_Buffer.resize(ISAL_DEF_LVL1_DEFAULT);
  Z.level = 1;
  Z.level_buf = Level_Buffer.data();
  Z.level_buf_size = static_cast<uint32_t>(Level_Buffer.size());
  Z.gzip_flag = IGZIP_DEFLATE;
  Zip_Entry e;
  e.Name = std::move(name);
  e.Method = Z_DEFLATED;
  e.Date = Dos_Date;
  // Fits in 32 bits: an Offset above Zip_Limit would have set Failed, and Begin would have
  // returned.
  e.Local = static_cast<uint32_t>(Offset);
  unsigned char header[30];
  Local_Header(header, e);  // its CRC and sizes come when the part ends
  Write(header, sizeof header);
  Write(e.Name.data(), e.Name.size());
  Entries.push_back(std::move(e));
  // A stored block that is not the last: its header bits, padding to the byte, then
  // the length and its complement.
  Prefix_Size = std::min<size_t>(prefix.size(), 65535);
  if (Prefix_Size > 0) {
    unsigned char stored[5];
    stored[0] = 0;
    // A prefix of 300 bytes (0x012C) gives the header 00 2C 01 D3 FE. A stored block ends on a
    // whole byte, so igzip's output can follow it directly as the rest of the same deflate stream.
    Put16(stored + 1, static_cast<uint32_t>(Prefix_Size));
    Put16(stored + 3, static_cast<uint32_t>(~Prefix_Size & 0xFFFF));
    Write(stored, sizeof stored);
    // Taken after the five header bytes, so Finish overwrites only the block's contents and the
    // length written above stays true.
    Prefix_At = Offset;
    Write(prefix.data(), Prefix_Size);
  }
  Rest_Crc = crc32(0, nullptr, 0);
  Rest_Size = 0;
}

void Zip_Writer::Feed(const char* data, size_t size) {
  if (Failed != 0 || size == 0) return;
  Rest_Size += size;
  // Checked before the bytes are deflated, so the part's size still fits its 32-bit field when
  // Finish casts it.
  if (Rest_Size + Prefix_Size > Zip_Limit) {
    Fail(EFBIG);
    return;
  }
  // Pieces that igzip takes in one call.
  for (size_t at = 0; at < size && Failed == 0;) {
    const size_t n = std::min<size_t>(size - at, 1u << 30);
    Rest_Crc = crc32_gzip_refl(static_cast<uint32_t>(Rest_Crc), reinterpret_cast<const unsigned char*>(data + at), n);
    Deflate(data + at, n, false);
    at += n;
  }
}

void Zip_Writer::Finish(std::string_view prefix) {
  Wait_Idle();
  if (Failed != 0) return;
  Deflate(nullptr, 0, true);
  // The part's header and prefix may still be in Out. They must reach the file before they are
  // changed there, or a later flush would put the old bytes back over the new ones.
  Flush_Out();
  if (Failed != 0) return;
  Zip_Entry& e = Entries.back();
  if (Prefix_Size > 0 && !Write_At(Fd, reinterpret_cast<const unsigned char*>(prefix.data()),
                                   std::min(prefix.size(), Prefix_Size), Prefix_At)) {
    Fail(errno != 0 ? errno : EIO);
    return;
  }
  const uLong prefix_crc = crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(prefix.data()), Prefix_Size);
  // The prefix is final only now, while the rest was summed as it came; combining the two needs
  // only the length of the rest, not its bytes again.
  e.Crc = static_cast<uint32_t>(crc32_combine(prefix_crc, Rest_Crc, static_cast<z_off_t>(Rest_Size)));
  e.Size = static_cast<uint32_t>(Prefix_Size + Rest_Size);
  // All that follows the 30-byte header and the name, so the stored block's five bytes and the
  // prefix count as packed data.
  e.Packed = static_cast<uint32_t>(Offset - e.Local - 30 - e.Name.size());
  unsigned char sizes[12];
  Put32(sizes, e.Crc);
  Put32(sizes + 4, e.Packed);
  Put32(sizes + 8, e.Size);
  if (!Write_At(Fd, sizes, sizeof sizes, e.Local + 14)) Fail(errno != 0 ? errno : EIO);
}

void Zip_Writer::Copy(int from, const Zip_Entry& entry) {
  Wait_Idle();
  if (Failed != 0) return;
  const std::optional<int64_t> data = Zip_Data_Offset(from, entry);
  if (!data) {
    Fail(EIO);
    return;
  }
  Zip_Entry e = entry;
  // With this flag set, a reader would look for the CRC and sizes after the data; here they are
  // written in front, from the directory's entry, and only the packed bytes are copied.
  e.Flags = static_cast<uint16_t>(e.Flags & ~Descriptor_Flag);  // the sizes are in the header
  e.Local = static_cast<uint32_t>(Offset);
  unsigned char header[30];
  Local_Header(header, e);
  Write(header, sizeof header);
  Write(e.Name.data(), e.Name.size());
  std::vector<unsigned char> buffer(std::min<size_t>(entry.Packed, Out_Size));
  for (uint32_t at = 0; at < entry.Packed && Failed == 0;) {
    const size_t n = std::min<size_t>(buffer.size(), entry.Packed - at);
    if (!Zip_Read_At(from, *data + at, buffer.data(), n)) {
      Fail(errno != 0 ? errno : EIO);
      return;
    }
    Write(buffer.data(), n);
    at += static_cast<uint32_t>(n);
  }
  Entries.push_back(std::move(e));
}

void Zip_Writer::Directory(const std::vector<std::string>& order) {
  Wait_Idle();
  if (Failed != 0) return;
  // The end record holds the number of entries in 16 bits.
  if (order.size() > 65535) {
    Fail(EFBIG);
    return;
  }
  const uint64_t start = Offset;
  for (const std::string& name : order) {
    // Parts are matched by exact name and the first match is taken; a name that was never written
    // fails the whole file.
    const auto e = std::find_if(Entries.begin(), Entries.end(), [&](const Zip_Entry& x) { return x.Name == name; });
    if (e == Entries.end()) {
      Fail(EIO);
      return;
    }
    // Zeroed, so the fields not set below, such as the lengths of the extra field and comment, are
    // 0 and the next entry follows the name directly.
    unsigned char h[46]{};
    Put32(h, Entry_Signature);
    Put16(h + 4, Version);
    Put16(h + 6, Version);
    Put16(h + 8, e->Flags);
    Put16(h + 10, e->Method);
    Put16(h + 12, e->Time);
    Put16(h + 14, e->Date);
    Put32(h + 16, e->Crc);
    Put32(h + 20, e->Packed);
    Put32(h + 24, e->Size);
    Put16(h + 28, static_cast<uint32_t>(e->Name.size()));
    Put32(h + 42, e->Local);
    Write(h, sizeof h);
    Write(e->Name.data(), e->Name.size());
  }
  unsigned char end[22]{};
  Put32(end, End_Signature);
  Put16(end + 8, static_cast<uint32_t>(order.size()));
  Put16(end + 10, static_cast<uint32_t>(order.size()));
  Put32(end + 12, static_cast<uint32_t>(Offset - start));
  Put32(end + 16, static_cast<uint32_t>(start));
  Write(end, sizeof end);
  // Write only gathers bytes in Out, and the destructor does not flush, so the end of the file
  // goes out here; Error is conclusive only after this.
  Flush_Out();
}
