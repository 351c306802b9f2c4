// Day files from outside may hold anything. Every case here is written by the test,
// read by an update job's Day_Load, and must give exactly the counters and records
// that the line rules give, with no crash and no message.
//
// Line rules: a line is the bytes up to the next LF with every CR removed; the last
// line needs no LF; an empty line is a record; a Ctrl-Z at the start of a line ends
// the file, inside a line it ends that line's text (the rest up to the LF is
// skipped); a record keeps its first 127 bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QString>

#include "common/day_files.h"
#include "common/fake_view.h"
#include "edge/call_table_model.h"
#include "processing/tariff_core.h"

using namespace test_files;

namespace hostile_day_files_test {
namespace {

constexpr const char* Day = "20240201";

// Peak resident memory of this process in KiB (VmHWM), or -1 where /proc is missing.
long Peak_Rss_Kib() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      long kib = -1;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 12, '\n');
  }
  return -1;
}

// Starts a new peak at the current resident size (Linux 4.0 and later); false where
// the peak cannot be reset.
bool Reset_Peak_Rss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// Noise of every byte value from a fixed seed.
std::string Noise(size_t size, uint64_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    c = static_cast<char>(seed >> 56);
  }
  return bytes;
}

// The records the line rules give for these bytes (the test's own reading of them).
std::vector<std::string> Lines_Of(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool started = false, cut = false;
  for (char c : bytes) {
    if (c == '\n') {
      lines.push_back(line.substr(0, 127));
      line.clear();
      started = cut = false;
      continue;
    }
    if (c == '\x1A' && line.empty() && !cut) return lines;
    started = true;
    if (c == '\r' || cut) continue;
    if (c == '\x1A') {
      cut = true;
      continue;
    }
    line += c;
  }
  if (started) lines.push_back(line.substr(0, 127));
  return lines;
}

struct Hostile_Case {
  const char* Name;
  // Puts whatever the case needs at `path`, the day file's place.
  std::function<void(const std::string& path)> Make;
  // Expected counters after Day_Load (an update job: every line is stored).
  int64_t Files_Read;
  int64_t Lines_Read;
  // Expected records in list order (made when the test runs, not when the
  // tests are listed).
  std::function<std::vector<std::string>()> Records;
};

using Record_List = std::vector<std::string>;
std::function<Record_List()> None() {
  return [] { return Record_List{}; };
}
std::function<Record_List()> These(Record_List records) {
  return [records] { return records; };
}
std::function<Record_List()> Empty_Records(size_t n) {
  return [n] { return Record_List(n); };
}
// The records that the line rules give for these bytes.
std::function<Record_List()> Lines_Of_Bytes(std::function<std::string()> bytes) {
  return [bytes] { return Lines_Of(bytes()); };
}

void Write_Bytes(const std::string& path, const std::string& bytes) { Write_File(path, bytes); }

const std::string& Noise_Bytes() {
  static const std::string bytes = Noise(256 * 1024, 20240201);
  return bytes;
}
const std::string Record = Make_Record({});

// Every byte from 0x80 to 0xFF (0x98 is the one hole of Windows-1251) and the
// control bytes other than LF, CR and Ctrl-Z.
std::string High_And_Control_Bytes() {
  std::string s;
  for (int b = 0x80; b <= 0xFF; ++b) s += static_cast<char>(b);
  s += '\n';
  for (int b = 1; b < 32; ++b)
    if (b != '\n' && b != '\r' && b != 0x1A) s += static_cast<char>(b);
  s += '\n';
  return s;
}

class Hostile_Day_File : public ::testing::TestWithParam<Hostile_Case> {
 protected:
  Temp_Dir dir;
  Fake_View view;
  Tariff_Core core{view};
  void SetUp() override {
    core.Set_Tariff_Dir(dir.Prefix());  // outside a filter job every line is stored
  }
};

