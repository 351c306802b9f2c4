#include "app/cli/report_output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>

#include "data/cp1251.h"

namespace {

// The name that path leads to through symbolic links: the last name of the chain,
// which need not exist yet. False with ELOOP for a chain too long to be followed.
bool Final_Name(std::string path, std::string& final_path, int& error) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      final_path = std::move(path);
      return true;
    }
    std::string target(4096, '\0');
    for (;;) {
      const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
      if (n < 0) {
        error = errno;
        return false;
      }
      if (static_cast<size_t>(n) < target.size()) {
        target.resize(static_cast<size_t>(n));
        break;
      }
      target.resize(target.size() * 2);
    }
    if (!target.empty() && target[0] == '/') {
      path = std::move(target);
    } else {
      path.resize(path.rfind('/') + 1);  // relative to the link's directory (npos + 1: none)
      path += target;
    }
  }
  error = ELOOP;
  return false;
}

// True when the open descriptor fd is the file st describes.
bool Is_Fd(int fd, const struct stat& st) {
  struct stat of_fd {};
  return ::fstat(fd, &of_fd) == 0 && of_fd.st_dev == st.st_dev && of_fd.st_ino == st.st_ino;
}

// path, ".tariff-report-", six letters or digits not taken yet and ".tmp" (a name that
// says which program left it, should one be left), created for writing with mode
// (before the umask); -1 with errno when it cannot be made.
int Create_Beside(const std::string& path, mode_t mode, std::string& made) {
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::minstd_rand random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          static_cast<unsigned>(::getpid()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    made = path + ".tariff-report-";
    for (int i = 0; i < 6; ++i) made += Letters[random() % (sizeof Letters - 1)];
    made += ".tmp";
    const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The new file not completed yet: a signal that ends the program (Ctrl+C, kill, the
// terminal closed) removes it first. Only what a signal handler may do is done there:
// the name is a C string read through an atomic pointer.
std::atomic<char*> Pending_Temp{nullptr};
constexpr int Ending_Signals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void Remove_Pending_Temp(int signal_number) {
  if (const char* path = Pending_Temp.load()) ::unlink(path);
  ::raise(signal_number);  // the handler was reset: the signal ends the program as it would have
}

void Guard_Temp(const std::string& path) {
  static const bool installed = [] {
    for (const int signal_number : Ending_Signals) {
      struct sigaction was {};
      // A signal the program was started to ignore (nohup) stays ignored.
      if (::sigaction(signal_number, nullptr, &was) != 0 || was.sa_handler == SIG_IGN) continue;
      struct sigaction handler {};
      handler.sa_handler = Remove_Pending_Temp;
      sigemptyset(&handler.sa_mask);
      handler.sa_flags = SA_RESETHAND | SA_NODEFER;
      ::sigaction(signal_number, &handler, nullptr);
    }
    return true;
  }();
  (void)installed;
  char* copy = static_cast<char*>(std::malloc(path.size() + 1));
  if (!copy) return;  // not removed by a signal, but still at the end
  std::memcpy(copy, path.c_str(), path.size() + 1);
  std::free(Pending_Temp.exchange(copy));
}

void Unguard_Temp() { std::free(Pending_Temp.exchange(nullptr)); }

// The signals that end the program held back while a file written in place is
// rewritten from its first byte to its last: it is then either as it was or complete.
class Signals_Held {
 public:
  Signals_Held() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal_number : Ending_Signals) sigaddset(&held, signal_number);
    ::pthread_sigmask(SIG_BLOCK, &held, &Before);
  }
  ~Signals_Held() { ::pthread_sigmask(SIG_SETMASK, &Before, nullptr); }
  Signals_Held(const Signals_Held&) = delete;
  Signals_Held& operator=(const Signals_Held&) = delete;

 private:
  sigset_t Before;
};

// An unnamed file for reading and writing in the temporary folder ($TMPDIR, or /tmp):
// it goes with the program, however the program ends. -1 with errno when it cannot be
// made.
int Create_Spool(std::string& folder) {
  const char* tmpdir = std::getenv("TMPDIR");
  folder = tmpdir && *tmpdir ? tmpdir : "/tmp";
#ifdef O_TMPFILE
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
#endif
  std::string name = folder + "/tariff-report-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

// Writes size bytes; 0, or the system's error number. done, when given, counts the
// bytes written.
int Write_All(int fd, const char* from, size_t size, size_t* done = nullptr) {
  while (size > 0) {
    const ssize_t n = ::write(fd, from, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    from += n;
    size -= static_cast<size_t>(n);
    if (done) *done += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

Report_Output::Report_Output(std::ostream& out, std::ostream& err, Report_Encoding encoding, std::string_view line_end)
    : Stream_Out(&out), Err(err), Encoding(encoding), Line_End(line_end) {
  std::memcpy(Line_End_Bytes, Line_End.data(), std::min(Line_End.size(), Line_End_Room));
  Buffer.resize(Buffer_Size);
}

Report_Output::~Report_Output() {
  Close_Fd();
  Remove_Temp();
}

std::string Report_Output::Failure_Place() const {
  return Spool_Failed ? " in the temporary folder \"" + Spool_Folder + '"' : std::string();
}

bool Report_Output::Open(const std::string& path, int& error) {
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    error = errno;
    return false;
  }
  if (exists) {
    if (Is_Fd(STDOUT_FILENO, st)) return true;  // standard output itself: Stream_Out
    if (Is_Fd(STDERR_FILENO, st)) {
      Stream_Out = &Err;
      return true;
    }
    if (S_ISDIR(st.st_mode)) {
      error = EISDIR;
      return false;
    }
    if (!S_ISREG(st.st_mode)) return Open_Existing(path, Kind::Device, error);  // a device or a pipe: as it is
    // A file the user may not write is not replaced either (renaming over it needs
    // only the folder's permission).
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      error = errno;
      return false;
    }
  }
  return Open_Replacement(path, exists ? &st : nullptr, error);
}

bool Report_Output::Open_Replacement(const std::string& path, const struct stat* old, int& error) {
  std::string final_path;
  if (!Final_Name(path, final_path, error)) return false;
  Final_Path = final_path;
  Fd = Create_Beside(final_path, old ? 0600 : 0666, Temp_Path);
  if (Fd >= 0) {
    Guard_Temp(Temp_Path);
    How = Kind::Replacement;
    if (old) {
      // The new file takes the old one's owner (where the system lets it) and mode.
      if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) && ::fchown(Fd, old->st_uid, old->st_gid) != 0) {
        // Not allowed: the new file stays ours.
      }
      if (::fchmod(Fd, old->st_mode & 07777) != 0) {
        error = errno;
        Close_Fd();
        Remove_Temp();
        return false;
      }
    }
    return true;
  }
  error = errno;
  Temp_Path.clear();
  if (!old) return false;
  // No new file can be made beside the old one. Write the file itself, or say why it
  // cannot be written; the report waits in the temporary folder until it is complete.
  if (!Open_Existing(final_path, Kind::In_Place, error)) return false;
  Spool = Create_Spool(Spool_Folder);
  if (Spool >= 0) return true;
  error = errno;
  Spool_Failed = true;
  Close_Fd();
  return false;
}

bool Report_Output::Open_Existing(const std::string& path, Kind kind, int& error) {
  Fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (Fd < 0) {
    error = errno;
    return false;
  }
  How = kind;
  return true;
}

size_t Report_Output::Encode_Line(std::string_view line, char* out) const {
  char* w = out;
  if (Encoding != Report_Encoding::Cp1251) {
    w += Cp1251_Write_Utf8(line, w);
  } else {
    std::memcpy(w, line.data(), line.size());
    w += line.size();
  }
  if (Line_End.size() <= Line_End_Room)
    std::memcpy(w, Line_End_Bytes, Line_End_Room);
  else
    std::memcpy(w, Line_End.data(), Line_End.size());
  return static_cast<size_t>(w - out) + Line_End.size();
}

void Report_Output::Line(std::string_view line) {
  const size_t room = Line_Room(line);
  if (Buffer.size() - Used < room) {
    Flush();
    if (Buffer.size() < room) Buffer.resize(room);
  }
  Used += Encode_Line(line, Buffer.data() + Used);
}

void Report_Output::Bytes(std::string_view bytes) {
  if (Buffer.size() - Used < bytes.size()) {
    Flush();
    if (bytes.size() >= Buffer.size() / 2) {
      Write_Out(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(Buffer.data() + Used, bytes.data(), bytes.size());
  Used += bytes.size();
}

void Report_Output::Cancel() {
  Used = 0;
  Fail(0);
  Close_Fd();
  Remove_Temp();
}

bool Report_Output::Finish(int& error) {
  Flush();
  if (!Failed) {
    if (How == Kind::Stream) {
      errno = 0;
      Stream_Out->flush();
      if (!*Stream_Out) Fail(errno);
    } else {
      if (How == Kind::In_Place) Copy_Spool();
      // What the disk still has to take shows at fsync and close (a full disk, a
      // network file system); the new file replaces the old one only then.
      if (How == Kind::Replacement && ::fsync(Fd) != 0) Fail(errno);
      const int closed = ::close(Fd);
      Fd = -1;
      if (closed != 0) Fail(errno);
      if (!Failed && How == Kind::Replacement) {
        if (::rename(Temp_Path.c_str(), Final_Path.c_str()) == 0) {
          Unguard_Temp();
          Temp_Path.clear();
        } else
          Fail(errno);
      }
    }
  }
  if (!Failed) return true;
  Close_Fd();
  Remove_Temp();
  error = Error;
  return false;
}

void Report_Output::Flush() {
  if (Used == 0) return;
  Write_Out(Buffer.data(), Used);
  Used = 0;
}

void Report_Output::Write_Out(const char* bytes, size_t size) {
  if (Failed || size == 0) return;
  if (How == Kind::Stream) {
    errno = 0;
    Stream_Out->write(bytes, static_cast<std::streamsize>(size));
    if (!*Stream_Out) Fail(errno);
  } else if (How == Kind::In_Place) {
    if (const int error = Write_All(Spool, bytes, size); error != 0) {
      Spool_Failed = true;
      Fail(error);
    }
  } else if (const int error = Write_All(Fd, bytes, size); error != 0) {
    Fail(error);
  }
  if (How != Kind::In_Place) Handed_On = true;
}

void Report_Output::Copy_Spool() {
  const off_t size = ::lseek(Spool, 0, SEEK_CUR);
  if (size < 0) {
    Spool_Failed = true;
    Fail(errno);
    return;
  }
  const Signals_Held held;
#ifdef __linux__
  // The room the report needs beyond the old file's, taken before its first byte is
  // changed: a disk without it leaves the old file as it was. A file system that
  // cannot reserve room is written all the same.
  if (size > 0 && ::fallocate(Fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
    Fail(errno);
    return;
  }
#endif
  if (::lseek(Fd, 0, SEEK_SET) < 0) {
    Fail(errno);
    return;
  }
  for (off_t at = 0; at < size;) {
    const size_t want = static_cast<size_t>(std::min<off_t>(size - at, static_cast<off_t>(Buffer.size())));
    const ssize_t n = ::pread(Spool, Buffer.data(), want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Spool_Failed = true;
      Fail(n < 0 ? errno : EIO);
      return;
    }
    size_t done = 0;
    const int error = Write_All(Fd, Buffer.data(), static_cast<size_t>(n), &done);
    if (done > 0) Handed_On = true;  // the old contents are going
    if (error != 0) {
      Fail(error);
      return;
    }
    at += n;
  }
  if (::ftruncate(Fd, size) != 0 || ::fsync(Fd) != 0) {
    Handed_On = true;
    Fail(errno);
  }
}

void Report_Output::Fail(int error) {
  if (Failed) return;
  Failed = true;
  Error = error;
}

void Report_Output::Close_Fd() {
  if (Fd >= 0) ::close(Fd);
  Fd = -1;
  if (Spool >= 0) ::close(Spool);
  Spool = -1;
}

void Report_Output::Remove_Temp() {
  if (!Temp_Path.empty()) {
    ::unlink(Temp_Path.c_str());
    Unguard_Temp();
  }
  Temp_Path.clear();
}
