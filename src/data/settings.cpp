#include "data/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

#include "data/cp1251.h"

namespace {

bool Equal_Ignoring_Case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

namespace {

// The lines of an existing settings file; a read error ends them, keeping those read.
std::optional<Read_Failure> Read_Lines(const std::string& path, std::vector<std::string>& lines) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Read_Failure{Read_Failure::Kind::System, errno};
  if (S_ISDIR(st.st_mode)) return Read_Failure{Read_Failure::Kind::System, EISDIR};
  if (!S_ISREG(st.st_mode)) return Read_Failure{Read_Failure::Kind::Not_A_File, 0};
  std::ifstream in(path, std::ios::binary);
  if (!in) return Read_Failure{Read_Failure::Kind::System, errno != 0 ? errno : EACCES};
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return std::nullopt;
}

// The index of the first line of the key, or lines.size().
size_t Key_Line(const std::vector<std::string>& lines, std::string_view key) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t eq = lines[i].find('=');
    if (eq != std::string::npos && Equal_Ignoring_Case(std::string_view(lines[i]).substr(0, eq), key)) return i;
  }
  return lines.size();
}

// The value of the key's first line, or nothing.
std::optional<std::string> Value_Of(const std::vector<std::string>& lines, std::string_view key) {
  const size_t i = Key_Line(lines, key);
  if (i == lines.size()) return std::nullopt;
  return lines[i].substr(lines[i].find('=') + 1);
}

std::string Tariff_Dir_Of(const std::vector<std::string>& lines) {
  const std::optional<std::string> value = Value_Of(lines, "tariffdir");
  std::string name = value ? Name_Of_Setting(*value) : std::string();
  return name.empty() ? Default_Tariff_Dir : name;
}

// A byte a plain Windows-1251 value does not hold: a control byte, or 0x98, which
// stands for no character.
bool Not_Plain(unsigned char byte) { return byte < 0x20 || byte == 0x7F || byte == 0x98; }

int Hex_Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of a quoted value, or nothing when the value is not one.
std::optional<std::string> Unquoted(std::string_view value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
  value = value.substr(1, value.size() - 2);
  std::string bytes;
  for (size_t i = 0; i < value.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c > 0x7E || c == '"') return std::nullopt;
    if (c != '%') {
      bytes += static_cast<char>(c);
      continue;
    }
    const int high = i + 2 < value.size() ? Hex_Digit(value[i + 1]) : -1;
    const int low = high >= 0 ? Hex_Digit(value[i + 2]) : -1;
    if (low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return bytes;
}

// Opens a new regular file at path for writing, never through a link.
int Create_New(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// Writes all of bytes to fd; false on failure (errno set).
bool Write_All(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(done));
  }
  return true;
}

// Replaces the file at path by bytes: a new file beside it, renamed over it. Returns 0 or errno.
int Replace_File(const std::string& path, std::string_view bytes, const struct stat* old) {
  // A name of this process that nothing holds yet (one left by a process that ended
  // is passed over, never written through).
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = path + ".new-" + std::to_string(::getpid()) + (attempt > 0 ? "-" + std::to_string(attempt) : "");
    fd = Create_New(temp);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return errno;
  bool ok = Write_All(fd, bytes);
  if (ok && old) ok = ::fchmod(fd, old->st_mode & 07777) == 0;
  ok = ok && ::fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temp.c_str());
  return error;
}

}  // namespace

std::string Setting_Of_Name(std::string_view name) {
  std::string text = Utf8_To_1251(name);
  bool plain = !name.empty() && name.front() != '"' && Cp1251_To_Utf8(text) == name;
  for (const char c : text) plain = plain && !Not_Plain(static_cast<unsigned char>(c));
  if (plain) return text;
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (const char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte <= 0x7E && byte != '%' && byte != '"') {
      quoted += c;
    } else {
      quoted += '%';
      quoted += Hex[byte >> 4];
      quoted += Hex[byte & 15];
    }
  }
  return quoted + '"';
}

std::string Name_Of_Setting(std::string_view value) {
  if (std::optional<std::string> bytes = Unquoted(value)) return *bytes;
  return Cp1251_To_Utf8(value);
}

Config_Read Read_Config_File(const std::string& path, Missing_Settings missing) {
  Config_Read result;
  std::vector<std::string> lines;
  errno = 0;
  if (std::optional<Read_Failure> problem = Read_Lines(path, lines)) {
    if (problem->What == Read_Failure::Kind::System && problem->Error == ENOENT) {
      result.Missing = true;
      // First start of the window: write the default, as a new regular file (a link
      // that leads nowhere is left alone). A failure here only means the default is used.
      const int fd = missing == Missing_Settings::Create ? Create_New(path) : -1;
      if (fd >= 0) {
        (void)Write_All(fd, "tariffdir=" + Default_Tariff_Dir + "\r\n");
        ::close(fd);
      }
    } else {
      result.Problem = problem;
    }
  }
  result.Tariff_Dir = Tariff_Dir_Of(lines);
  return result;
}

std::optional<std::string> Read_Setting(const std::string& path, std::string_view key) {
  std::vector<std::string> lines;
  if (Read_Lines(path, lines)) return std::nullopt;
  return Value_Of(lines, key);
}

int Write_Setting(const std::string& path, std::string_view key, std::string_view value) {
  for (const std::string_view text : {key, value})
    if (text.find_first_of("\r\n") != std::string_view::npos) return EINVAL;
  // A link is followed: the file it leads to is replaced, the link stays.
  std::string target = path;
  if (char resolved[PATH_MAX]; ::realpath(path.c_str(), resolved)) target = resolved;
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  // The folder may let a new file replace it; the file's own permission decides.
  if (exists && S_ISREG(st.st_mode) && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  std::vector<std::string> lines;
  errno = 0;
  if (exists) {
    if (const std::optional<Read_Failure> problem = Read_Lines(target, lines))
      return problem->What == Read_Failure::Kind::System ? problem->Error : EINVAL;
  }
  const size_t at = Key_Line(lines, key);
  if (at == lines.size())
    lines.push_back(std::string(key) + "=" + std::string(value));
  else  // the key keeps the spelling it has in the file
    lines[at] = lines[at].substr(0, lines[at].find('=') + 1) + std::string(value);
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return Replace_File(target, bytes, exists ? &st : nullptr);
}
