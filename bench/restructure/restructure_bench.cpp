// Restructures a copy of a table (one field added) in a child process and prints the
// child's peak resident memory and the time taken. The table itself is left as it is.
//   restructure_bench TABLE.adt
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "table/table.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: restructure_bench TABLE.adt\n");
    return 2;
  }
  const fs::path source = argv[1];
  char pattern[] = "velmor-restructure-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path dir = fs::absolute(pattern);
  for (const char* ext : {".adt", ".adm", ".adi"}) {
    fs::path from = source;
    from.replace_extension(ext);
    if (fs::exists(from)) fs::copy_file(from, dir / from.filename());
  }
  const std::string copy = (dir / source.filename()).string();

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    velmor::table::Status s = velmor::table::restructure(copy, "Extra,char,10,", "", "");
    if (!s) std::fprintf(stderr, "restructure: %s\n", s.message().c_str());
    std::_Exit(s ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return 1;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("restructure of %s: %s in %.0f ms, peak_memory_kb=%ld (the restructuring process)\n",
              source.filename().c_str(), WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "done" : "FAILED", ms,
              usage.ru_maxrss);
  fs::remove_all(dir);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
