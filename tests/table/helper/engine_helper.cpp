// A second workstation for the engine tests: a separate process over the same table.
//   hold PATH          open the table, print "open", wait for end of input
//   lock PATH ROW      open, lock the row, print "locked" (or the error), wait for end of input
//   append PATH N      append N rows, print each one's autoincrement value
//   post PATH SEED     post forever: appends, updates and removes (of its own rows, named
//                      "n..."), each announced with "begin ..." and confirmed with
//                      "done ..." once it returned
//   batch PATH SIZE P  append batches of SIZE rows forever, each announced with
//                      "begin <k>" and confirmed with "done <k>"; row i of batch k has
//                      Name "<P>b<k>", Number i and the memo batchMemo(k, i)
// Rows of "post" are self-describing: version v of row s has Name "n<s>v<v>", Number v and
// a memo made of "<s>:<v>;" repeated (see expectedMemo in the kill test).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "table/table.h"

using namespace velmor::table;

namespace {

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void waitForEndOfInput() {
  char buffer[64];
  while (::read(0, buffer, sizeof buffer) > 0) {
  }
}

std::string memoFor(int seq, int version) {
  std::string unit = std::to_string(seq) + ":" + std::to_string(version) + ";";
  std::string memo;
  size_t length = static_cast<size_t>((seq * 37 + version * 101) % 1500);
  while (memo.size() < length) memo += unit;
  return memo;
}

Record rowFor(int seq, int version) {
  return Record{Value("n" + std::to_string(seq) + "v" + std::to_string(version)), Value(int32_t(version)), Value(),
                Value(version % 2 == 0), Value(), Value(), Value(memoFor(seq, version))};
}

int post(Table& t, unsigned seed) {
  std::mt19937 rng(seed);
  std::map<int, std::pair<RowId, int>> rows;  // seq -> row, version
  for (auto r = t.first(-1); r; r = t.next(-1, *r)) {
    auto rec = t.read(*r);
    if (rec && (*rec)[0].text().rfind('n', 0) == 0) rows[(*rec)[2].integer()] = {*r, (*rec)[1].integer()};  // its own
  }
  for (;;) {
    unsigned op = rng() % 10;
    if (op < 5 || rows.size() < 5) {
      say("begin append");
      // The autoincrement value is not known before the post; version 0 marks it.
      auto id = t.append(rowFor(0, 0));
      if (!id) return 1;
      int seq = (*t.read(*id))[2].integer();
      // Rewrite with its own seq so the row describes itself.
      say("begin update " + std::to_string(seq) + " 1");
      if (!t.update(*id, rowFor(seq, 1))) return 1;
      rows[seq] = {*id, 1};
      say("done update " + std::to_string(seq) + " 1");
    } else {
      auto it = rows.begin();
      std::advance(it, rng() % rows.size());
      int seq = it->first;
      if (op < 8) {
        int version = it->second.second + 1;
        say("begin update " + std::to_string(seq) + " " + std::to_string(version));
        if (!t.update(it->second.first, rowFor(seq, version))) return 1;
        it->second.second = version;
        say("done update " + std::to_string(seq) + " " + std::to_string(version));
      } else {
        say("begin remove " + std::to_string(seq));
        if (!t.remove(it->second.first)) return 1;
        rows.erase(it);
        say("done remove " + std::to_string(seq));
      }
    }
  }
}

std::string batchMemo(int batch, int i) { return std::string(static_cast<size_t>((batch * 31 + i * 7) % 900), char('a' + i % 26)); }

int appendBatches(Table& t, int size, const std::string& prefix) {
  for (int k = 1;; ++k) {
    std::vector<Record> rows;
    for (int i = 0; i < size; ++i)
      rows.push_back(Record{Value(prefix + "b" + std::to_string(k)), Value(int32_t(i)), Value(), Value(true), Value(), Value(),
                            Value(batchMemo(k, i))});
    say("begin " + std::to_string(k));
    if (!t.appendBatch(rows)) return 1;
    say("done " + std::to_string(k));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string command = argv[1];
  auto opened = Table::open(argv[2]);
  if (!opened) {
    say("failed " + opened.status().message());
    return 1;
  }
  Table& t = **opened;
  if (command == "hold") {
    say("open");
    waitForEndOfInput();
  } else if (command == "lock" && argc == 4) {
    Status s = t.lockRow(static_cast<RowId>(std::atoi(argv[3])));
    say(s ? "locked" : "failed " + s.message());
    waitForEndOfInput();
  } else if (command == "append" && argc == 4) {
    for (int i = 0; i < std::atoi(argv[3]); ++i) {
      auto id = t.append(Record{Value("p" + std::to_string(getpid()))});
      if (!id) {
        say("failed " + id.status().message());
        return 1;
      }
      say(std::to_string((*t.read(*id))[2].integer()));
    }
  } else if (command == "batch" && argc == 5) {
    return appendBatches(t, std::atoi(argv[3]), argv[4]);
  } else if (command == "post" && argc == 4) {
    return post(t, static_cast<unsigned>(std::atoi(argv[3])));
  } else {
    return 2;
  }
  return 0;
}
