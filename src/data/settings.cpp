#include "data/settings.h"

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

std::string Read_Config(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // First start: write the default. A failure here only means the default is used.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << "tariffdir=" << Default_Tariff_Dir << "\r\n";
  } else {
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }

  for (const std::string& line : lines) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (!Equal_Ignoring_Case(std::string_view(line).substr(0, eq), "tariffdir")) continue;
    std::string value = line.substr(eq + 1);
    return value.empty() ? Default_Tariff_Dir : value;
  }
  return Default_Tariff_Dir;
}
