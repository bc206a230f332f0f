// Memo blocks. Header (512 bytes): u32 magic, u16 version, u64 table id at 8, u64 end of
// the allocated blocks at 16, 40 x u64 free-list heads at 24, u32 crc at 344.
#include "memo.h"

#include <cstring>

namespace velmor::table {

using namespace format;

namespace {

constexpr uint64_t kMaxMemo = uint64_t{1} << 30;

// The smallest k for which 64 << k holds `bytes`. For example, 64 gives 0, 65 gives 1, and 200
// gives 2 (256 bytes). A power-of-two capacity of at least 64 maps back to its own class.
int classOf(uint64_t bytes) {
  int k = 0;
  while ((uint64_t{64} << k) < bytes) ++k;
  return k;
}

// Zeroes the whole header so that spare bytes read as zero, then ends it with a checksum over the
// bytes before that field, which load compares.
void putHeader(uint8_t* h, uint64_t tableId, uint64_t end, const std::array<uint64_t, kMemoClasses>& heads) {
  std::memset(h, 0, kMemoHeaderSize);
  put32(h + mh::magic, kMemoMagic);
  put16(h + mh::version, kMemoVersion);
  put64(h + mh::tableId, tableId);
  put64(h + mh::end, end);
  for (size_t i = 0; i < kMemoClasses; ++i) put64(h + mh::freeHeads + 8 * i, heads[i]);
  put32(h + mh::checksum, checksum(h, mh::checksum));
}

}  // namespace

std::vector<uint8_t> MemoFile::emptyImage(uint64_t tableId) {
  std::vector<uint8_t> h(kMemoHeaderSize);
  // A new file's allocated area ends right after its header, and every free-list head is zero.
  putHeader(h.data(), tableId, kMemoHeaderSize, {});
  return h;
}

Status MemoFile::load(uint64_t tableId) {
  const std::string& name = store_.name();
  auto bad = [&](const std::string& why) { return Status(Code::Damaged, name + ": " + why); };
  uint8_t h[kMemoHeaderSize];
  if (store_.length() < kMemoHeaderSize) return bad("file is truncated");
  if (Status s = store_.read(0, h, kMemoHeaderSize); !s) return s;
  if (get32(h + mh::magic) != kMemoMagic) return bad("not a memo file");
  if (get16(h + mh::version) != kMemoVersion) return bad("unknown memo format version");
  // The table id is compared only after the checksum, so a torn header is reported as damaged
  // rather than as another table's.
  if (get32(h + mh::checksum) != checksum(h, mh::checksum)) return bad("header is damaged");
  if (get64(h + mh::tableId) != tableId) return bad("belongs to another table");
  end_ = get64(h + mh::end);
  if (end_ < kMemoHeaderSize || end_ > store_.length()) return bad("file is truncated");
  for (size_t i = 0; i < kMemoClasses; ++i) freeHeads_[i] = get64(h + mh::freeHeads + 8 * i);
  tableId_ = tableId;
  dirty_ = false;
  return {};
}

Status MemoFile::damaged(uint64_t block, const char* why) const {
  return Status(Code::Damaged, store_.name() + ": memo at " + std::to_string(block) + " " + why);
}

Result<std::string> MemoFile::read(uint64_t block, uint32_t length) { return readBlock(block, length); }

Result<std::string> MemoFile::readWhole(uint64_t block) { return readBlock(block, std::nullopt); }

// Checks the block header before reading any text. The block must be in the used state, carry the
// expected length, and have a power-of-two capacity of at least 64. Its text and its capacity must
// both end within end_.
Result<std::string> MemoFile::readBlock(uint64_t block, std::optional<uint32_t> expected) {
  if (block < kMemoHeaderSize || block + kMemoBlockHeader > end_) return damaged(block, "is out of range");
  uint8_t h[kMemoBlockHeader];
  if (Status s = store_.read(block, h, sizeof h); !s) return s;
  uint64_t capacity = get32(h);
  const uint32_t length = expected.value_or(get32(h + 4));
  if (get32(h + 12) != kMemoBlockUsed || get32(h + 4) != length || capacity < 64 ||
      (capacity & (capacity - 1)) != 0 || kMemoBlockHeader + uint64_t{length} > capacity ||
      block + capacity > end_)
    return damaged(block, "is damaged");
  std::string text(length, '\0');
  if (Status s = store_.read(block + kMemoBlockHeader, reinterpret_cast<uint8_t*>(text.data()), length); !s)
    return s;
  // A new store generation means the checked bits may describe bytes no longer cached, so they are
  // all dropped.
  if (checkedGeneration_ != store_.generation()) {
    checked_.clear();
    checkedGeneration_ = store_.generation();
  }
  // Only a block not yet marked pays for the checksum over its text.
  if (!checked(block)) {
    if (checksum(reinterpret_cast<const uint8_t*>(text.data()), length) != get32(h + 8))
      return damaged(block, "is damaged");
    markChecked(block, length);
  }
  return text;
}

void MemoFile::markChecked(uint64_t block, uint32_t length) {
  if (block % 64 != 0) return;  // not a block's place: never taken as checked
  // A text across two cache blocks is checked at every read, so that the cache giving
  // back one block forgets exactly the texts that begin in it.
  const uint64_t last = block + kMemoBlockHeader + length - 1;
  if (block / Store::kBlockSize != last / Store::kBlockSize) return;
  // Sized from end_ so that any block up to the current end fits without another resize.
  if (block / 64 >= checked_.size()) checked_.resize(end_ / 64 + 1);
  checked_[block / 64] = true;
}

void MemoFile::forgetChecks(uint64_t from, uint64_t to) {
  // Rounds `from` up to a 64-byte boundary and clears each bit whose place lies in [from, to). For
  // example, from 100 and to 300 clear the bits for 128, 192 and 256.
  for (uint64_t at = (from + 63) / 64; at < checked_.size() && at * 64 < to; ++at) checked_[at] = false;
}

Result<uint64_t> MemoFile::store(Transaction& txn, const std::string& text) {
  if (text.size() > kMaxMemo) return Status(Code::Invalid, store_.name() + ": memo text is too long");
  int k = classOf(kMemoBlockHeader + text.size());
  uint64_t capacity = uint64_t{64} << k;
  uint64_t block = freeHeads_[k];
  uint8_t h[kMemoBlockHeader];
  // A free block of this class is taken only after its header shows the matching capacity and the
  // free state; its next link becomes the new head. With no free block, the block is cut from
  // end_, growing the allocated area.
  if (block != 0) {
    if (block < kMemoHeaderSize || block + capacity > end_) return damaged(block, "free list is damaged");
    if (Status s = store_.read(block, h, sizeof h); !s) return s;
    if (get32(h) != capacity || get32(h + 12) != kMemoBlockFree) return damaged(block, "free list is damaged");
    freeHeads_[k] = get64(h + 16);
  } else {
    block = end_;
    end_ += capacity;
  }
  dirty_ = true;
  // Only the block header and the text are written; the rest of the capacity is left as it was.
  std::vector<uint8_t> data(kMemoBlockHeader + text.size());
  put32(&data[0], static_cast<uint32_t>(capacity));
  put32(&data[4], static_cast<uint32_t>(text.size()));
  put32(&data[8], checksum(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  put32(&data[12], kMemoBlockUsed);
  put64(&data[16], 0);
  if (!text.empty()) std::memcpy(&data[kMemoBlockHeader], text.data(), text.size());
  if (Status s = txn.write(kMemoFile, block, data.data(), data.size()); !s) return s;
  if (block + capacity > store_.length()) {
    // Grow the file to the block's end so `end` never points past the file.
    uint8_t zero = 0;
    if (Status s = txn.write(kMemoFile, block + capacity - 1, &zero, 1); !s) return s;
  }
  return block;
}

Status MemoFile::release(Transaction& txn, uint64_t block) {
  if (block < kMemoHeaderSize || block + kMemoBlockHeader > end_) return damaged(block, "is out of range");
  uint8_t h[kMemoBlockHeader];
  if (Status s = store_.read(block, h, sizeof h); !s) return s;
  uint64_t capacity = get32(h);
  if (get32(h + 12) != kMemoBlockUsed || capacity < 64 || (capacity & (capacity - 1)) != 0)
    return damaged(block, "is damaged");
  // The capacity was checked to be a power of two of at least 64, so classOf gives back the class
  // store() took it from.
  int k = classOf(capacity);
  // Pushes the block onto its class's free list by rewriting only its block header. The new head
  // waits in freeHeads_ until writeHeader, which is why dirty_ is set.
  put32(h + 12, kMemoBlockFree);
  put64(h + 16, freeHeads_[k]);
  freeHeads_[k] = block;
  dirty_ = true;
  return txn.write(kMemoFile, block, h, sizeof h);
}

Status MemoFile::writeHeader(Transaction& txn) {
  uint8_t h[kMemoHeaderSize];
  putHeader(h, tableId_, end_, freeHeads_);
  dirty_ = false;
  return txn.write(kMemoFile, 0, h, sizeof h);
}

}  // namespace velmor::table