TEST_P(Hostile_Day_File, Counters_And_Records_As_The_Rules_Say) {
  const Hostile_Case& c = GetParam();
  c.Make(dir.File(std::string(Day) + ".txt"));
  core.Day_Load(Day);

  const std::vector<std::string> expected = c.Records();
  EXPECT_EQ(core.Stats().Files_Read, c.Files_Read);
  EXPECT_EQ(core.Stats().Lines_Read, c.Lines_Read >= 0 ? c.Lines_Read : static_cast<int64_t>(expected.size()));
  EXPECT_EQ(core.List().Count, static_cast<int32_t>(expected.size()));
  EXPECT_EQ(Fake_View::List_Texts(core.List()), expected);
  EXPECT_TRUE(view.Messages.empty()) << view.Messages.front();

  // The table model shows the stored records (the first thousand rows and the last
  // one are looked at) without a failure.
  Call_Table_Model model;
  model.Table_Setup();
  model.Table_Fill(core.List());
  const int rows = model.Row_Count_M();
  EXPECT_EQ(rows, expected.empty() ? 2 : static_cast<int>(expected.size()) + 1);
  for (int r = 1; r < rows; r = (r == 1000 ? rows - 1 : r + 1))
    for (int col = 0; col < Col_Count; ++col) (void)model.Cell_Text(col, r);
  if (!expected.empty()) {
    EXPECT_EQ(model.Cell_Bytes(0, 1), "1");
    EXPECT_EQ(model.Cell_Bytes(0, rows - 1), std::to_string(rows - 1));
  }
}

const Hostile_Case Cases[] = {
    // name, make, Files_Read, Lines_Read (-1: as many as records), records
    {"binary_noise", [](const std::string& p) { Write_Bytes(p, Noise_Bytes()); }, 1, -1, Lines_Of_Bytes(Noise_Bytes)},
    {"zero_bytes", [](const std::string& p) { Write_Bytes(p, std::string(4096, '\0')); }, 1, 1,
     These({std::string(127, '\0')})},
    {"zero_bytes_between_lines",
     [](const std::string& p) { Write_Bytes(p, Record + std::string("\0\0\r\n\0", 5) + Record + "\r\n"); }, 1, 2,
     These({Record + std::string(2, '\0'), std::string(1, '\0') + Record})},
    {"only_crs", [](const std::string& p) { Write_Bytes(p, std::string(100000, '\r')); }, 1, 1, These({""})},
    {"ctrl_z_at_the_start", [](const std::string& p) { Write_Bytes(p, "\x1A" + Record + "\r\n" + Record + "\r\n"); }, 1,
     0, None()},
    {"ctrl_z_at_the_start_of_line_2",
     [](const std::string& p) { Write_Bytes(p, Record + "\r\n\x1A" + Record + "\r\n" + Record + "\r\n"); }, 1, 1,
     These({Record})},
    {"ctrl_z_inside_a_line",
     [](const std::string& p) { Write_Bytes(p, Record.substr(0, 80) + "\x1A" + Record.substr(81) + "\r\nnext\r\n"); },
     1, 2, These({Record.substr(0, 80), "next"})},
    {"ctrl_z_as_last_byte", [](const std::string& p) { Write_Bytes(p, Record + "\r\n\x1A"); }, 1, 1, These({Record})},
    {"one_million_empty_lines", [](const std::string& p) { Write_Bytes(p, std::string(1000000, '\n')); }, 1, 1000000,
     Empty_Records(1000000)},
    {"one_million_empty_crlf_lines",
     [](const std::string& p) {
       std::string bytes;
       for (int i = 0; i < 1000000; ++i) bytes += "\r\n";
       Write_Bytes(p, bytes);
     },
     1, 1000000, Empty_Records(1000000)},
    {"cp1251_holes_and_control_bytes", [](const std::string& p) { Write_Bytes(p, High_And_Control_Bytes()); }, 1, -1,
     Lines_Of_Bytes(High_And_Control_Bytes)},
    {"directory", [](const std::string& p) { std::filesystem::create_directory(p); }, 1, 0, None()},
    {"symbolic_link_loop", [](const std::string& p) { std::filesystem::create_symlink(p, p); }, 1, 0, None()},
    {"symbolic_link_to_nothing", [](const std::string& p) { std::filesystem::create_symlink(p + ".missing", p); }, 1, 0,
     None()},
    {"symbolic_link_to_a_day_file",
     [](const std::string& p) {
       Write_Bytes(p + ".real", Record + "\r\n");
       std::filesystem::create_symlink(p + ".real", p);
     },
     1, 1, These({Record})},
};

