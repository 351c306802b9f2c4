#include "output/xlsx/xlsx_book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <vector>

#include "data/cp1251.h"
#include "output/xlsx/xlsx_check.h"
#include "output/xlsx/xlsx_sheet.h"
#include "output/xlsx/xlsx_zip.h"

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
// XML cannot hold, written as the escape "_x0000_" that the other control characters
// get (Sheet_Xml), so that the cell keeps every character the text and CSV outputs
// keep.
//
// A cell holds at most Xlsx_Cell_Max characters (a spreadsheet's limit, past which it
// refuses the whole cell); a longer text is cut there with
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
  // libxlsxwriter makes the parts other than the sheets' (the workbook with its sheet
  // names, the styles, the relations and properties) as a small package of its own in
  // TMPDIR; its sheets hold only their autofilters, for the workbook's names of them.
  lxw_workbook* Book = nullptr;
  lxw_worksheet* Sheet = nullptr;
  std::array<lxw_format*, Xlsx_Style_Count> Formats{};
  std::array<int, Xlsx_Style_Count> Xf{};  // the formats' indices in the styles part
  lxw_workbook_options Options{};
  std::string Temp_Dir;
  std::string Package;  // libxlsxwriter's package
  int Package_Fd = -1;
  std::string Path;  // the file that the workbook becomes
  std::string Temp;  // the temporary file it is written into
  int Temp_Fd = -1;
  int Device_Fd = -1;              // a named pipe or device, written in one piece at the end
  std::ostream* Stream = nullptr;  // or a stream, likewise
  bool Handed_On = false;          // some bytes went to the pipe, device or stream
  mode_t Mode = 0644;
  int Error = LXW_NO_ERROR;  // the first failure of a cell or sheet operation
  int Error_Errno = 0;
  // The sheets, written into the temporary file as their rows come, and how many have
  // been begun (the finished file must hold them all).
  std::unique_ptr<Zip_Writer> Zip;
  std::unique_ptr<Sheet_Xml> Xml;
  bool In_Sheet = false;
  size_t Sheets = 0;

  ~Workbook() {
    Xml.reset();
    Zip.reset();
    if (Book) lxw_workbook_free(Book);
    if (Package_Fd >= 0) ::close(Package_Fd);
    if (!Package.empty()) ::unlink(Package.c_str());
    if (Temp_Fd >= 0) ::close(Temp_Fd);
    if (!Temp.empty()) ::unlink(Temp.c_str());
    if (Device_Fd >= 0) ::close(Device_Fd);
  }

  lxw_format* Format(Xlsx_Style style) const { return Formats[static_cast<size_t>(style)]; }
  int Xf_Of(Xlsx_Style style) const { return Xf[static_cast<size_t>(style)]; }

  // The current sheet's part ends.
  void End_Sheet() {
    if (!In_Sheet) return;
    In_Sheet = false;
    Xml->End();
  }

  // libxlsxwriter's package written, its parts other than the sheets copied after
  // ours and the zip file's directory written in the package's order of the parts.
  std::optional<std::string> Pack() {
    errno = 0;
    const lxw_error error = workbook_close(Book);  // frees the workbook in any case
    const int saved = errno;
    Book = nullptr;
    if (error == LXW_ERROR_MEMORY_MALLOC_FAILED) throw std::bad_alloc();
    if (error != LXW_NO_ERROR) return saved != 0 ? System_Reason(saved) : std::string(lxw_strerror(error));
    const std::optional<std::vector<Zip_Entry>> entries = Zip_Directory(Package_Fd);
    if (!entries) return System_Reason(EIO);  // a package cut short by a full TMPDIR
    std::vector<std::string> order;
    size_t sheets = 0;
    for (const Zip_Entry& entry : *entries) {
      order.push_back(entry.Name);
      if (entry.Name.starts_with("xl/worksheets/sheet")) {
        ++sheets;
        continue;
      }
      Zip->Copy(Package_Fd, entry);
    }
    if (sheets != Sheets) return System_Reason(EIO);
    Zip->Directory(order);
    if (Zip->Error() != 0) return System_Reason(Zip->Error());
    return std::nullopt;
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
  const std::string package_template = Temp_Directory() + "/tariff-XXXXXX";
  name.assign(package_template.begin(), package_template.end());
  name.push_back('\0');
  book->Package_Fd = ::mkstemp(name.data());
  if (book->Package_Fd < 0) return System_Reason(errno);
  book->Package = name.data();

  // libxlsxwriter's own temporary files go to TMPDIR too (it only knows the system's
  // directory).
  book->Temp_Dir = Temp_Directory();
  book->Options.tmpdir = book->Temp_Dir.data();
  book->Book = workbook_new_opt(book->Package.c_str(), &book->Options);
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
  // Each format's place in the styles part, now that it is complete.
  for (size_t s = 0; s < Xlsx_Style_Count; ++s) book->Xf[s] = lxw_format_get_xf_index(book->Formats[s]);
  book->Zip = std::make_unique<Zip_Writer>(book->Temp_Fd);
  book->Xml = std::make_unique<Sheet_Xml>(*book->Zip);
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

void Xlsx_Book::Cell_Written(bool written) {
  if (!written) Note(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
}

void Xlsx_Book::Add_Sheet(std::string_view name) {
  if (!Book || !Book->Book) return;
  Book->End_Sheet();
  Book->Sheet = nullptr;
  const std::string sheet_name(name);
  if (const lxw_error invalid = workbook_validate_sheet_name(Book->Book, sheet_name.c_str())) {
    Note(invalid);
    return;
  }
  Book->Sheet = workbook_add_worksheet(Book->Book, sheet_name.c_str());
  if (!Book->Sheet) Note(LXW_ERROR_MEMORY_MALLOC_FAILED);
  ++Book->Sheets;
  Book->Xml->Start(static_cast<int>(Book->Sheets), Book->Sheets == 1);
  Book->In_Sheet = true;
}

void Xlsx_Book::Columns(int first, int last, double width, Xlsx_Style style) {
  if (!Book || !Book->Sheet) return;
  Book->Xml->Columns(first, last, width, Book->Xf_Of(style));
}

void Xlsx_Book::Row_Height(int row, double points) {
  if (!Book || !Book->Sheet) return;
  Book->Xml->Row_Height(row, points);
}

void Xlsx_Book::Freeze_Title_Row() {
  if (!Book || !Book->Sheet) return;
  Book->Xml->Freeze_Title_Row();
}

void Xlsx_Book::Filter(int last_row, int last_column) {
  if (!Book || !Book->Sheet) return;
  // libxlsxwriter's sheet keeps it for the workbook's name of the filtered range.
  Note(worksheet_autofilter(Book->Sheet, 0, 0, static_cast<lxw_row_t>(last_row), static_cast<lxw_col_t>(last_column)));
  Book->Xml->Filter(last_row, last_column);
}

void Xlsx_Book::Text_1251(int row, int column, std::string_view text, Xlsx_Style style) {
  if (!Book || !Book->Sheet || text.empty()) return;
  Utf8.clear();
  Cp1251_Append_Utf8(Utf8, text);
  Cell_Text(Utf8);
  Cell_Written(Book->Xml->Text(row, column, Utf8, Book->Xf_Of(style)));
}

void Xlsx_Book::Text(int row, int column, std::string_view utf8, Xlsx_Style style) {
  if (!Book || !Book->Sheet || utf8.empty()) return;
  Utf8.assign(utf8);
  Cell_Text(Utf8);
  Cell_Written(Book->Xml->Text(row, column, Utf8, Book->Xf_Of(style)));
}

void Xlsx_Book::Number(int row, int column, double value, Xlsx_Style style) {
  if (!Book || !Book->Sheet) return;
  Cell_Written(Book->Xml->Number(row, column, value, Book->Xf_Of(style)));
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
  book->End_Sheet();
  if (book->Zip->Error() != 0) return System_Reason(book->Zip->Error());
  if (std::optional<std::string> failed = book->Pack()) return failed;
  if (given_up()) return System_Reason(ECANCELED);
  // Every byte read back: a part cut short or faulty shows here, as the failure of a
  // write.
  if (!Xlsx_Is_Whole(book->Temp_Fd, book->Sheets)) return System_Reason(EIO);
  if (given_up()) return System_Reason(ECANCELED);  // the packed file goes with the book
  std::optional<std::string> failed = book->Put_In_Place();
  Handed_On = failed && book->Handed_On;
  return failed;
}

void Xlsx_Book::Cancel() { Book.reset(); }
