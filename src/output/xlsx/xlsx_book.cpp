#include "output/xlsx/xlsx_book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <vector>

#include "data/cp1251.h"
#include "output/xlsx/xlsx_check.h"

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

// Writes all of the bytes; false with errno set when the file refuses them. wrote:
// set once some of them have gone.
bool Write_All(int fd, const char* data, size_t size, bool& wrote) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    wrote = true;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies the file at `from` into the open file `to`; false with errno set. wrote: set
// once some bytes have gone.
bool Copy_Into(const std::string& from, int to, bool& wrote) {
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
    if (!Write_All(to, buffer.data(), static_cast<size_t>(n), wrote)) {
      ok = false;
      break;
    }
  }
  const int saved = errno;
  ::close(in);
  errno = saved;
  return ok;
}

// Copies the file at `from` into the stream and flushes it; the reason when either
// fails. wrote: set once some bytes may have gone (a stream does not say how many).
std::optional<std::string> Copy_Into(const std::string& from, std::ostream& to, bool& wrote) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return System_Reason(errno);
  std::vector<char> buffer(1 << 20);
  int error = 0;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    errno = 0;
    wrote = true;
    if (!to.write(buffer.data(), n)) {
      error = errno != 0 ? errno : EIO;
      break;
    }
  }
  ::close(in);
  if (error == 0) {
    errno = 0;
    if (!to.flush()) error = errno != 0 ? errno : EIO;
  }
  if (error != 0) return System_Reason(error);
  return std::nullopt;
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
//
// A cell holds at most Xlsx_Cell_Max characters (a spreadsheet's limit, which
// libxlsxwriter enforces by refusing the whole cell); a longer text is cut there with
// "…" as its last character, as the text report cuts a long name. The text and CSV
// outputs keep the whole text.
void Cell_Text(std::string& text) {
  if (text.find("_x") != std::string::npos) Escape_Underscores(text);
  for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at + 7))
    text.replace(at, 1, "_x0000_");
  if (text.size() <= Xlsx_Cell_Max) return;  // bytes: never fewer than its characters
  size_t characters = 0, last_kept = 0;      // where the character that "…" replaces starts
  for (size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;  // inside a character
    ++characters;
    if (characters == Xlsx_Cell_Max) last_kept = at;
    if (characters > Xlsx_Cell_Max) {
      text.resize(last_kept);
      text += "\u2026";
      return;
    }
  }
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
  int Device_Fd = -1;              // a named pipe or device, written in one piece at the end
  std::ostream* Stream = nullptr;  // or a stream, likewise
  bool Handed_On = false;          // some bytes went to the pipe, device or stream
  mode_t Mode = 0644;
  int Error = LXW_NO_ERROR;  // the first failure of a cell or sheet operation
  int Error_Errno = 0;
  // What was written to each sheet, to find it all in the finished file: the cells,
  // and the row whose columns have been written last (a cell written again is one).
  std::vector<lxw_worksheet*> Sheets;
  std::vector<int64_t> Cells;
  int Row_At = -1;
  std::vector<bool> Row_Columns;

  ~Workbook() {
    if (Book) lxw_workbook_free(Book);
    if (Temp_Fd >= 0) ::close(Temp_Fd);
    if (!Temp.empty()) ::unlink(Temp.c_str());
    if (Device_Fd >= 0) ::close(Device_Fd);
  }

  lxw_format* Format(Xlsx_Style style) const { return Formats[static_cast<size_t>(style)]; }

  // A cell written to the current sheet; true when it starts a new row (the rows
  // before it have then gone to the sheet's temporary file).
  bool Written(int row, int column) {
    const bool new_row = row > Row_At;
    if (row != Row_At) {
      if (row < Row_At) return false;  // a row gone out already takes nothing
      Row_At = row;
      Row_Columns.assign(Row_Columns.size(), false);
    }
    const size_t c = static_cast<size_t>(column);
    if (c >= Row_Columns.size()) Row_Columns.resize(c + 1, false);
    if (!Row_Columns[c]) ++Cells.back();
    Row_Columns[c] = true;
    return new_row;
  }

  // The rows still waiting in the sheets' temporary files go out. Packing copies each
  // sheet's rows into one more temporary file beside them, whose writes nobody checks:
  // where the directory has not the room for the largest, the system's reason is said
  // now (and whatever else goes short shows when the finished file is read back).
  std::optional<std::string> Spools_Done() const {
    int64_t largest = 0;
    for (lxw_worksheet* sheet : Sheets) {
      if (!sheet->optimize_tmpfile) continue;
      errno = 0;
      if (std::fflush(sheet->optimize_tmpfile) != 0) return System_Reason(errno ? errno : EIO);
      if (const int system_error = Spool_Error(sheet)) return System_Reason(system_error);
      largest = std::max<int64_t>(largest, ::ftello(sheet->optimize_tmpfile));
    }
    struct statvfs room {};
    if (::statvfs(Sheets_Dir.empty() ? "/tmp" : Sheets_Dir.c_str(), &room) == 0) {
      const uint64_t blocks = ::geteuid() == 0 ? room.f_bfree : room.f_bavail;
      if (blocks * room.f_frsize < static_cast<uint64_t>(largest)) return System_Reason(ENOSPC);
    }
    return std::nullopt;
  }

  // The system's error of the sheet's temporary file of rows, once a write to it has
  // failed (libxlsxwriter does not look); 0 while it has not.
  static int Spool_Error(lxw_worksheet* sheet) {
    if (!sheet->optimize_tmpfile || !std::ferror(sheet->optimize_tmpfile)) return 0;
    return errno != 0 ? errno : EIO;
  }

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
    if (Stream) return Copy_Into(Temp, *Stream, Handed_On);  // the temporary file goes with this
    if (Device_Fd >= 0) {
      if (!Copy_Into(Temp, Device_Fd, Handed_On)) return System_Reason(errno);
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
  return Start(std::move(book), temp_template);
}

