#include "data/file_access.h"

#include <filesystem>
#include <system_error>

bool Entry_Exists(const std::string& path) {
  std::error_code ec;
  std::filesystem::file_status st = std::filesystem::symlink_status(path, ec);
  return st.type() != std::filesystem::file_type::not_found &&
         st.type() != std::filesystem::file_type::none;
}

Byte_Reader::~Byte_Reader() { Close(); }

bool Byte_Reader::Open(const std::string& path) {
  Close();
  File = std::fopen(path.c_str(), "rb");
  if (File) std::setvbuf(File, nullptr, _IONBF, 0);  // we read in large blocks ourselves
  return File != nullptr;
}

size_t Byte_Reader::Read(char* buffer, size_t size) {
  if (!File) return 0;
  size_t n = std::fread(buffer, 1, size, File);
  return n;
}

void Byte_Reader::Close() {
  if (File) std::fclose(File);
  File = nullptr;
}
