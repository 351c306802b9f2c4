#pragma once
// Where the report's bytes go: standard output, or a file that appears only when it is
// complete. A device or a pipe named by --output is written directly, since it cannot
// be replaced; so is an existing file that can be written but beside which no new file
// can be made.
#include <QFileDevice>
#include <QString>

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "app/cli/cli_options.h"

class Report_Output {
 public:
  // Lines go to out until Open names a file; each line is converted from Windows-1251
  // to the encoding and ended by line_end.
  Report_Output(std::ostream& out, Report_Encoding encoding, std::string_view line_end);

  // Opens --output; false with the reason when it cannot be.
  bool Open(const QString& path, QString& error);

  // One line (Windows-1251, without its end), buffered.
  void Line(std::string_view line);
  // Bytes as they are (a byte-order mark), buffered.
  void Bytes(std::string_view bytes);

  // Drops what is not written yet; a file named by --output does not appear.
  void Cancel();

  // Writes what is left and completes the file; false with the reason on failure.
  bool Finish(QString& error);

 private:
  static constexpr size_t Buffer_Size = 1 << 18;

  // Unbuffered, so that every failed write shows at once with its reason.
  bool Open_In_Place(const QString& path, QString& error);
  void Flush();

  std::ostream& Out;
  Report_Encoding Encoding;
  std::string Line_End;
  std::unique_ptr<QFileDevice> File;
  std::string Buffer;  // its first Used bytes are waiting to be written
  size_t Used = 0;
  bool Failed = false;
  QString Write_Error;
  int Stdout_Errno = 0;  // the system's reason when standard output failed, if it gave one
};
