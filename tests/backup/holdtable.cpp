// A second workstation for the tests: opens a table and keeps it open until its
// standard input closes. Prints "open" once the table is open.
#include <cstdio>
#include <iostream>
#include <string>

#include "table/table.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  auto table = velmor::table::Table::open(argv[1]);
  if (!table) {
    std::fprintf(stderr, "%s\n", table.status().message().c_str());
    return 1;
  }
  std::printf("open\n");
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
