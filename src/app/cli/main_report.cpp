// tariff-report: the window's report of a period, from the command line.
#include <iostream>

#include "app/cli/cli_main.h"
#include "app/cli/terminal.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  Stdout_Binary();
  Cli_Terminal terminal;
  terminal.Err_Is_Terminal = Stderr_Is_Terminal();
  terminal.Locale_Encoding = Locale_Uses_Cp1251() ? Report_Encoding::Cp1251 : Report_Encoding::Utf8;
  return Cli_Main(argc, argv, std::cout, std::cerr, terminal);
}
