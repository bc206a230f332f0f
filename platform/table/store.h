#pragma once
// A table's file seen through a block cache, and the transaction that changes the
// files of one table as one unit through the redo log (redolog.h).
//
// Writes go to the cache at once and are remembered per 512-byte unit. commit() puts
// the new bytes of those units in the log as one record (one sync), then writes them in
// place. The undo journal of earlier versions (name.adt-journal) is no longer written;
// one left behind by a writer that died is rolled back by recoverJournal() unless every
// unit it names already holds its new bytes.
#include <array>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "file.h"
#include "redolog.h"

namespace velmor::table {

class Store {
 public:
  static constexpr size_t kBlockSize = 4096;  // what the cache holds and drops as one

  Store(std::string path, std::unique_ptr<File> file);
  const std::string& path() const { return path_; }
  const std::string& name() const { return name_; }  // for messages
  File& file() { return *file_; }

  // Called before the cache reads from the file, so the table can take its read lock.
  void setBeforeFileRead(std::function<Status()> hook) { beforeFileRead_ = std::move(hook); }
  // Called when the bytes [from, to) leave the store's memory while the view stays (a
  // block given back to the budget, or a spare block read past it replaced), so that checks
  // remembered for them are made again on the bytes read next from the file.
  void setOnBlockDropped(std::function<void(uint64_t from, uint64_t to)> hook) { onBlockDropped_ = std::move(hook); }

  // Reads [offset, offset + size); Damaged when the range runs past the end.
  Status read(uint64_t offset, uint8_t* out, size_t size);
  // As read(), but `out` points at the bytes where they lie in one block (no copy), or
  // at `spare` holding a copy. Valid until the store's next read or change.
  Status view(uint64_t offset, size_t size, const uint8_t*& out, std::vector<uint8_t>& spare);
  // Asks the processor to fetch the range where the cache holds it, ahead of a read;
  // reads nothing from the file.
  void prefetch(uint64_t offset, size_t size) const;
  // The range where it lies inside one cached block, else nullptr; reads nothing. Only
  // for hints: the bytes are not checked.
  const uint8_t* cachedAt(uint64_t offset, size_t size) const;
  uint64_t length() const { return length_; }
  Status reloadLength();  // from the file
  void dropCache();
  uint64_t generation() const { return generation_; }  // moves at every dropCache()
  // Drops the cached blocks that hold any of [offset, offset + size) (another handle
  // wrote there); returns the span of whole blocks that may have been dropped.
  std::pair<uint64_t, uint64_t> dropRange(uint64_t offset, size_t size);

  // Used by Transaction only.
  Status writeCached(uint64_t offset, const uint8_t* data, size_t size);
  void setLength(uint64_t length) { length_ = length; }
  // The blocks holding [offset, offset + size) match the file again (their post was
  // written in place): while the process is past its budget they leave the cache.
  void settle(uint64_t offset, size_t size);

  // Every store of the process shares one budget of cached blocks, so that memory
  // follows what is read, not the size of the tables. Blocks a transaction changes stay
  // cached until it is written in place, then are given back while past the budget;
  // past the budget reads go to a few spare blocks of the store instead (below).
  static size_t cachedBytesOfProcess();
  static void setCacheBudget(size_t bytes);  // tests; 0 restores the default
  ~Store();

 private:
  static constexpr size_t kBlock = kBlockSize;
  // `keep`: the block must stay cached (it is about to be changed).
  Status loadBlock(uint64_t block, uint8_t*& out, bool keep);
  void releaseBlocks();
  void dropped(uint64_t block) const;  // tells the hook
  uint8_t* spareHolding(uint64_t block);
  Status loadSpare(uint64_t block, uint8_t*& out);
  void forgetSpares(uint64_t firstBlock, uint64_t endBlock);  // tells the hook
  Status checkRange(uint64_t offset, size_t size) const;  // Damaged past the end

  std::string path_;
  std::string name_;
  std::unique_ptr<File> file_;
  std::function<Status()> beforeFileRead_;
  std::function<void(uint64_t, uint64_t)> onBlockDropped_;
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  size_t cachedBlocks_ = 0;
  // Past the budget reads go to these few blocks, taken in turn, instead of the cache:
  // the pages near an index's root and a walk's next blocks (read ahead in one file
  // read) are then read from the file once instead of at every step, each under the read
  // lock with the files' headers. They serve reads as cached blocks do.
  static constexpr size_t kSpareBlocks = 16, kReadAhead = 8;
  static constexpr uint64_t kNoBlock = ~uint64_t{0};
  std::unique_ptr<uint8_t[]> spare_;
  std::array<uint64_t, kSpareBlocks> spareBlock_{};  // the block each holds, or kNoBlock
  size_t spareHand_ = 0;                              // the next to be taken
  uint64_t nextSequential_ = kNoBlock;                // the block after the last one read
  uint64_t length_ = 0;
  uint64_t generation_ = 0;
};

enum StoreSlot { kDataFile = 0, kMemoFile = 1, kIndexFile = 2 };
using StoreSet = std::array<Store*, 3>;  // data, memo, index; nullptr when absent

class Transaction {
 public:
  explicit Transaction(StoreSet stores);
  Status write(int store, uint64_t offset, const uint8_t* data, size_t size);
  bool touched(int store) const;
  // Commits through the redo log (one sync), then writes the files in place. A failure
  // means the post did not happen and the files are untouched (apart from zeros grown
  // past their contents); the caller abandons the transaction.
  Status commit(RedoLog& log, uint64_t tableId);
  // Forgets the cached changes (the files themselves are untouched or rolled back).
  void abandon();

 private:
  StoreSet stores_;
  std::array<uint64_t, 3> oldLength_{};
  std::set<std::pair<int, uint64_t>> units_;  // (store, 512-byte unit) changed
};

// Rolls back or settles a journal left in `journal`. `files` are the table's data,
// memo and index files (nullptr when absent). Afterwards the journal is empty.
// `rolledBack` tells whether any file was changed. `undo`: roll back even when every
// unit already holds its new bytes (the writer's own post failed at its last sync).
// A journal holds a post when it begins with the journal magic; clearing overwrites it.
bool journalIsHot(File& journal);
Status clearJournal(File& journal);

Status recoverJournal(File& journal, const std::string& journalName, std::array<File*, 3> files,
                      bool& rolledBack, bool undo = false);

}  // namespace velmor::table
