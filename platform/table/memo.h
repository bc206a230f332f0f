#pragma once
// The memo file: a header with free lists, then blocks of 2^k bytes (k >= 6), each a
// block header (capacity, length, crc of the text, state, next free block) and the text.
// A changed memo is written to another block; the old one is freed in the same
// transaction, so a row never points at a half-written text.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "format.h"
#include "store.h"

namespace velmor::table {

class MemoFile {
 public:
  explicit MemoFile(Store& store) : store_(store) {}
  Store& store() { return store_; }

  // Damaged when not this table's memo file. Loaded again after another handle's
  // posts, it re-reads the header.
  Status load(uint64_t tableId);
  // Another handle wrote to the file: every text is checked again when next read.
  void forgetChecks() { checked_.clear(); }
  // The store gave back the bytes [from, to): the texts that begin there are checked
  // again (a text is taken as checked only while it lies in one cached block).
  void forgetChecks(uint64_t from, uint64_t to);
  static std::vector<uint8_t> emptyImage(uint64_t tableId);

  Result<std::string> read(uint64_t block, uint32_t length);
  // The text of a block whose length only its header knows (a character field's
  // overflow reference holds the block alone).
  Result<std::string> readWhole(uint64_t block);
  // Writes the text to a free or new block; returns its offset.
  Result<uint64_t> store(Transaction& txn, const std::string& text);
  Status release(Transaction& txn, uint64_t block);
  Status writeHeader(Transaction& txn);  // when store() or release() changed it
  bool headerDirty() const { return dirty_; }

 private:
  Status damaged(uint64_t block, const char* why) const;
  // `length`: what the reference says; nullopt takes the block header's.
  Result<std::string> readBlock(uint64_t block, std::optional<uint32_t> length);

  Store& store_;
  uint64_t tableId_ = 0;
  uint64_t end_ = format::kMemoHeaderSize;
  std::array<uint64_t, format::kMemoClasses> freeHeads_{};
  bool dirty_ = false;
  // Blocks whose text matched its checksum since the cache was last filled, a bit per 64
  // bytes of the file (blocks start on such a boundary): a hash set would cost a cache
  // miss per read.
  std::vector<bool> checked_;
  bool checked(uint64_t block) const { return block % 64 == 0 && block / 64 < checked_.size() && checked_[block / 64]; }
  void markChecked(uint64_t block, uint32_t length);
  uint64_t checkedGeneration_ = ~uint64_t{0};
};

}  // namespace velmor::table
