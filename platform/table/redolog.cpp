// The redo log. Layout (docs/table-format.md):
//   header (64 bytes at 0): u32 magic, u16 version, u16 spare, u64 table id, u64 base,
//                           u64 committed, u64 applied, u64 end, 12 spare, u32 crc
//   records from 512: u32 magic, u32 units, u64 seq, u64 table id, u32 length, u32 spare,
//                     then per unit u8 file, u8 spare, u16 length, u32 spare, u64 offset
//                     and its bytes, then u32 crc of the record before it
#include "redolog.h"

#include <cstring>

#include "format.h"

namespace velmor::table {

using namespace format;

namespace {

constexpr uint64_t kCheckpointPosts = 64;
constexpr uint64_t kCheckpointBytes = uint64_t{4} << 20;
constexpr uint64_t kGrowthStep = uint64_t{1} << 20;

// The length of the record at `r` when it is whole and of this key, else 0.
uint32_t wholeRecord(const uint8_t* r, size_t available, uint64_t tableId) {
  if (available < kRecordHeader + 4) return 0;
  const uint32_t length = get32(r + 24);
  if (get32(r) != kRecordMagic || get64(r + 16) != tableId || length < kRecordHeader + 4 || length > available ||
      get32(r + length - 4) != checksum(r, length - 4))
    return 0;
  return length;
}

}  // namespace

RedoLog::RedoLog(std::unique_ptr<File> file, std::string path)
    : file_(std::move(file)), path_(std::move(path)), name_(baseName(path_)) {}

Result<std::unique_ptr<RedoLog>> RedoLog::open(const std::string& path, bool create) {
  FileSystem& fs = fileSystem();
  const bool existed = fs.exists(path);
  if (!existed && !create) return Status(Code::NotFound, baseName(path) + ": file not found");
  auto f = fs.open(path, FileSystem::Mode::Create);
  if (!f) return f.status();
  if (!existed)
    if (Status s = fs.syncFolderOf(path); !s) return s;
  std::unique_ptr<RedoLog> log(new RedoLog(std::move(*f), path));
  auto size = log->file_->size();
  if (!size) return size.status();
  log->size_ = *size;
  return log;
}

void RedoLog::resetHeader(uint64_t tableId) {
  header_ = Header{};
  header_.tableId = tableId;
  header_.end = kLogStart;
}

bool RedoLog::readHeader(uint64_t tableId) {
  uint8_t h[kLogHeader];
  size_t got = 0;
  torn_ = false;
  headerValid_ = file_->read(0, h, sizeof h, got).isOk() && got == sizeof h && get32(&h[lh::magic]) == kLogMagic &&
                 get16(&h[lh::version]) == kLogVersion;
  if (headerValid_ && get32(&h[lh::checksum]) != checksum(h, lh::checksum)) {
    // Cut short by a power loss while it was rewritten: the records tell what it said.
    torn_ = true;
    headerValid_ = false;
  }
  if (headerValid_ && get64(&h[lh::tableId]) != tableId) headerValid_ = false;  // another table's
  if (!headerValid_) {
    resetHeader(tableId);
    return false;
  }
  header_.tableId = tableId;
  header_.base = get64(&h[lh::base]);
  header_.committed = get64(&h[lh::committed]);
  header_.applied = get64(&h[lh::applied]);
  header_.end = get64(&h[lh::end]);
  return true;
}

Status RedoLog::writeHeader(const Header& hd) {
  uint8_t h[kLogHeader] = {};
  put32(&h[lh::magic], kLogMagic);
  put16(&h[lh::version], kLogVersion);
  put64(&h[lh::tableId], hd.tableId);
  put64(&h[lh::base], hd.base);
  put64(&h[lh::committed], hd.committed);
  put64(&h[lh::applied], hd.applied);
  put64(&h[lh::end], hd.end);
  put32(&h[lh::checksum], checksum(h, lh::checksum));
  Status s = file_->write(0, h, sizeof h);
  if (s) {
    headerValid_ = true;
    torn_ = false;
  }
  return s;
}

bool RedoLog::behind(uint64_t tableId) {
  readHeader(tableId);
  return torn_ || header_.committed > header_.applied;
}

bool RedoLog::holdsPosts(uint64_t tableId) {
  readHeader(tableId);
  return torn_ || header_.committed >= header_.base;
}

bool RedoLog::checkpointDue() const {
  return header_.committed + 1 - header_.base >= kCheckpointPosts || header_.end >= kCheckpointBytes;
}

Status RedoLog::commit(uint64_t tableId, const std::vector<Change>& changes) {
  if (changes.empty()) return {};
  readHeader(tableId);
  const Header before = header_;
  Header after = header_;
  after.committed = before.committed + 1;

  size_t length = kRecordHeader + 4;
  for (const Change& c : changes) length += kRecordUnitHeader + c.size;
  std::vector<uint8_t> r(length);
  put32(&r[0], kRecordMagic);
  put32(&r[4], static_cast<uint32_t>(changes.size()));
  put64(&r[8], after.committed);
  put64(&r[16], tableId);
  put32(&r[24], static_cast<uint32_t>(length));
  size_t at = kRecordHeader;
  for (const Change& c : changes) {
    put8(&r[at], static_cast<uint8_t>(c.file));
    put16(&r[at + 2], static_cast<uint16_t>(c.size));
    put64(&r[at + 8], c.offset);
    std::memcpy(&r[at + kRecordUnitHeader], c.data, c.size);
    at += kRecordUnitHeader + c.size;
  }
  put32(&r[at], checksum(r.data(), at));
  after.end = before.end + length;

  // The log grows in steps of zeros written and synced ahead, so that a post's sync
  // changes no file size (which would cost a file-system journal commit as well).
  if (after.end > size_) {
    const uint64_t target = (after.end + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
    std::vector<uint8_t> zeros(target - size_, 0);
    if (Status s = file_->write(size_, zeros.data(), zeros.size()); !s) return s;
    if (Status s = file_->sync(); !s) return s;
    size_ = target;
  }
  Status s = file_->write(before.end, r.data(), r.size());
  if (s) s = writeHeader(after);
  if (s) s = file_->sync();
  if (!s) {
    writeHeader(before);  // the record is past the end again: never replayed
    return s;
  }
  header_ = after;
  return {};
}

void RedoLog::markApplied() {
  header_.applied = header_.committed;
  writeHeader(header_);  // when it fails, the post is replayed once more: harmless
}

Status RedoLog::replay(uint64_t tableId, std::array<File*, 3> files, bool all) {
  readHeader(tableId);
  const bool scanAll = torn_;
  const uint64_t from = scanAll || all ? header_.base : header_.applied + 1;
  const uint64_t upTo = scanAll ? ~uint64_t{0} : header_.committed;
  if (!scanAll && from > upTo) return {};

  const uint64_t stop = scanAll ? size_ : header_.end;
  std::vector<uint8_t> log(stop > kLogStart ? stop - kLogStart : 0);
  size_t got = 0;
  if (Status s = file_->read(kLogStart, log.data(), log.size(), got); !s) return s;
  log.resize(got);

  size_t pos = 0;
  uint64_t expect = scanAll ? 0 : header_.base;  // 0: whatever the first record says
  uint64_t first = 0, last = 0;
  while (pos < log.size()) {
    const uint8_t* r = &log[pos];
    const uint32_t length = wholeRecord(r, log.size() - pos, tableId);
    if (length == 0) break;  // a torn tail, or what was there before the last checkpoint
    const uint64_t seq = get64(r + 8);
    if ((expect != 0 && seq != expect) || seq > upTo) break;
    const uint32_t units = get32(r + 4);
    if (seq >= from) {
      size_t at = kRecordHeader;
      for (uint32_t u = 0; u < units; ++u) {
        const uint8_t* e = r + at;
        const uint8_t file = e[0];
        const uint16_t size = get16(e + 2);
        const uint64_t offset = get64(e + 8);
        // A post grows the files before its record is written, so its units lie inside them.
        Result<uint64_t> fileSize = file <= 2 && files[file] ? files[file]->size() : Result<uint64_t>(0);
        if (!fileSize) return fileSize.status();
        if (at + kRecordUnitHeader + size > length - 4 || file > 2 || !files[file] || size > kJournalUnit ||
            offset + size > *fileSize)
          return Status(Code::Damaged, name_ + ": post " + std::to_string(seq) + " is damaged");
        if (Status s = files[file]->write(offset, e + kRecordUnitHeader, size); !s) return s;
        at += kRecordUnitHeader + size;
      }
    }
    if (first == 0) first = seq;
    last = seq;
    expect = seq + 1;
    pos += length;
  }
  if (scanAll) {
    // Rebuilt from the records found; the caller checkpoints.
    header_.base = first ? first : 1;
    header_.committed = first ? last : 0;
    header_.end = kLogStart + pos;
  } else if (first == 0 || last < upTo) {
    // After a power loss the header can be on disk without the record it names: that
    // post's sync never returned, so it was never reported done. It is dropped.
    header_.committed = first == 0 ? header_.base - 1 : last;
    header_.end = kLogStart + pos;
  }
  header_.applied = header_.committed;
  torn_ = false;
  return writeHeader(header_);
}

RedoLog::Mark RedoLog::mark() const {
  if (!headerValid_ || torn_ || header_.applied != header_.committed) return {};
  return Mark{true, header_.committed, header_.end};
}

bool RedoLog::unitsSince(uint64_t tableId, const Mark& since, std::vector<Unit>& units, Mark& now) {
  units.clear();
  if (!since.known || !readHeader(tableId) || torn_ || file_->identity() != fileSystem().identityOf(path_))
    return false;
  const Header& h = header_;
  // Sequence numbers only grow while the log lives, and a checkpoint starts the records
  // over at 512 with base = committed + 1: a base past since + 1 means records are gone.
  if (h.committed < since.seq || h.base > since.seq + 1 || h.applied != h.committed) return false;
  const uint64_t start = h.base == since.seq + 1 ? kLogStart : since.end;
  if (start < kLogStart || start > h.end) return false;
  std::vector<uint8_t> records(h.end - start);
  size_t got = 0;
  if (!file_->read(start, records.data(), records.size(), got) || got != records.size()) return false;

  uint64_t expect = since.seq + 1;
  size_t pos = 0;
  while (pos < records.size()) {
    const uint8_t* r = &records[pos];
    const uint32_t length = wholeRecord(r, records.size() - pos, tableId);
    if (length == 0 || get64(r + 8) != expect) return false;
    const uint32_t count = get32(r + 4);
    size_t at = kRecordHeader;
    for (uint32_t u = 0; u < count; ++u) {
      if (at + kRecordUnitHeader > length - 4) return false;
      const uint8_t* e = r + at;
      const Unit unit{e[0], get64(e + 8), get16(e + 2)};
      if (unit.file > 2 || unit.size > kJournalUnit || at + kRecordUnitHeader + unit.size > length - 4) return false;
      units.push_back(unit);
      at += kRecordUnitHeader + unit.size;
    }
    ++expect;
    pos += length;
  }
  if (expect != h.committed + 1) return false;
  now = Mark{true, h.committed, h.end};
  return true;
}

Status RedoLog::checkpoint(uint64_t tableId, std::array<File*, 3> files) {
  // A post whose writes in place failed goes in place first.
  if (behind(tableId))
    if (Status s = replay(tableId, files, false); !s) return s;
  for (File* f : files)
    if (f)
      if (Status s = f->sync(); !s) return s;
  header_.base = header_.committed + 1;
  header_.applied = header_.committed;
  header_.end = kLogStart;
  // Synced, so that the next post may write over the records of this one's posts.
  if (Status s = writeHeader(header_); !s) return s;
  return file_->sync();
}

}  // namespace velmor::table
