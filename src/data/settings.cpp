#include "data/settings.h"

#include <sys/stat.h>

#include <cerrno>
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

std::string Tariff_Dir_Of(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (!Equal_Ignoring_Case(std::string_view(line).substr(0, eq), "tariffdir")) continue;
    std::string value = line.substr(eq + 1);
    return value.empty() ? Default_Tariff_Dir : value;
  }
  return Default_Tariff_Dir;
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
