// tariff-report: the window's report of a period, from the command line.
#include <iostream>

#include "cli_main.h"
#include "terminal.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  Stdout_Binary();
  return Cli_Main(argc, argv, std::cout, std::cerr, Stderr_Is_Terminal());
}
