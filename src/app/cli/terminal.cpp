/*
 * Answers the command line's questions about terminal and locale with one set of functions for
 * Windows and one for POSIX systems; of these, the POSIX locale check changes process-wide state
 * for a moment.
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
#else
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <unistd.h>

#include <string>

bool Stderr_Is_Terminal() { return isatty(STDERR_FILENO) != 0; }
void Stdout_Binary() {}

bool Locale_Uses_Cp1251() {
  // The character set of the environment's locale (LC_ALL, LC_CTYPE, LANG), the
  // program's own locale left as it was.
  const char* current = setlocale(LC_CTYPE, nullptr);
  // Copied, because the next setlocale call may overwrite the text the pointer leads to.
  const std::string saved = current ? current : "C";
  bool cp1251 = false;
  if (setlocale(LC_CTYPE, "")) {
    const char* codeset = nl_langinfo(CODESET);
    cp1251 = codeset && (strcasecmp(codeset, "CP1251") == 0 || strcasecmp(codeset, "WINDOWS-1251") == 0);
  }
  setlocale(LC_CTYPE, saved.c_str());
  return cp1251;
}
#endif
