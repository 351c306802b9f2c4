#include "ui/xlsx/xlsx_book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "data/cp1251.h"

namespace {

// The number formats of the styles, in Xlsx_Style order (none: no number format).
constexpr std::array<const char*, Xlsx_Style_Count> Number_Formats{
    nullptr,     nullptr,   "@", "0", "0.000", "dd.mm.yyyy", "hh:mm:ss", "hh:mm", "dd.mm.yyyy hh:mm:ss",
    "[h]:mm:ss", "#,##0.00"};

std::string System_Reason(int error) { return std::strerror(error); }

// The directory for temporary files: TMPDIR, or the system's.
std::string Temp_Directory() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

// Writes all of the bytes; false with errno set when the file refuses them.
bool Write_All(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies the file at `from` into the open file `to`; false with errno set.
bool Copy_Into(const std::string& from, int to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  std::vector<char> buffer(1 << 20);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!Write_All(to, buffer.data(), static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  const int saved = errno;
  ::close(in);
  errno = saved;
  return ok;
}

// A spreadsheet reads "_xHHHH_" in a text as an escaped character (that is how the
// control characters are written); a text that holds such a sequence itself has its
// underscore escaped ("_x005F_"), so that it reads back as it stands.
void Escape_Underscores(std::string& text) {
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); };
  for (size_t at = text.find("_x"); at != std::string::npos; at = text.find("_x", at + 1)) {
    if (at + 7 > text.size() || text[at + 6] != '_') continue;
    if (!hex(text[at + 2]) || !hex(text[at + 3]) || !hex(text[at + 4]) || !hex(text[at + 5])) continue;
    text.replace(at, 1, "_x005F_");
    at += 6;
  }
}

// A text as a cell holds it: underscores escaped where needed, and a zero byte, which
// libxlsxwriter would take for the end of the text, written as the escape "_x0000_"
// that the other control characters get, so that the cell keeps every character the
// text and CSV outputs keep.
void Cell_Text(std::string& text) {
  if (text.find("_x") != std::string::npos) Escape_Underscores(text);
  for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at + 7))
    text.replace(at, 1, "_x0000_");
}

}  // namespace

struct Xlsx_Book::Workbook {
  lxw_workbook* Book = nullptr;
  lxw_worksheet* Sheet = nullptr;
  std::array<lxw_format*, Xlsx_Style_Count> Formats{};
  std::string Sheets_Dir;  // where libxlsxwriter keeps the sheets' rows until closing
  lxw_workbook_options Options{};
  std::string Path;  // the file that the workbook becomes
  std::string Temp;  // the temporary file it is packed into
  int Temp_Fd = -1;
  int Device_Fd = -1;  // a named pipe or device, written in one piece at the end
  mode_t Mode = 0644;
  int Error = LXW_NO_ERROR;  // the first failure of a cell or sheet operation
  int Error_Errno = 0;

  ~Workbook() {
    if (Book) lxw_workbook_free(Book);
    if (Temp_Fd >= 0) ::close(Temp_Fd);
    if (!Temp.empty()) ::unlink(Temp.c_str());
    if (Device_Fd >= 0) ::close(Device_Fd);
  }

  lxw_format* Format(Xlsx_Style style) const { return Formats[static_cast<size_t>(style)]; }

  // The target's kind: Path, Mode and Device_Fd; the temporary file's template.
  std::optional<std::string> Look_At(const std::string& path, std::string& temp_template) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return System_Reason(errno);
      Path = path;
      const mode_t mask = ::umask(0);
      ::umask(mask);
      Mode = 0666 & ~mask;
      temp_template = Path + ".XXXXXX";
      return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) return System_Reason(EISDIR);
    if (!S_ISREG(st.st_mode)) {
      Device_Fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (Device_Fd < 0) return System_Reason(errno);
      temp_template = Temp_Directory() + "/tariff-XXXXXX";
      return std::nullopt;
    }
    // An existing file keeps its permissions; through a link, the file it names is
    // replaced.
    if (::access(path.c_str(), W_OK) != 0) return System_Reason(errno);
    char resolved[PATH_MAX];
    Path = ::realpath(path.c_str(), resolved) ? resolved : path;
    Mode = st.st_mode & 07777;
    temp_template = Path + ".XXXXXX";
    return std::nullopt;
  }

  // Moves the packed file into place.
  std::optional<std::string> Put_In_Place() {
    if (::fchmod(Temp_Fd, Mode) != 0 || ::fsync(Temp_Fd) != 0) return System_Reason(errno);
    const int fd = Temp_Fd;
    Temp_Fd = -1;
    if (::close(fd) != 0) return System_Reason(errno);
    if (Device_Fd >= 0) {
      if (!Copy_Into(Temp, Device_Fd)) return System_Reason(errno);
      const int device = Device_Fd;
      Device_Fd = -1;
      if (::close(device) != 0) return System_Reason(errno);
      return std::nullopt;  // the temporary file goes with this
    }
    if (::rename(Temp.c_str(), Path.c_str()) != 0) return System_Reason(errno);
    Temp.clear();
    return std::nullopt;
  }
};

Xlsx_Book::Xlsx_Book() = default;
Xlsx_Book::~Xlsx_Book() = default;

