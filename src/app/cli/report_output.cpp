#include "app/cli/report_output.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include "data/cp1251.h"

Report_Output::Report_Output(std::ostream& out, Report_Encoding encoding, std::string_view line_end)
    : Out(out), Encoding(encoding), Line_End(line_end) {
  Buffer.resize(Buffer_Size);
}

bool Report_Output::Open(const QString& path, QString& error) {
  const QFileInfo info(path);
  if (info.exists() && !info.isFile() && !info.isDir()) return Open_In_Place(path, error);
  auto file = std::make_unique<QSaveFile>(path);
  if (file->open(QIODevice::WriteOnly)) {
    File = std::move(file);
    return true;
  }
  error = file->errorString();
  if (!info.isFile()) return false;
  // The new file beside the old one could not be made. Say why the file itself cannot
  // be written, or, when it can, write it in place.
  QFile probe(path);
  if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
    error = probe.errorString();
    return false;
  }
  probe.close();
  return Open_In_Place(path, error);
}

void Report_Output::Line(std::string_view line) {
  const bool utf8 = Encoding != Report_Encoding::Cp1251;
  const size_t room = (utf8 ? 3 * line.size() : line.size()) + Line_End.size();
  if (Buffer.size() - Used < room) {
    Flush();
    if (Buffer.size() < room) Buffer.resize(room);
  }
  char* w = Buffer.data() + Used;
  if (utf8) {
    w += Cp1251_Write_Utf8(line, w);
  } else {
    std::memcpy(w, line.data(), line.size());
    w += line.size();
  }
  std::memcpy(w, Line_End.data(), Line_End.size());
  Used = static_cast<size_t>(w - Buffer.data()) + Line_End.size();
}

void Report_Output::Bytes(std::string_view bytes) {
  if (Buffer.size() - Used < bytes.size()) {
    Flush();
    if (Buffer.size() < bytes.size()) Buffer.resize(bytes.size());
  }
  std::memcpy(Buffer.data() + Used, bytes.data(), bytes.size());
  Used += bytes.size();
}

void Report_Output::Cancel() {
  Used = 0;
  Failed = true;
  if (auto* save = dynamic_cast<QSaveFile*>(File.get())) save->cancelWriting();
}

bool Report_Output::Finish(QString& error) {
  Flush();
  if (File) {
    auto* save = dynamic_cast<QSaveFile*>(File.get());
    if (Failed) {
      error = Write_Error;
      if (save) save->cancelWriting();
      return false;
    }
    if (save) {
      if (!save->commit()) {
        error = save->errorString();
        return false;
      }
      return true;
    }
    File->close();
    if (File->error() != QFileDevice::NoError) {
      error = File->errorString();
      return false;
    }
    return true;
  }
  if (!Failed) {
    errno = 0;
    Out.flush();
    Failed = !Out;
    if (Failed) Stdout_Errno = errno;
  }
  if (Failed) {
    error = QStringLiteral("cannot write to standard output");
    if (Stdout_Errno != 0) error += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(Stdout_Errno));
    return false;
  }
  return true;
}

bool Report_Output::Open_In_Place(const QString& path, QString& error) {
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    error = file->errorString();
    return false;
  }
  File = std::move(file);
  return true;
}

void Report_Output::Flush() {
  if (Used == 0) return;
  if (!Failed) {
    if (File) {
      Failed = File->write(Buffer.data(), static_cast<qint64>(Used)) != static_cast<qint64>(Used);
      if (Failed) Write_Error = File->errorString();
    } else {
      errno = 0;
      Out.write(Buffer.data(), static_cast<std::streamsize>(Used));
      Failed = !Out;
      if (Failed) Stdout_Errno = errno;
    }
  }
  Used = 0;
}
