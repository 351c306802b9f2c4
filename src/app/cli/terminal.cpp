/*
 * Asks the platform, through the Windows API or POSIX calls, whether stderr is a terminal, which
 * character set the user's locale has and how many processors are usable. The functions keep no
 * state, but the POSIX locale check switches the process-wide LC_CTYPE for a moment, so it should
 * not run while other threads use the locale.
 */
#include "app/cli/terminal.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>
bool Stderr_Is_Terminal() { return _isatty(_fileno(stderr)) != 0; }
void Stdout_Binary() { _setmode(_fileno(stdout), _O_BINARY); }
bool Locale_Uses_Cp1251() { return GetACP() == 1251; }
int Usable_Processors() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}
#else
#include <langinfo.h>
#include <locale.h>
#include <sched.h>
#include <strings.h>
#include <unistd.h>

#include <string>

bool Stderr_Is_Terminal() { return isatty(STDERR_FILENO) != 0; }
void Stdout_Binary() {}

bool Locale_Uses_Cp1251() {
  // The character set of the environment's locale (LC_ALL, LC_CTYPE, LANG), the
  // program's own locale left as it was.
  const char* current = setlocale(LC_CTYPE, nullptr);
  // Copied, because a later setlocale call may overwrite the string this one returned.
  const std::string saved = current ? current : "C";
  bool cp1251 = false;
  if (setlocale(LC_CTYPE, "")) {
    const char* codeset = nl_langinfo(CODESET);
    cp1251 = codeset && (strcasecmp(codeset, "CP1251") == 0 || strcasecmp(codeset, "WINDOWS-1251") == 0);
  }
  setlocale(LC_CTYPE, saved.c_str());
  return cp1251;
}

int Usable_Processors() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  // A failed call falls through to the count of online processors.
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}
#endif