std::optional<std::string> Xlsx_Book::Open(const std::string& path) {
  Book.reset();
  auto book = std::make_unique<Workbook>();
  std::string temp_template;
  if (auto failed = book->Look_At(path, temp_template)) return failed;
  std::vector<char> name(temp_template.begin(), temp_template.end());
  name.push_back('\0');
  book->Temp_Fd = ::mkstemp(name.data());
  if (book->Temp_Fd < 0) return System_Reason(errno);
  book->Temp = name.data();

  // The sheets' rows wait in TMPDIR when it is set (libxlsxwriter itself only knows
  // the system's directory).
  if (const char* dir = std::getenv("TMPDIR"); dir && *dir) book->Sheets_Dir = dir;
  book->Options.constant_memory = LXW_TRUE;
  book->Options.tmpdir = book->Sheets_Dir.empty() ? nullptr : book->Sheets_Dir.data();
  book->Book = workbook_new_opt(book->Temp.c_str(), &book->Options);
  if (!book->Book) throw std::bad_alloc();
  for (size_t s = 0; s < Xlsx_Style_Count; ++s) {
    lxw_format* format = workbook_add_format(book->Book);
    if (!format) throw std::bad_alloc();
    if (Number_Formats[s]) format_set_num_format(format, Number_Formats[s]);
    book->Formats[s] = format;
  }
  lxw_format* title = book->Format(Xlsx_Style::Title);
  format_set_bold(title);
  format_set_text_wrap(title);
  format_set_align(title, LXW_ALIGN_VERTICAL_TOP);
  Book = std::move(book);
  return std::nullopt;
}

void Xlsx_Book::Note(int error, int system_error) {
  if (error == LXW_NO_ERROR || !Book) return;
  if (error == LXW_ERROR_MEMORY_MALLOC_FAILED) {
    Book.reset();
    throw std::bad_alloc();
  }
  if (Book->Error == LXW_NO_ERROR) {
    Book->Error = error;
    Book->Error_Errno = system_error;
  }
}

void Xlsx_Book::Add_Sheet(std::string_view name) {
  if (!Book || !Book->Book) return;
  errno = 0;
  Book->Sheet = workbook_add_worksheet(Book->Book, std::string(name).c_str());
  // A sheet's rows need their temporary file: a failure to make one is the system's.
  if (!Book->Sheet) {
    const int system_error = errno;
    Note(system_error == 0 || system_error == ENOMEM ? LXW_ERROR_MEMORY_MALLOC_FAILED : LXW_ERROR_CREATING_TMPFILE,
         system_error);
  }
}

void Xlsx_Book::Columns(int first, int last, double width, Xlsx_Style style) {
  if (!Book || !Book->Sheet) return;
  Note(worksheet_set_column(Book->Sheet, static_cast<lxw_col_t>(first), static_cast<lxw_col_t>(last), width,
                            Book->Format(style)));
}

void Xlsx_Book::Row_Height(int row, double points) {
  if (!Book || !Book->Sheet) return;
  Note(worksheet_set_row(Book->Sheet, static_cast<lxw_row_t>(row), points, nullptr));
}

void Xlsx_Book::Freeze_Title_Row() {
  if (!Book || !Book->Sheet) return;
  worksheet_freeze_panes(Book->Sheet, 1, 0);
}

void Xlsx_Book::Filter(int last_row, int last_column) {
  if (!Book || !Book->Sheet) return;
  Note(worksheet_autofilter(Book->Sheet, 0, 0, static_cast<lxw_row_t>(last_row), static_cast<lxw_col_t>(last_column)));
}

void Xlsx_Book::Text_1251(int row, int column, std::string_view text, Xlsx_Style style) {
  if (!Book || !Book->Sheet || text.empty()) return;
  Utf8.clear();
  Cp1251_Append_Utf8(Utf8, text);
  Cell_Text(Utf8);
  Note(worksheet_write_string(Book->Sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), Utf8.c_str(),
                              Book->Format(style)));
}

void Xlsx_Book::Text(int row, int column, std::string_view utf8, Xlsx_Style style) {
  if (!Book || !Book->Sheet || utf8.empty()) return;
  Utf8.assign(utf8);
  Cell_Text(Utf8);
  Note(worksheet_write_string(Book->Sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), Utf8.c_str(),
                              Book->Format(style)));
}

void Xlsx_Book::Number(int row, int column, double value, Xlsx_Style style) {
  if (!Book || !Book->Sheet) return;
  Note(worksheet_write_number(Book->Sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value,
                              Book->Format(style)));
}

std::optional<std::string> Xlsx_Book::Close() {
  if (!Book) return System_Reason(EBADF);
  const std::unique_ptr<Workbook> book = std::move(Book);
  if (book->Error != LXW_NO_ERROR) {
    return book->Error_Errno != 0 ? System_Reason(book->Error_Errno)
                                  : std::string(lxw_strerror(static_cast<lxw_error>(book->Error)));
  }
  errno = 0;
  const lxw_error error = workbook_close(book->Book);  // frees the workbook in any case
  const int saved = errno;
  book->Book = nullptr;
  if (error == LXW_ERROR_MEMORY_MALLOC_FAILED) throw std::bad_alloc();
  if (error != LXW_NO_ERROR) return saved != 0 ? System_Reason(saved) : std::string(lxw_strerror(error));
  return book->Put_In_Place();
}

void Xlsx_Book::Cancel() { Book.reset(); }
