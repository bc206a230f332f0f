// Block cache and undo journal. The journal layout is in docs/table-format.md:
//   header (64 bytes): u32 magic, u16 version, u16 files (3), u32 entries, u32 spare,
//                      u64 transaction, 3 x u64 old file lengths, u64 spare
//   entries: u8 file, u8 spare, u16 old length, u16 new length, u16 spare, u64 offset,
//            u32 crc of the old bytes, u32 fingerprint of the new bytes, then the old bytes
//   trailer: u32 crc of everything before it
#include "store.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "format.h"

namespace velmor::table {

using namespace format;

namespace {

constexpr uint64_t kGrowthStep = 256 * 1024;

// What all stores of the process may cache together. Past it a read costs one pread
// from the system's page cache, which holds the files anyway.
constexpr size_t kDefaultCacheBudget = size_t{32} << 20;
std::atomic<size_t> cacheBudget{kDefaultCacheBudget};
std::atomic<size_t> cachedBytes{0};

// Tells a unit's new bytes from its old ones. Not the CRC: a unit that holds a record
// followed by that record's own CRC has the same CRC whatever the record says (the CRC
// residue), so a CRC cannot tell an old header or slot from a new one.
uint32_t fingerprint(const uint8_t* data, size_t size) {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

}  // namespace

Store::Store(std::string path, std::unique_ptr<File> file)
    : path_(std::move(path)), name_(baseName(path_)), file_(std::move(file)) {
  spareBlock_.fill(kNoBlock);
}

Status Store::reloadLength() {
  auto size = file_->size();
  if (!size) return size.status();
  length_ = *size;
  return {};
}

Store::~Store() { releaseBlocks(); }

size_t Store::cachedBytesOfProcess() { return cachedBytes.load(); }

void Store::setCacheBudget(size_t bytes) { cacheBudget = bytes ? bytes : kDefaultCacheBudget; }

void Store::releaseBlocks() {
  cachedBytes -= cachedBlocks_ * kBlock;
  blocks_.clear();
  cachedBlocks_ = 0;
  spareBlock_.fill(kNoBlock);
  nextSequential_ = kNoBlock;
}

void Store::dropCache() {
  releaseBlocks();
  ++generation_;
}

std::pair<uint64_t, uint64_t> Store::dropRange(uint64_t offset, size_t size) {
  const uint64_t first = offset / kBlock, end = size == 0 ? first : (offset + size - 1) / kBlock + 1;
  forgetSpares(first, end);
  for (uint64_t block = first; block < end && block < blocks_.size(); ++block) {
    if (!blocks_[block]) continue;
    blocks_[block].reset();
    --cachedBlocks_;
    cachedBytes -= kBlock;
  }
  return {first * kBlock, end * kBlock};
}

void Store::dropped(uint64_t block) const {
  if (onBlockDropped_) onBlockDropped_(block * kBlock, (block + 1) * kBlock);
}

uint8_t* Store::spareHolding(uint64_t block) {
  for (size_t i = 0; i < kSpareBlocks; ++i)
    if (spareBlock_[i] == block) return spare_.get() + i * kBlock;
  return nullptr;
}

void Store::forgetSpares(uint64_t first, uint64_t end) {
  for (size_t i = 0; i < kSpareBlocks; ++i)
    if (spareBlock_[i] != kNoBlock && spareBlock_[i] >= first && spareBlock_[i] < end) {
      dropped(spareBlock_[i]);
      spareBlock_[i] = kNoBlock;
    }
}

void Store::settle(uint64_t offset, size_t size) {
  const uint64_t end = size == 0 ? 0 : (offset + size - 1) / kBlock + 1;
  forgetSpares(offset / kBlock, end);  // they may have been read before the post was written
  for (uint64_t block = offset / kBlock; block < end && block < blocks_.size(); ++block) {
    if (cachedBytes.load() <= cacheBudget.load()) return;
    if (!blocks_[block]) continue;
    blocks_[block].reset();
    --cachedBlocks_;
    cachedBytes -= kBlock;
    dropped(block);
  }
}

Status Store::loadBlock(uint64_t block, uint8_t*& out, bool keep) {
  if (block < blocks_.size() && blocks_[block]) {
    out = blocks_[block].get();
    return {};
  }
  if (!keep)
    if (uint8_t* held = spareHolding(block)) {
      out = held;
      return {};
    }
  if (beforeFileRead_) {
    if (Status s = beforeFileRead_(); !s) return s;
    // The hook may have dropped the cache (another process changed the table).
  }
  if (!keep && cachedBytes.load() + kBlock > cacheBudget.load()) return loadSpare(block, out);
  auto data = std::make_unique<uint8_t[]>(kBlock);
  size_t got = 0;
  if (Status s = file_->read(block * kBlock, data.get(), kBlock, got); !s) return s;
  std::memset(data.get() + got, 0, kBlock - got);
  out = data.get();
  if (block >= blocks_.size()) blocks_.resize(block + 1);
  blocks_[block] = std::move(data);
  ++cachedBlocks_;
  cachedBytes += kBlock;
  return {};
}

Status Store::loadSpare(uint64_t block, uint8_t*& out) {
  if (!spare_) spare_ = std::make_unique<uint8_t[]>(kSpareBlocks * kBlock);
  // A read right after the last one is taken as a walk through the file: the blocks
  // after it come along in the same file read.
  const size_t count = block == nextSequential_ ? kReadAhead : 1;
  if (spareHand_ + count > kSpareBlocks) spareHand_ = 0;
  const size_t at = spareHand_;
  spareHand_ = (spareHand_ + count) % kSpareBlocks;
  forgetSpares(block, block + count);
  for (size_t i = at; i < at + count; ++i)
    if (spareBlock_[i] != kNoBlock) {
      dropped(spareBlock_[i]);
      spareBlock_[i] = kNoBlock;
    }
  uint8_t* into = spare_.get() + at * kBlock;
  size_t got = 0;
  if (Status s = file_->read(block * kBlock, into, count * kBlock, got); !s) return s;
  std::memset(into + got, 0, count * kBlock - got);
  for (size_t i = 0; i < count; ++i) {
    // A block the cache holds keeps its one copy there.
    const bool cached = block + i < blocks_.size() && blocks_[block + i];
    spareBlock_[at + i] = cached ? kNoBlock : block + i;
  }
  nextSequential_ = block + count;
  out = into;
  return {};
}

Status Store::checkRange(uint64_t offset, size_t size) const {
  if (offset + size > length_ || offset + size < offset)
    return Status(Code::Damaged, name_ + ": file is truncated (needs " +
                                     std::to_string(offset + size) + " bytes, has " +
                                     std::to_string(length_) + ")");
  return {};
}

Status Store::view(uint64_t offset, size_t size, const uint8_t*& out, std::vector<uint8_t>& spare) {
  if (size == 0 || offset / kBlock != (offset + size - 1) / kBlock) {
    spare.resize(size);
    out = spare.data();
    return read(offset, spare.data(), size);
  }
  if (Status s = checkRange(offset, size); !s) return s;
  uint8_t* data = nullptr;
  if (Status s = loadBlock(offset / kBlock, data, false); !s) return s;
  out = data + offset % kBlock;
  return {};
}

void Store::prefetch(uint64_t offset, size_t size) const {
  if (size == 0 || offset + size > length_) return;
  constexpr size_t kLine = 64;
  for (uint64_t at = offset & ~uint64_t{kLine - 1}; at < offset + size; at += kLine) {
    const uint64_t block = at / kBlock;
    if (block < blocks_.size() && blocks_[block]) __builtin_prefetch(blocks_[block].get() + at % kBlock);
  }
}

const uint8_t* Store::cachedAt(uint64_t offset, size_t size) const {
  const uint64_t block = offset / kBlock;
  if (size == 0 || offset + size > length_ || block != (offset + size - 1) / kBlock || block >= blocks_.size() ||
      !blocks_[block])
    return nullptr;
  return blocks_[block].get() + offset % kBlock;
}

Status Store::read(uint64_t offset, uint8_t* out, size_t size) {
  if (Status s = checkRange(offset, size); !s) return s;
  while (size > 0) {
    uint64_t block = offset / kBlock;
    size_t within = offset % kBlock;
    size_t n = std::min(size, kBlock - within);
    uint8_t* data = nullptr;
    if (Status s = loadBlock(block, data, false); !s) return s;
    std::memcpy(out, data + within, n);
    out += n;
    offset += n;
    size -= n;
  }
  return {};
}

Status Store::writeCached(uint64_t offset, const uint8_t* data, size_t size) {
  while (size > 0) {
    uint64_t block = offset / kBlock;
    size_t within = offset % kBlock;
    size_t n = std::min(size, kBlock - within);
    forgetSpares(block, block + 1);  // the block's bytes are changing: one copy only
    uint8_t* cached = nullptr;
    if (Status s = loadBlock(block, cached, true); !s) return s;
    std::memcpy(cached + within, data, n);
    data += n;
    offset += n;
    size -= n;
  }
  return {};
}

// ---------------------------------------------------------------- transaction

Transaction::Transaction(StoreSet stores) : stores_(stores) {
  for (int i = 0; i < 3; ++i) oldLength_[i] = stores_[i] ? stores_[i]->length() : 0;
}

bool Transaction::touched(int store) const {
  auto it = units_.lower_bound({store, 0});
  return it != units_.end() && it->first == store;
}

Status Transaction::write(int store, uint64_t offset, const uint8_t* data, size_t size) {
  Store* s = stores_[store];
  for (uint64_t unit = offset / kJournalUnit; unit * kJournalUnit < offset + size; ++unit)
    units_.insert({store, unit});
  if (offset + size > s->length()) s->setLength(offset + size);
  return s->writeCached(offset, data, size);
}

void Transaction::abandon() {
  for (int i = 0; i < 3; ++i) {
    if (!stores_[i]) continue;
    stores_[i]->dropCache();
    stores_[i]->setLength(oldLength_[i]);
  }
  units_.clear();
}

Status Transaction::commit(RedoLog& log, uint64_t tableId) {
  if (units_.empty()) return {};
  // Files grow in steps of zeros written and synced ahead of the post, so that a post's
  // own syncs change no file's size (a size change costs a file-system journal commit).
  for (int store = 0; store < 3; ++store) {
    Store* s = stores_[store];
    if (!s || s->length() <= oldLength_[store]) continue;
    auto physical = s->file().size();
    if (!physical) return physical.status();
    if (s->length() <= *physical) continue;
    uint64_t target = (s->length() + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
    std::vector<uint8_t> zeros(target - *physical, 0);
    if (Status st = s->file().write(*physical, zeros.data(), zeros.size()); !st) return st;
    if (Status st = s->file().sync(); !st) return st;
    s->setLength(target);
  }
  // The new bytes of every unit, as the cache holds them now.
  struct Unit {
    int store;
    uint64_t offset;
    std::vector<uint8_t> now;
  };
  std::vector<Unit> units;
  units.reserve(units_.size());
  for (const auto& key : units_) {
    Store* s = stores_[key.first];
    uint64_t offset = key.second * kJournalUnit;
    std::vector<uint8_t> now(std::min<uint64_t>(kJournalUnit, s->length() - offset));
    if (Status st = s->read(offset, now.data(), now.size()); !st) return st;
    units.push_back({key.first, offset, std::move(now)});
  }

  std::vector<RedoLog::Change> changes;
  changes.reserve(units.size());
  for (const Unit& u : units) changes.push_back({u.store, u.offset, u.now.data(), u.now.size()});
  if (Status s = log.commit(tableId, changes); !s) return s;
  // Committed. The writes in place need no sync: a checkpoint syncs the files, and until
  // then the log holds the post. When one fails, the log stays marked as not applied and
  // the next reader or writer replays it.
  units_.clear();
  for (int store : {kMemoFile, kIndexFile, kDataFile}) {
    Store* s = stores_[store];
    if (!s) continue;
    std::vector<uint8_t> run;
    uint64_t runStart = 0;
    auto flush = [&]() -> Status {
      if (run.empty()) return {};
      Status st = s->file().write(runStart, run.data(), run.size());
      run.clear();
      return st;
    };
    for (const Unit& u : units) {
      if (u.store != store) continue;
      if (!run.empty() && runStart + run.size() != u.offset)
        if (Status st = flush(); !st) return {};
      if (run.empty()) runStart = u.offset;
      run.insert(run.end(), u.now.begin(), u.now.end());
    }
    if (Status st = flush(); !st) return {};
  }
  log.markApplied();
  // The files hold what the cache holds: the blocks are ordinary cache entries again.
  for (const Unit& u : units) stores_[u.store]->settle(u.offset, u.now.size());
  return {};
}

// ---------------------------------------------------------------- recovery

Status recoverJournal(File& journal, const std::string& journalName, std::array<File*, 3> files,
                      bool& rolledBack, bool undo) {
  rolledBack = false;
  auto size = journal.size();
  if (!size) return size.status();
  if (*size == 0) return {};
  std::vector<uint8_t> j(*size);
  size_t got = 0;
  if (Status s = journal.read(0, j.data(), j.size(), got); !s) return s;
  j.resize(got);

  struct Entry {
    int file;
    uint64_t offset;
    size_t oldSize, newSize;
    uint32_t newCrc;
    const uint8_t* old;
  };
  std::vector<Entry> entries;
  std::array<uint64_t, 3> oldLength{};
  bool complete = false;
  if (j.size() >= kJournalHeader + 4 && get32(&j[0]) == kJournalMagic &&
      get16(&j[4]) == kJournalVersion && get16(&j[6]) == 3) {
    uint32_t count = get32(&j[8]);
    for (int i = 0; i < 3; ++i) oldLength[i] = get64(&j[24 + 8 * i]);
    size_t at = kJournalHeader;
    bool ok = true;
    for (uint32_t n = 0; n < count && ok; ++n) {
      if (at + kJournalEntryHeader > j.size()) {
        ok = false;
        break;
      }
      const uint8_t* e = &j[at];
      Entry entry{e[0], get64(e + 8), get16(e + 2), get16(e + 4), get32(e + 20),
                  e + kJournalEntryHeader};
      at += kJournalEntryHeader + entry.oldSize;
      // Old bytes exist only below the file's old end, in whole units up to it; anything
      // else did not come from a post and must not steer a write.
      bool shaped = entry.file <= 2 && entry.offset % kJournalUnit == 0 && entry.offset < (uint64_t{1} << 40) &&
                    entry.newSize <= kJournalUnit && entry.oldSize <= kJournalUnit;
      if (shaped) {
        uint64_t oldEnd = oldLength[entry.file];
        uint64_t expectOld = entry.offset < oldEnd ? std::min<uint64_t>(kJournalUnit, oldEnd - entry.offset) : 0;
        shaped = entry.oldSize == expectOld;
      }
      if (!shaped || at > j.size() || checksum(entry.old, entry.oldSize) != get32(e + 16)) {
        ok = false;
        break;
      }
      entries.push_back(entry);
    }
    complete = ok && at + 4 <= j.size() && get32(&j[at]) == checksum(j.data(), at);
  }
  if (!complete) {
    // Cleared, or never synced whole, so its writer had not started writing in place.
    return clearJournal(journal);
  }

  // Settled when every unit already holds its new bytes (the writer died after its
  // last sync but before emptying the journal).
  bool settled = !undo;
  std::vector<uint8_t> buf(kJournalUnit);
  for (const Entry& e : entries) {
    if (!settled) break;
    File* f = files[e.file];
    if (!f) return Status(Code::Damaged, journalName + ": names a file the table lacks");
    size_t n = 0;
    if (Status s = f->read(e.offset, buf.data(), e.newSize, n); !s) return s;
    if (n != e.newSize || fingerprint(buf.data(), n) != e.newCrc) {
      settled = false;
      break;
    }
  }
  if (!settled) {
    for (const Entry& e : entries)
      if (e.oldSize > 0)
        if (Status s = files[e.file]->write(e.offset, e.old, e.oldSize); !s) return s;
    for (int i = 0; i < 3; ++i) {
      if (!files[i]) continue;
      auto len = files[i]->size();
      if (!len) return len.status();
      if (*len > oldLength[i])
        if (Status s = files[i]->truncate(oldLength[i]); !s) return s;
    }
    rolledBack = true;
  }
  for (File* f : files)
    if (f)
      if (Status s = f->sync(); !s) return s;
  if (Status s = clearJournal(journal); !s) return s;
  return journal.sync();
}

Status clearJournal(File& journal) {
  uint8_t zeros[8] = {};
  return journal.write(0, zeros, sizeof zeros);
}

bool journalIsHot(File& journal) {
  uint8_t magic[4];
  size_t got = 0;
  return journal.read(0, magic, sizeof magic, got).isOk() && got == sizeof magic && get32(magic) == kJournalMagic;
}

}  // namespace velmor::table
