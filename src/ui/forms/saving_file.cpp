#include "ui/forms/saving_file.h"

#include <atomic>
#include <cerrno>

#include "ui/qt/failure_text.h"

namespace {
std::atomic<int> Failing_Writes{0};
}

void Saving_File::Fail_Writes_With(int error) { Failing_Writes = error; }

bool Saving_File::Open() {
  // Unbuffered: each write goes to the system at once, so its error is the write's own.
  if (File.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return true;
  Why = File.errorString();
  return false;
}

bool Saving_File::Write(const char* data, qint64 size) {
  // The system may take part of a write (the last free blocks of a disk); the next
  // write of the rest then fails with the reason.
  while (size > 0) {
    // A successful call need not reset errno, so an old value could pass for this write's reason.
    errno = 0;
    qint64 written = -1;
    if (const int failing = Failing_Writes; failing != 0)
      errno = failing;
    else
      written = File.write(data, size);
    // Zero counts as a failure too, or the loop would never end.
    if (written <= 0) {
      const int error = errno;
      Why = error != 0 ? System_Reason(error) : File.errorString();
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

bool Saving_File::Commit() {
  if (File.commit()) return true;
  Why = File.errorString();
  return false;
}