INSTANTIATE_TEST_SUITE_P(Files, Hostile_Day_File, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Hostile_Case>& info) {
                           return std::string(info.param.Name);
                         });

struct Hostile_Fixture : ::testing::Test {
  Temp_Dir dir;
  Fake_View view;
  Tariff_Core core{view};
  std::string Path() const { return dir.File(std::string(Day) + ".txt"); }
  void SetUp() override {
    core.Set_Tariff_Dir(dir.Prefix());  // outside a filter job every line is stored
  }
};

// A file that cannot be read counts as a file with no lines. Permissions do not
// stop root (CI runs as root), so the case can only be checked as another user.
TEST_F(Hostile_Fixture, File_Without_Read_Permission_Counts_Without_Lines) {
  Write_File(Path(), Record + "\r\n" + Record + "\r\n");
  std::filesystem::permissions(Path(), std::filesystem::perms::none);
  if (geteuid() == 0 || std::ifstream(Path()).is_open()) {
    std::filesystem::permissions(Path(), std::filesystem::perms::owner_all);
    GTEST_SKIP() << "permissions do not stop reads for this user (root)";
  }
  core.Day_Load(Day);
  std::filesystem::permissions(Path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(core.Stats().Files_Read, 1);
  EXPECT_EQ(core.Stats().Lines_Read, 0);
  EXPECT_EQ(core.List().Count, 0);
  ASSERT_EQ(core.Problems().Unreadable.size(), 1u);
  EXPECT_EQ(core.Problems().Unreadable[0].Why, (Read_Failure{Read_Failure::Kind::System, EACCES}));
}

// A named pipe in the place of a day file is an entry that exists but is no file:
// it counts as a file with no lines, and reading must not wait for a writer that
// never comes (the window would freeze inside the tick). Should the loader wait, the
// test opens the pipe for writing itself after a few seconds, so that it ends.
TEST_F(Hostile_Fixture, Named_Pipe_Counts_Without_Lines_And_Does_Not_Block) {
  ASSERT_EQ(mkfifo(Path().c_str(), 0600), 0);
  std::atomic<bool> done{false};
  std::thread loader([&] {
    core.Day_Load(Day);
    done = true;
  });
  for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const bool blocked = !done;
  if (blocked) {
    // Succeeds only while the loader waits in its open; closing it gives the loader
    // an empty pipe.
    const int fd = open(Path().c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  }
  loader.join();
  EXPECT_FALSE(blocked) << "Day_Load waited for a writer on a named pipe";
  EXPECT_EQ(core.Stats().Files_Read, 1);
  EXPECT_EQ(core.Stats().Lines_Read, 0);
  EXPECT_EQ(core.List().Count, 0);
  ASSERT_EQ(core.Problems().Unreadable.size(), 1u);
  EXPECT_EQ(core.Problems().Unreadable[0].Why.What, Read_Failure::Kind::Not_A_File);
}

// A 100 MB line, written in pieces: its first 127 bytes are stored, its type and
// duration (within the first 256 bytes) are counted, the line after it is read, and
// the process's memory does not grow with the line.
TEST_F(Hostile_Fixture, Line_Of_100_MB_Keeps_Memory_Flat) {
  {
    std::ofstream out(Path(), std::ios::binary);
    out << Record;
    const std::string piece(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) out << piece;
    out << "\r\n" << Record << "\r\n";
    ASSERT_TRUE(out.good());
  }
  const bool peak_reset = Reset_Peak_Rss();
  const long before = Peak_Rss_Kib();
  core.Day_Load(Day);
  const long after = Peak_Rss_Kib();

  EXPECT_EQ(core.Stats().Files_Read, 1);
  EXPECT_EQ(core.Stats().Lines_Read, 2);
  EXPECT_EQ(Fake_View::List_Texts(core.List()), (std::vector<std::string>{Record + "xxxxx", Record}));
  EXPECT_EQ(core.Stats().Inner_Count, 2);
  EXPECT_EQ(core.Stats().Inner_Time, 2 * 65);
  EXPECT_TRUE(view.Messages.empty());

  if (before < 0 || after < 0 || !peak_reset) GTEST_SKIP() << "no /proc/self/status peak to measure here";
  // The loader's own buffers are a few MB; a line held in memory would be 100 MB.
  EXPECT_LT(after - before, 20 * 1024) << "peak resident memory grew by " << (after - before) << " KiB";
}

// Bytes 0x80..0xFF, 0x98 among them, reach the table as single cells and decode
// to one character each.
TEST_F(Hostile_Fixture, Windows_1251_Holes_Decode_In_The_Table) {
  std::string high;
  for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
  Write_File(Path(), high.substr(0, 60) + "\r\n" + high.substr(60) + "\r\n\x98\r\n");
  core.Day_Load(Day);
  ASSERT_EQ(core.List().Count, 3);

  Call_Table_Model model;
  model.Table_Setup();
  model.Table_Fill(core.List());
  EXPECT_EQ(model.Cell_Bytes(1, 1), high.substr(0, 60));
  EXPECT_EQ(model.Cell_Bytes(1, 2), high.substr(60));
  EXPECT_EQ(model.Cell_Text(1, 1).size(), 60);
  EXPECT_EQ(model.Cell_Text(1, 2).size(), 68);
  const QString hole = model.Cell_Text(1, 3);
  ASSERT_EQ(hole.size(), 1);
  EXPECT_NE(hole, QString()) << "0x98 decodes to some character, whatever the codec makes of it";
  const QVariant shown = model.data(model.index(2, 1));
  EXPECT_EQ(shown.toString(), hole);
}

// A day file that grows while it is read: every record stored is a whole line of
// the file, in order (only the last may be cut where the writer was at that moment),
// and the counters agree with the store.
TEST_F(Hostile_Fixture, Day_File_Growing_While_Read) {
  auto line = [](int i) {
    std::string s = Record;
    std::string n = std::to_string(i);
    s.replace(s.size() - n.size(), n.size(), n);
    return s;
  };
  constexpr int Initial = 100000, Appended = 100000, Per_Write = 50;
  {
    std::ofstream out(Path(), std::ios::binary);
    for (int i = 0; i < Initial; ++i) out << line(i) << "\r\n";
  }
  std::atomic<bool> started{false};
  std::thread writer([&] {
    std::FILE* f = std::fopen(Path().c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::setvbuf(f, nullptr, _IONBF, 0);
    started = true;
    for (int i = Initial; i < Initial + Appended; i += Per_Write) {
      std::string chunk;
      for (int k = i; k < i + Per_Write; ++k) chunk += line(k) + "\r\n";
      std::fwrite(chunk.data(), 1, chunk.size(), f);
    }
    std::fclose(f);
  });
  while (!started) std::this_thread::yield();
  core.Day_Load(Day);
  writer.join();

  EXPECT_EQ(core.Stats().Files_Read, 1);
  EXPECT_EQ(core.Stats().Lines_Read, core.List().Count);
  EXPECT_GE(core.List().Count, Initial);
  EXPECT_LE(core.List().Count, Initial + Appended);
  std::vector<std::string_view> records;
  core.List().Walk([&](const Record_Slot* slot) { records.push_back(slot->Text()); });
  bool last_whole = true;
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string expected = line(static_cast<int>(i)).substr(0, 127);
    const std::string_view got = records[i];
    if (i + 1 < records.size())
      ASSERT_EQ(got, expected) << "record " << i;
    else {
      ASSERT_EQ(got, expected.substr(0, got.size())) << "last record " << i;
      last_whole = got == expected;
    }
  }
  // A cut last record may lack its type or part of its duration; whole records
  // are all internal calls of 65 seconds.
  if (last_whole) {
    EXPECT_EQ(core.Stats().Inner_Count, core.List().Count);
    EXPECT_EQ(core.Stats().Inner_Time, 65 * static_cast<int64_t>(core.List().Count));
    EXPECT_TRUE(view.Messages.empty());
  }
}

}  // namespace
}  // namespace hostile_day_files_test
