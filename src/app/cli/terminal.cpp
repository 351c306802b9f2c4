#include "terminal.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
bool Stderr_Is_Terminal() { return _isatty(_fileno(stderr)) != 0; }
void Stdout_Binary() { _setmode(_fileno(stdout), _O_BINARY); }
#else
#include <unistd.h>
bool Stderr_Is_Terminal() { return isatty(STDERR_FILENO) != 0; }
void Stdout_Binary() {}
#endif