std::optional<std::string> Xlsx_Book::Open_Stream(std::ostream& out) {
  Book.reset();
  auto book = std::make_unique<Workbook>();
  book->Stream = &out;
  return Start(std::move(book), Temp_Directory() + "/tariff-XXXXXX");
}

std::optional<std::string> Xlsx_Book::Start(std::unique_ptr<Workbook> book, const std::string& temp_template) {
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

void Xlsx_Book::Cell_Written(int error, int row, int column) {
  if (error != LXW_NO_ERROR) {
    Note(error);
    return;
  }
  if (!Book->Written(row, column) || Book->Error != LXW_NO_ERROR) return;
  if (const int system_error = Workbook::Spool_Error(Book->Sheet)) Note(LXW_ERROR_CREATING_TMPFILE, system_error);
}

void Xlsx_Book::Add_Sheet(std::string_view name) {
  if (!Book || !Book->Book) return;
  errno = 0;
  Book->Sheet = workbook_add_worksheet(Book->Book, std::string(name).c_str());
  if (Book->Sheet) {
    Book->Sheets.push_back(Book->Sheet);
    Book->Cells.push_back(0);
    Book->Row_At = -1;
  }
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
  errno = 0;
  Cell_Written(worksheet_write_string(Book->Sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                      Utf8.c_str(), Book->Format(style)),
               row, column);
}

void Xlsx_Book::Text(int row, int column, std::string_view utf8, Xlsx_Style style) {
  if (!Book || !Book->Sheet || utf8.empty()) return;
  Utf8.assign(utf8);
  Cell_Text(Utf8);
  errno = 0;
  Cell_Written(worksheet_write_string(Book->Sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                      Utf8.c_str(), Book->Format(style)),
               row, column);
}

void Xlsx_Book::Number(int row, int column, double value, Xlsx_Style style) {
  if (!Book || !Book->Sheet) return;
  errno = 0;
  Cell_Written(worksheet_write_number(Book->Sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value,
                                      Book->Format(style)),
               row, column);
}

std::optional<std::string> Xlsx_Book::Close(const std::atomic<bool>* give_up) {
  Handed_On = false;
  if (!Book) return System_Reason(EBADF);
  const auto given_up = [give_up] { return give_up && give_up->load(std::memory_order_relaxed); };
  if (given_up()) {
    Cancel();
    return System_Reason(ECANCELED);
  }
  const std::unique_ptr<Workbook> book = std::move(Book);
  if (book->Error != LXW_NO_ERROR) {
    return book->Error_Errno != 0 ? System_Reason(book->Error_Errno)
                                  : std::string(lxw_strerror(static_cast<lxw_error>(book->Error)));
  }
  if (std::optional<std::string> failed = book->Spools_Done()) return failed;
  errno = 0;
  const lxw_error error = workbook_close(book->Book);  // frees the workbook in any case
  const int saved = errno;
  book->Book = nullptr;
  if (error == LXW_ERROR_MEMORY_MALLOC_FAILED) throw std::bad_alloc();
  if (error != LXW_NO_ERROR) return saved != 0 ? System_Reason(saved) : std::string(lxw_strerror(error));
  if (given_up()) return System_Reason(ECANCELED);
  // The parts were packed from temporary files whose writes nobody checked: a part cut
  // short shows here, as the failure of a write (libxlsxwriter keeps no error number).
  if (!Xlsx_Is_Whole(book->Temp_Fd, book->Cells)) return System_Reason(EIO);
  if (given_up()) return System_Reason(ECANCELED);  // the packed file goes with the book
  std::optional<std::string> failed = book->Put_In_Place();
  Handed_On = failed && book->Handed_On;
  return failed;
}

void Xlsx_Book::Cancel() { Book.reset(); }
