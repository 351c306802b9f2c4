#pragma once
// Where the report's bytes go: standard output, or the file named by --output, taken
// by the bytes of its name (POSIX calls, no conversion).
//
// - A regular file, or a name that does not exist yet, is replaced only when the report
//   is complete: the report is written into a new file beside it, which takes the old
//   file's permissions and is renamed over it at the end. Through a symbolic link the
//   file the link leads to is replaced, and the link stays a link. The new file is
//   named after the old one ("r.txt.tariff-report-Ab12Cd.tmp"); a signal that ends the
//   program (SIGINT, SIGTERM, SIGHUP) removes it. An existing file without write
//   permission for the user is refused, not replaced.
// - Where no new file can be made beside it (a directory without write access) an
//   existing file that can be written is written in place, and only with the whole
//   report: the report waits in an unnamed file of the temporary folder ($TMPDIR, or
//   /tmp), the room it needs is reserved in the file (where the file system can), and
//   only then is the file rewritten, with those signals held back. Too little room in
//   either place leaves the file as it was.
// - Anything else that exists (a terminal or another device, a named pipe) is written
//   directly, without truncation: it cannot be replaced.
// - A file that is the program's own standard output or standard error (/dev/stdout,
//   say, when the shell appends standard output to a log) is written through that
//   stream, which keeps its position and its appending.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "app/cli/cli_options.h"

struct stat;

class Report_Output {
 public:
  // Lines go to out until Open names a file; each line is converted from Windows-1251
  // to the encoding and ended by line_end. err: the program's standard error.
  Report_Output(std::ostream& out, std::ostream& err, Report_Encoding encoding, std::string_view line_end);
  // A new file not completed is removed.
  ~Report_Output();
  Report_Output(const Report_Output&) = delete;
  Report_Output& operator=(const Report_Output&) = delete;

  // Opens --output; false with the system's error number when it cannot be.
  bool Open(const std::string& path, int& error);
  // Where the failure of Open or Finish happened, when not at the output itself: " in
  // the temporary folder "/tmp"", or empty.
  std::string Failure_Place() const;

  // One line (Windows-1251, without its end), buffered.
  void Line(std::string_view line);
  // The bytes that Line writes for a line, into out, which has room for Line_Room(line)
  // bytes; returns their number. It changes nothing: other threads may call it.
  size_t Encode_Line(std::string_view line, char* out) const;
  size_t Line_Room(std::string_view line) const {
    return (Encoding != Report_Encoding::Cp1251 ? 3 * line.size() : line.size()) +
           std::max(Line_End.size(), Line_End_Room);
  }
  // Bytes as they are (a byte-order mark, lines Encode_Line made), buffered; a large
  // block goes out without a copy.
  void Bytes(std::string_view bytes);

  // Drops what is not written yet; a new file does not appear, a file written in place
  // stays as it was.
  void Cancel();

  // Writes what is left and completes the file; false with the system's error number
  // (0 when a stream failed without giving one).
  bool Finish(int& error);

  // Some bytes of the report have gone where they cannot be taken back: a stream, a
  // device or pipe, or a file written in place that the copy had begun to rewrite.
  bool Partly_Written() const { return Handed_On && How != Kind::Replacement; }

 private:
  enum class Kind {
    Stream,       // Stream_Out
    Device,       // Fd, written directly
    Replacement,  // Fd is Temp_Path, renamed over Final_Path at the end
    In_Place,     // Fd is the file itself, rewritten from Spool when the report is complete
  };
  static constexpr size_t Buffer_Size = 1 << 18;

  // A new file beside the one path leads to (through symbolic links), to replace it
  // at the end; old: how the file stands, when there is one.
  bool Open_Replacement(const std::string& path, const struct stat* old, int& error);
  // Opens the file at path itself for writing, as `kind`; false and error set when it cannot be.
  bool Open_Existing(const std::string& path, Kind kind, int& error);
  void Flush();
  // Writes size bytes where the output goes (Flush's work).
  void Write_Out(const char* bytes, size_t size);
  // In_Place: the report from Spool into the file, which keeps its old contents when
  // there is no room for the new.
  void Copy_Spool();
  void Fail(int error);
  void Close_Fd();
  void Remove_Temp();

  std::ostream* Stream_Out;
  std::ostream& Err;
  Report_Encoding Encoding;
  std::string Line_End;
  // A line end of one or two bytes is written as two (then counted as it is).
  static constexpr size_t Line_End_Room = 2;
  char Line_End_Bytes[Line_End_Room] = {};
  Kind How = Kind::Stream;
  int Fd = -1;
  int Spool = -1;  // In_Place: the report so far, in the temporary folder
  std::string Spool_Folder;
  bool Spool_Failed = false;  // the failure was the temporary folder's
  std::string Temp_Path, Final_Path;
  std::string Buffer;  // its first Used bytes are waiting to be written
  size_t Used = 0;
  bool Handed_On = false;  // some bytes have been written
  bool Failed = false;
  int Error = 0;  // the system's reason of the failure, if it gave one
};
