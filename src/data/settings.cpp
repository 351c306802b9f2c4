#include "data/settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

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

// The index of the line that holds tariffdir, or lines.size() when there is none.
size_t Tariff_Dir_Line(const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t eq = lines[i].find('=');
    if (eq != std::string::npos && Equal_Ignoring_Case(std::string_view(lines[i]).substr(0, eq), "tariffdir")) return i;
  }
  return lines.size();
}

std::string Tariff_Dir_Of(const std::vector<std::string>& lines) {
  const size_t at = Tariff_Dir_Line(lines);
  if (at == lines.size()) return Default_Tariff_Dir;
  std::string value = lines[at].substr(lines[at].find('=') + 1);
  return value.empty() ? Default_Tariff_Dir : value;
}

}  // namespace

Config_Read Read_Config_File(const std::string& path) {
  Config_Read result;
  std::vector<std::string> lines;
  errno = 0;
  if (std::optional<Read_Failure> problem = Read_Lines(path, lines)) {
    if (problem->What == Read_Failure::Kind::System && problem->Error == ENOENT) {
      // First start: write the default. A failure here only means the default is used.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      if (out) out << "tariffdir=" << Default_Tariff_Dir << "\r\n";
    } else {
      result.Problem = problem;
    }
  }
  result.Tariff_Dir = Tariff_Dir_Of(lines);
  return result;
}

int Write_Config_Tariff_Dir(const std::string& given_path, const std::string& dir) {
  // A settings file that is a link to a shared one is changed there, the link kept.
  std::error_code ignored;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(given_path, ignored);
  const std::string path = resolved.empty() ? given_path : resolved.string();
  std::vector<std::string> lines;
  errno = 0;
  if (std::optional<Read_Failure> problem = Read_Lines(path, lines)) {
    const bool missing = problem->What == Read_Failure::Kind::System && problem->Error == ENOENT;
    if (!missing) return problem->What == Read_Failure::Kind::System ? problem->Error : EINVAL;
  }
  const size_t at = Tariff_Dir_Line(lines);
  if (at == lines.size()) {
    lines.insert(lines.begin(), "tariffdir=" + dir);
  } else {
    // The key keeps the spelling it has in the file.
    lines[at] = lines[at].substr(0, lines[at].find('=') + 1) + dir;
  }
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return errno != 0 ? errno : EACCES;
    for (const std::string& line : lines) out << line << "\r\n";
    out.flush();
    if (!out) {
      const int error = errno != 0 ? errno : EIO;
      std::remove(temporary.c_str());
      return error;
    }
  }
  // The new file gets the old one's permissions (a file shared by a group stays so).
  const std::filesystem::file_status old_status = std::filesystem::status(path, ignored);
  if (std::filesystem::exists(old_status)) std::filesystem::permissions(temporary, old_status.permissions(), ignored);
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    std::remove(temporary.c_str());
    return error;
  }
  return 0;
}
