#include "app/cli/report_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

// path and a dot and six letters or digits not taken yet, created for writing with
// mode (before the umask); -1 with errno when it cannot be made.
int Create_Beside(const std::string& path, mode_t mode, std::string& made) {
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::minstd_rand random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          static_cast<unsigned>(::getpid()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    made = path + '.';
    for (int i = 0; i < 6; ++i) made += Letters[random() % (sizeof Letters - 1)];
    const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

Report_Output::Report_Output(std::ostream& out, std::ostream& err, Report_Encoding encoding, std::string_view line_end)
    : Stream_Out(&out), Err(err), Encoding(encoding), Line_End(line_end) {
  Buffer.resize(Buffer_Size);
}

Report_Output::~Report_Output() {
  Close_Fd();
  Remove_Temp();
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
  }
  return Open_Replacement(path, exists ? &st : nullptr, error);
}

bool Report_Output::Open_Replacement(const std::string& path, const struct stat* old, int& error) {
  std::string final_path;
  if (!Final_Name(path, final_path, error)) return false;
  Final_Path = final_path;
  Fd = Create_Beside(final_path, old ? 0600 : 0666, Temp_Path);
  if (Fd >= 0) {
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
  // cannot be written.
  return Open_Existing(final_path, Kind::In_Place, error);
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
      if (How == Kind::In_Place && !Handed_On && ::ftruncate(Fd, 0) != 0) Fail(errno);
      // What the disk still has to take shows at fsync and close (a full disk, a
      // network file system); the new file replaces the old one only then.
      if (How == Kind::Replacement && ::fsync(Fd) != 0) Fail(errno);
      const int closed = ::close(Fd);
      Fd = -1;
      if (closed != 0) Fail(errno);
      if (!Failed && How == Kind::Replacement) {
        if (::rename(Temp_Path.c_str(), Final_Path.c_str()) == 0)
          Temp_Path.clear();
        else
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
  if (!Failed) {
    if (How == Kind::Stream) {
      errno = 0;
      Stream_Out->write(Buffer.data(), static_cast<std::streamsize>(Used));
      if (!*Stream_Out) Fail(errno);
    } else if (How == Kind::In_Place && !Handed_On && ::ftruncate(Fd, 0) != 0) {
      Fail(errno);  // the old contents go only with the first bytes of the new
    } else {
      const char* from = Buffer.data();
      for (size_t left = Used; left > 0;) {
        const ssize_t n = ::write(Fd, from, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          Fail(n < 0 ? errno : EIO);
          break;
        }
        from += n;
        left -= static_cast<size_t>(n);
      }
    }
    Handed_On = true;
  }
  Used = 0;
}

void Report_Output::Fail(int error) {
  if (Failed) return;
  Failed = true;
  Error = error;
}

void Report_Output::Close_Fd() {
  if (Fd >= 0) ::close(Fd);
  Fd = -1;
}

void Report_Output::Remove_Temp() {
  if (!Temp_Path.empty()) ::unlink(Temp_Path.c_str());
  Temp_Path.clear();
}
