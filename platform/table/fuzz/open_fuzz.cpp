// Fuzzes the open-and-walk path: the input is a table's three files and its journal
// (u32 lengths of the first three and a u32 of flags, then the files; the journal is the
// rest). Flag 1 recomputes every checksum first, so that mutated structures get past the
// checksums into the code that reads them. Each run writes the files, opens the table,
// walks every index both ways and in stored order, reads every row, seeks, verifies,
// posts, and restructures. Nothing the files hold may crash the engine.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "forwarding_fs.h"
#include "table/file.h"
#include "table/format.h"
#include "table/table.h"

using namespace velmor::table;

namespace {

// The real file system without syncs: durability is not what this looks at.
class NoSyncFileSystem final : public testing::ForwardingFileSystem {
  class NoSyncFile final : public testing::ForwardingFile {
   public:
    using ForwardingFile::ForwardingFile;
    Status sync() override { return {}; }
  };

 public:
  Result<std::unique_ptr<File>> open(const std::string& p, Mode m) override {
    auto f = real().open(p, m);
    if (!f) return f.status();
    return std::unique_ptr<File>(new NoSyncFile(std::move(*f)));
  }
  Status syncFolderOf(const std::string&) override { return {}; }
};

std::string folder;

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void append32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A seed: a small table with every field type, two tags, rows, memos and a removed row.
void writeSeed(const std::string& dir) {
  std::string base = folder + "/seed";
  TableDef def{{{"Name", FieldType::Character, 12},
                {"Number", FieldType::Integer},
                {"Seq", FieldType::AutoInc},
                {"Flag", FieldType::Logical},
                {"Day", FieldType::Date},
                {"At", FieldType::Time},
                {"Notes", FieldType::Memo}},
               {{"BYNAME", {"Name"}}, {"BYNUMBER", {"Number", "Seq"}}}};
  if (!Table::create(base + ".adt", def)) return;
  {
    auto t = Table::open(base + ".adt");
    if (!t) return;
    for (int i = 0; i < 40; ++i)
      (*t)->append(Record{Value("name" + std::to_string(i % 13)), Value(int32_t(i * 7 % 11)), Value(), Value(i % 2 == 0),
                          Value(Date{730000 + i}), Value(Time{i * 1000}), Value(std::string(i * 5, 'x'))});
    (*t)->remove(3);
  }
  std::vector<uint8_t> seed;
  auto adt = readFile(base + ".adt"), adm = readFile(base + ".adm"), adi = readFile(base + ".adi");
  // Only the contents matter; the zeros kept for growth are left out.
  append32(seed, static_cast<uint32_t>(adt.size() > 8192 ? 8192 : adt.size()));
  append32(seed, 8192);
  append32(seed, 8192);
  append32(seed, 1);  // checksums recomputed
  seed.insert(seed.end(), adt.begin(), adt.begin() + (adt.size() > 8192 ? 8192 : adt.size()));
  adm.resize(8192);
  adi.resize(8192);
  seed.insert(seed.end(), adm.begin(), adm.end());
  seed.insert(seed.end(), adi.begin(), adi.end());
  writeFile(dir + "/seed-table", seed.data(), seed.size());
  for (const char* ext : {".adt", ".adm", ".adi", ".adt-journal"}) std::remove((base + ext).c_str());
}

// Makes every checksum of the three files match their (mutated) contents.
void fixChecksums(std::vector<uint8_t>& adt, std::vector<uint8_t>& adm, std::vector<uint8_t>& adi) {
  using namespace velmor::table::format;
  if (adt.size() >= kTableFixedHeader) {
    put32(&adt[60], checksum(adt.data(), 60));
    size_t fields = get16(&adt[th::fieldCount]), tags = get16(&adt[th::indexCount]);
    size_t end = kTableFixedHeader + fields * kFieldDescriptorSize + tags * kIndexDescriptorSize;
    if (end + 4 <= adt.size()) put32(&adt[end], checksum(&adt[kTableFixedHeader], end - kTableFixedHeader));
    uint64_t headerSize = get32(&adt[th::headerSize]), slotSize = get32(&adt[th::slotSize]);
    const bool unbound = get16(&adt[th::version]) == kTableVersionUnbound;
    if (slotSize > kSlotChecksumSize && slotSize < 100000)
      for (uint64_t at = headerSize, slot = 0; at + slotSize <= adt.size(); at += slotSize, ++slot)
        put32(&adt[at + slotSize - 4], unbound ? checksum(&adt[at], slotSize - 4)
                                               : checksumAt(static_cast<uint32_t>(slot), &adt[at], slotSize - 4));
  }
  if (adm.size() >= kMemoHeaderSize) {
    put32(&adm[mh::checksum], checksum(adm.data(), mh::checksum));
    for (uint64_t at = kMemoHeaderSize; at + kMemoBlockHeader <= adm.size();) {
      uint64_t capacity = get32(&adm[at]), length = get32(&adm[at + 4]);
      if (capacity < 64 || at + capacity > adm.size()) break;
      if (kMemoBlockHeader + length <= capacity) put32(&adm[at + 8], checksum(&adm[at + kMemoBlockHeader], length));
      at += capacity;
    }
  }
  if (adi.size() >= kPageSize) {
    put32(&adi[ih::checksum], checksum(adi.data(), ih::checksum));
    for (size_t at = kPageSize; at + kPageSize <= adi.size(); at += kPageSize) {
      std::memset(&adi[at + 12], 0, 4);
      put32(&adi[at + 12], checksumAt(static_cast<uint32_t>(at / kPageSize), &adi[at], kPageSize));
    }
  }
}

void walkAll(Table& t) {
  for (int tag = -1; tag < static_cast<int>(t.indexes().size()); ++tag) {
    int steps = 0;
    for (auto r = t.first(tag); r && steps < 5000; r = t.next(tag, *r), ++steps) t.read(*r);
    steps = 0;
    for (auto r = t.last(tag); r && steps < 5000; r = t.prior(tag, *r), ++steps) {
    }
    if (tag >= 0) {
      for (const Value& probe : {Value("name1"), Value(int32_t{5}), Value()}) {
        auto hit = t.seekAtOrAfter(tag, {probe});
        if (hit) t.compareKey(tag, *hit, {probe});
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static NoSyncFileSystem fs;
  setFileSystem(&fs);
  char pattern[] = "/tmp/velmor-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  folder = pattern;
  if (const char* seeds = std::getenv("VELMOR_FUZZ_SEED_DIR")) writeSeed(seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  auto number = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | data[at + i];
    return v;
  };
  size_t rest = size - 16;
  const uint8_t* p = data + 16;
  std::vector<uint8_t> files[3];
  for (int i = 0; i < 3; ++i) {
    size_t n = std::min<size_t>(number(4 * i), rest);
    files[i].assign(p, p + n);
    p += n;
    rest -= n;
  }
  if (number(12) & 1) fixChecksums(files[0], files[1], files[2]);
  const std::string base = folder + "/t";
  // Nothing carries over from the run before.
  for (const char* left : {".adt~restructure", ".adt~new", ".adm~new", ".adi~new"}) std::remove((base + left).c_str());
  const char* exts[] = {".adt", ".adm", ".adi"};
  for (int i = 0; i < 3; ++i) {
    std::string path = base + exts[i];
    if (files[i].empty()) {
      std::remove(path.c_str());
    } else {
      writeFile(path, files[i].data(), files[i].size());
    }
  }
  writeFile(base + ".adt-journal", p, rest);
  auto opened = Table::open(base + ".adt");
  if (opened) {
    Table& t = **opened;
    walkAll(t);
    t.verify();
    if (t.sync()) {
      auto row = t.append(Record{Value("fuzz"), Value(int32_t{1})});
      if (row) {
        t.lockRow(*row);
        t.update(*row, Record{Value("fuzzed"), Value(int32_t{2})});
        t.remove(*row);
      }
    }
    walkAll(t);
  }
  restructure(base + ".adt", "Extra,char,4,", "", "");
  return 0;
}
