// mkdatafolder DIR: writes the eleven tables of a new office's data folder into DIR.
// Refuses to write over an existing table.
#include <cstdio>

#include "calllog/tables.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdatafolder DIR\n");
    return 2;
  }
  velmor::table::Status s = velmor::calllog::createDataFolder(argv[1]);
  if (!s) {
    std::fprintf(stderr, "mkdatafolder: %s\n", s.message().c_str());
    return 1;
  }
  std::printf("mkdatafolder: data folder written to %s\n", argv[1]);
  return 0;
}
