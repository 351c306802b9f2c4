// tariff-report: the window's report of a period, from the command line.
#include <cstdio>
#include <iostream>
#include <new>

#include "app/cli/cli_main.h"
#include "app/cli/terminal.h"

int main(int argc, char** argv) {
  // Even the streams' own buffers are memory: a shortage before Cli_Main is a message
  // and status 1 as well, never a signal.
  try {
    std::ios::sync_with_stdio(false);
    Stdout_Binary();
    Cli_Terminal terminal;
    terminal.Err_Is_Terminal = Stderr_Is_Terminal();
    terminal.Locale_Encoding = Locale_Uses_Cp1251() ? Report_Encoding::Cp1251 : Report_Encoding::Utf8;
    terminal.Processors = Usable_Processors();
    return Cli_Main(argc, argv, std::cout, std::cerr, terminal);
  } catch (const std::bad_alloc&) {
    std::fputs("tariff-report: not enough memory; no report was made\n", stderr);
    return Exit_Failed;
  }
}
