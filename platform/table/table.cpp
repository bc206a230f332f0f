// The table: one handle over name.adt (+ .adm, .adi). It caches what it read; when the
// header's change counter moved, it drops what the other handles' posts wrote (as the
// redo log tells) or, when that cannot be told, the whole cache. It takes the write byte
// shared while it fills its cache from the files and exclusive for a post; every post
// is one Transaction committed through the redo log (name.adt-log).
#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>

#include "btree.h"
#include "file.h"
#include "format.h"
#include "keys.h"
#include "memo.h"
#include "redolog.h"
#include "store.h"
#include "table.h"
#include "tablefile.h"
#include "text.h"

namespace velmor::table {

using namespace format;

std::string siblingPath(const std::string& adtPath, const char* extension) {
  std::string base = adtPath;
  if (base.size() >= 4 && sameName(std::string_view(base).substr(base.size() - 4), ".adt"))
    base.resize(base.size() - 4);
  return base + extension;
}

Status waitForLock(File& file, uint64_t byte, LockKind kind, const std::string& name) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + milliseconds(3000);
  for (int attempt = 0;; ++attempt) {
    Status s = file.tryLock(byte, 1, kind);
    if (s.isOk() || s.code() != Code::Locked) return s;
    if (steady_clock::now() >= deadline)
      return Status(Code::Busy, name + ": the table is busy (another user is writing to it)");
    std::this_thread::sleep_for(attempt < 20 ? microseconds(50) : milliseconds(1));
  }
}

struct Table::Impl {
  std::string path, name, journalPath, logPath, memoPath, indexPath;
  Layout layout;
  Counters counters;
  std::unique_ptr<Store> data, memoStore, indexStore;
  std::unique_ptr<MemoFile> memo;
  std::unique_ptr<IndexFile> index;
  std::unique_ptr<File> journal;  // the undo journal of earlier versions, when there
  std::unique_ptr<RedoLog> log;
  uint64_t logTableId = 0;  // the key the log's records must carry (see open)
  std::set<RowId> rowLocks;
  int readDepth = 0;
  bool readLocked = false;
  bool writeLocked = false;
  bool indexReady = false;
  bool forceReload = false;

  struct ReadScope {
    Impl& t;
    explicit ReadScope(Impl& table) : t(table) { ++t.readDepth; }
    ~ReadScope() { t.endRead(); }
  };

  void endRead() {
    if (--readDepth > 0) return;
    viewMoved = false;
    reloadFailure = {};
    if (readLocked) {
      data->file().unlock(kWriteLockByte, 1);
      readLocked = false;
    }
  }

  // The read depth of the open read session (Table::ReadSession), 0 when there is none.
  // Its operations run as outermost ones: between two of them no reader of the view is
  // running.
  int sessionDepth = 0;

  // Another handle's post, found by a cache fill in the middle of an operation. The
  // operation's memo and index readers may be running, and what it read so far belongs
  // to the old view, so the reload waits for readOperation() to run it again.
  bool viewMoved = false;
  Status reloadFailure;  // of that reload: every cache fill of the second run fails with it

  // Runs one public read operation on one view of the table. When a cache fill inside it
  // found the table changed, the view is reloaded (no reader of the old one is running
  // any more) and the operation runs once more, with the read lock still held so that
  // nothing can move again before it ends.
  template <typename Op>
  auto readOperation(Op op) -> decltype(op()) {
    ReadScope scope(*this);
    walkFault = {};
    auto result = op();
    if (!viewMoved || readDepth > sessionDepth + 1) return result;  // an outer operation runs it again
    viewMoved = false;
    if (Status s = refreshView(); !s) {
      forceReload = true;
      reloadFailure = s;
    }
    walkFault = {};
    return op();
  }

  StoreSet stores() { return {data.get(), memoStore.get(), indexStore.get()}; }

  void hook(Store& store) {
    store.setBeforeFileRead([this] { return beforeCacheFill(); });
    store.setOnBlockDropped([this, &store](uint64_t from, uint64_t to) { forgetChecksIn(store, from, to); });
  }

  // The store no longer holds the bytes [from, to): what was checked in them is checked
  // again when next read, for the file may hold other bytes there.
  void forgetChecksIn(const Store& store, uint64_t from, uint64_t to) {
    if (&store == data.get()) forgetSlotChecks(from, to);
    if (&store == memoStore.get() && memo) memo->forgetChecks(from, to);
    if (&store == indexStore.get() && index) index->forgetChecks(from, to);
  }

  void dropCaches() {
    ++viewVersion;
    for (Store* s : stores())
      if (s) s->dropCache();
  }

  // The key of the row each tag's walk returned last, so the next step needs no read.
  struct LastStep {
    RowId row = 0;
    std::string key;
    uint64_t version = ~uint64_t{0};
  };
  std::vector<LastStep> lastSteps;
  uint64_t viewVersion = 0;  // moves at every cache drop and every post

  // A cache fill reads the files: under the read lock, and only from the view the cache
  // holds. The first fill of an operation takes the lock and looks at the change counter.
  Status beforeCacheFill() {
    if (!reloadFailure.isOk()) return reloadFailure;
    if (writeLocked || readLocked) return {};
    if (Status s = waitForLock(data->file(), kWriteLockByte, LockKind::Shared, name); !s) return s;
    readLocked = true;
    bool moved = false;
    if (Status s = lookAtHeader(moved); !s) return s;
    if (!moved) return {};
    viewMoved = true;
    return Status(Code::Busy, name + ": the table changed during the read");
  }

  Status lockAndRefresh() {
    if (!writeLocked && !readLocked) {
      if (Status s = waitForLock(data->file(), kWriteLockByte, LockKind::Shared, name); !s) return s;
      readLocked = true;
    }
    return refreshView();
  }

  // Opens the memo or index file when it is there; absent is not an error here.
  Status openOptional(const std::string& filePath, std::unique_ptr<Store>& store) {
    auto f = fileSystem().open(filePath, FileSystem::Mode::Existing);
    if (!f) {
      store.reset();
      return f.status().code() == Code::NotFound ? Status() : f.status();
    }
    store = std::make_unique<Store>(filePath, std::move(*f));
    hook(*store);
    return store->reloadLength();
  }

  // True when an undo journal of an earlier version holds a post: its writer died (or
  // failed) mid-post.
  bool journalHot() {
    if (!journal) {
      auto f = fileSystem().open(journalPath, FileSystem::Mode::Existing);
      if (!f) return false;
      journal = std::move(*f);
    }
    return journalIsHot(*journal);
  }

  std::array<File*, 3> files() {
    return {&data->file(), memoStore ? &memoStore->file() : nullptr, indexStore ? &indexStore->file() : nullptr};
  }

  // Holding the write byte: writes in place what a writer that died left committed in
  // the log, then tells whether the view must be reloaded (another handle changed the
  // table); `header` gets the table header's counters as they are now.
  Status lookAtHeader(bool& moved, Counters* header = nullptr) {
    if (Status s = catchUpLog(); !s) return s;
    uint8_t fixed[kTableFixedHeader];
    size_t got = 0;
    if (Status s = data->file().read(0, fixed, sizeof fixed, got); !s) return s;
    if (got < sizeof fixed) return Status(Code::Damaged, name + ": file is truncated");
    Counters c;
    uint32_t headerSize, fieldCount, indexCount;
    if (Status s = decodeFixedHeader(fixed, name, c, headerSize, fieldCount, indexCount); !s) return s;
    moved = forceReload || c.changeCounter != counters.changeCounter;
    if (moved && (headerSize != layout.headerSize || fieldCount != layout.fields.size()))
      return Status(Code::Damaged, name + ": header is damaged");
    if (header) *header = c;
    return {};
  }

  // Only where no memo or index reader is running: the start of an operation or a post.
  Status refreshView() {
    bool moved = false;
    Counters c;
    if (Status s = lookAtHeader(moved, &c); !s) return s;
    return moved ? reload(c) : Status();
  }

  Status reload(const Counters& c) {
    const bool partly = !forceReload && dropBlocksPostsWrote(c);
    forceReload = false;
    viewMark = {};  // until the view is whole again
    if (partly)
      ++viewVersion;
    else
      dropCaches();
    counters = c;
    if (Status s = data->reloadLength(); !s) return s;
    if (data->length() < layout.headerSize + uint64_t{counters.slotCount} * layout.slotSize)
      return Status(Code::Damaged, name + ": file is truncated");
    if (partly) {
      // The same readers, on the same files: their headers are read again.
      if (memo)
        if (Status s = memo->load(counters.tableId); !s) return s;
      if (index) indexReady = index->load(layout.tags, counters.tableId, counters.indexStamp).isOk();
    } else if (Status s = reloadReaders(); !s) {
      return s;
    }
    viewMark = log ? log->mark() : RedoLog::Mark{};
    return {};
  }

  // The log as it stood when the view was last loaded or this handle last posted: the
  // posts after it are other handles'.
  RedoLog::Mark viewMark;

  // After other handles' posts, drops only the cached blocks they wrote, as their log
  // records tell. False, with nothing dropped, when that cannot be told for sure (the
  // caller drops everything): the log checkpointed past the view or not the same log,
  // a file replaced, grown or cut, a post that is not in the log (the change counter
  // moved by more than the log's posts).
  bool dropBlocksPostsWrote(const Counters& c) {
    if (!log || !viewMark.known || c.tableId != counters.tableId) return false;
    if (layout.hasMemo && !memo) return false;
    if (!layout.tags.empty() && (!index || !indexReady)) return false;
    const StoreSet set = stores();
    const std::array<const std::string*, 3> paths = {&path, &memoPath, &indexPath};
    for (int i = 0; i < 3; ++i) {
      if (!set[i]) continue;
      auto size = set[i]->file().size();
      if (!size || *size != set[i]->length() || set[i]->file().identity() != fileSystem().identityOf(*paths[i]))
        return false;
    }
    std::vector<RedoLog::Unit> units;
    RedoLog::Mark now;
    if (!log->unitsSince(logTableId, viewMark, units, now)) return false;
    if (now.seq - viewMark.seq != c.changeCounter - counters.changeCounter) return false;
    for (const RedoLog::Unit& u : units)
      if (!set[u.file] || u.offset + u.size > set[u.file]->length()) return false;
    for (const RedoLog::Unit& u : units) {
      auto [from, to] = set[u.file]->dropRange(u.offset, u.size);
      if (u.file == kDataFile) forgetSlotChecks(from, to);
      if (u.file == kMemoFile && memo) memo->forgetChecks();
      if (u.file == kIndexFile && index) index->forgetPages(from, to);
    }
    return true;
  }

  // The slots lying in [from, to) of the data file are checked again when next read.
  void forgetSlotChecks(uint64_t from, uint64_t to) {
    if (slotCheckedGeneration != data->generation() || to <= layout.headerSize) return;
    const uint64_t first = from <= layout.headerSize ? 0 : (from - layout.headerSize) / layout.slotSize;
    const uint64_t end = std::min<uint64_t>((to - layout.headerSize + layout.slotSize - 1) / layout.slotSize,
                                            slotChecked.size());
    for (uint64_t slot = first; slot < end; ++slot) slotChecked[slot] = 0;
  }

  Status reloadReaders() {
    if (layout.hasMemo) {
      // The reader refers to its store: drop it before the store can be replaced, so
      // that a reload failing half-way leaves no reader on a freed store.
      memo.reset();
      if (memoStore && memoStore->file().identity() != fileSystem().identityOf(memoPath))
        if (Status s = openOptional(memoPath, memoStore); !s) return s;
      if (!memoStore) return Status(Code::Damaged, baseName(memoPath) + ": memo file is missing");
      if (Status s = memoStore->reloadLength(); !s) return s;
      memo = std::make_unique<MemoFile>(*memoStore);
      if (Status s = memo->load(counters.tableId); !s) return s;
    }
    return reloadIndex();
  }

  Status reloadIndex() {
    indexReady = false;
    index.reset();  // as for the memo reader: never left on a replaced store
    if (layout.tags.empty()) return {};
    if (!indexStore || indexStore->file().identity() != fileSystem().identityOf(indexPath))
      if (Status s = openOptional(indexPath, indexStore); !s) return s;
    if (!indexStore) return {};
    if (Status s = indexStore->reloadLength(); !s) return s;
    index = std::make_unique<IndexFile>(*indexStore);
    indexReady = index->load(layout.tags, counters.tableId, counters.indexStamp).isOk();
    return {};
  }

  // Runs `repair` holding the write byte exclusive: a reader trades its shared lock for
  // it and back.
  template <typename Repair>
  Status underWriteLock(Repair repair) {
    bool wasShared = readLocked && !writeLocked;
    if (wasShared) {
      data->file().unlock(kWriteLockByte, 1);
      readLocked = false;
      if (Status s = waitForLock(data->file(), kWriteLockByte, LockKind::Exclusive, name); !s) return s;
    }
    Status result = repair();
    if (wasShared) {
      // Back to shared: converting our own exclusive lock always succeeds.
      data->file().tryLock(kWriteLockByte, 1, LockKind::Shared);
      readLocked = true;
    }
    return result;
  }

  Status recoverHotJournal() {
    return underWriteLock([&] { return rollBackJournal(); });
  }

  // The log, once some post created it; `create` for a post. Reading writes nothing.
  Status openLog(bool create) {
    if (log) return {};
    auto opened = RedoLog::open(logPath, create);
    if (!opened) return opened.status().code() == Code::NotFound ? Status() : opened.status();
    log = std::move(*opened);
    return {};
  }

  Status catchUpLog() {
    if (Status s = openLog(false); !s) return s;
    if (!log || !log->behind(logTableId)) return {};
    return underWriteLock([&] {
      forceReload = true;
      return log->replay(logTableId, files(), false);
    });
  }

  // At open, when no other handle has the table open: the files may lack what was
  // written since the last checkpoint (the machine may have lost power), so every post
  // the log holds is written again, and the files are synced.
  Status replayWholeLog() {
    if (Status s = openLog(false); !s) return s;
    if (!log || !log->holdsPosts(logTableId)) return {};
    return underWriteLock([&] {
      forceReload = true;
      if (Status s = log->replay(logTableId, files(), true); !s) return s;
      return log->checkpoint(logTableId, files());
    });
  }

  // When the last handle closes, the files are synced and the log emptied, so that a
  // table at rest needs no replay. Skipped when a writer holds the table.
  void checkpointOnClose() {
    if (!log || data->file().lockedByOthers(kOpenLockByte, LockKind::Exclusive)) return;
    if (!data->file().tryLock(kWriteLockByte, 1, LockKind::Exclusive)) return;
    if (log->holdsPosts(logTableId)) log->checkpoint(logTableId, files());  // replays what lags behind first
    data->file().unlock(kWriteLockByte, 1);
  }

  Status openJournal() {
    if (journal) return {};
    bool existed = fileSystem().exists(journalPath);
    auto f = fileSystem().open(journalPath, FileSystem::Mode::Create);
    if (!f) return f.status();
    journal = std::move(*f);
    if (!existed) return fileSystem().syncFolderOf(journalPath);
    return {};
  }

  // `undo`: our own post failed, so its journal is rolled back even when every unit
  // reached the files (a sync failed, so they may not be on disk).
  Status rollBackJournal(bool undo = false) {
    if (Status s = openJournal(); !s) return s;
    bool rolledBack = false;
    Status s = recoverJournal(*journal, baseName(journalPath),
                              {&data->file(), memoStore ? &memoStore->file() : nullptr,
                               indexStore ? &indexStore->file() : nullptr},
                              rolledBack, undo);
    forceReload = true;
    return s;
  }

  // ---------------------------------------------------------------- writing

  Status beginWrite() {
    if (Status s = waitForLock(data->file(), kWriteLockByte, LockKind::Exclusive, name); !s) return s;
    writeLocked = true;
    readLocked = false;
    if (journalHot())
      if (Status s = rollBackJournal(); !s) {
        endWrite();
        return s;
      }
    if (Status s = refreshView(); !s) {
      endWrite();
      return s;
    }
    if (!layout.tags.empty() &&
        (!indexStore || indexStore->file().identity() != fileSystem().identityOf(indexPath))) {
      if (Status s = reloadIndex(); !s) {
        endWrite();
        return s;
      }
    }
    if (!layout.tags.empty() && !indexReady)
      if (Status s = rebuildIndex(); !s) {
        endWrite();
        return s;
      }
    return {};
  }

  void endWrite() {
    if (!writeLocked) return;
    writeLocked = false;
    if (readDepth > 0) {
      data->file().tryLock(kWriteLockByte, 1, LockKind::Shared);
      readLocked = true;
    } else {
      data->file().unlock(kWriteLockByte, 1);
    }
  }

  void abandon(Transaction& txn) {
    txn.abandon();
    forceReload = true;
    refreshView();
  }

  Status commit(Transaction& txn) {
    counters.changeCounter++;
    if (index && txn.touched(kIndexFile)) {
      counters.indexStamp = counters.changeCounter;
      index->writeHeader(txn, counters.indexStamp);
    }
    if (memo && memo->headerDirty())
      if (Status s = memo->writeHeader(txn); !s) return failCommit(txn, s);
    std::vector<uint8_t> fixed = encodeFixedHeader(layout, counters);
    if (Status s = txn.write(kDataFile, 0, fixed.data(), fixed.size()); !s) return failCommit(txn, s);
    if (Status s = openLog(true); !s) return failCommit(txn, s);
    if (Status s = txn.commit(*log, logTableId); !s) return failCommit(txn, s);
    // A failed checkpoint leaves the posts in the log; the next one tries again.
    if (log->checkpointDue()) log->checkpoint(logTableId, files());
    viewMark = log->mark();  // the view was whole before the post, and holds it
    return {};
  }

  // The post did not reach the log, so the files never saw it.
  Status failCommit(Transaction& txn, Status s) {
    abandon(txn);
    return s;
  }

  // Runs one post: the body fills the transaction, then it commits. An index found
  // damaged on the way is rebuilt and the post tried once more.
  template <typename Body>
  Status runWrite(Body body) {
    ReadScope scope(*this);
    ++viewVersion;
    if (Status s = beginWrite(); !s) return s;
    Status result;
    for (int attempt = 0; attempt < 2; ++attempt) {
      Transaction txn(stores());
      try {
        Status s = body(txn);
        if (!s) {
          abandon(txn);
          result = s;
        } else {
          result = commit(txn);
        }
        break;
      } catch (const IndexFault& fault) {
        abandon(txn);
        indexReady = false;
        result = Status(Code::Damaged, fault.message);
        if (Status s = rebuildIndex(); !s) {
          result = s;
          break;
        }
      } catch (const StoreFault& fault) {
        abandon(txn);
        result = fault.status;
        break;
      }
    }
    endWrite();
    return result;
  }

  Status rebuildIndex() {
    // The log's posts must never be replayed into the new index file: they go to disk
    // first and the log is emptied.
    if (log)
      if (Status s = log->checkpoint(logTableId, files()); !s) return s;
    std::vector<std::vector<std::string>> keys(layout.tags.size());
    SlotImage image;
    for (RowId row = 0; row < counters.slotCount; ++row) {
      if (Status s = readSlot(row, image); !s) return s;
      if (!image.live) continue;
      for (size_t t = 0; t < layout.tags.size(); ++t)
        keys[t].push_back(rowKey(layout, static_cast<int>(t), image.values, row));
    }
    for (auto& list : keys) std::sort(list.begin(), list.end());
    std::vector<uint8_t> file = IndexFile::image(layout.tags, counters.tableId, counters.indexStamp, keys);
    std::string temp = indexPath + "~new";
    FileSystem& fs = fileSystem();
    if (Status s = fs.remove(temp); !s) return s;
    {
      auto f = fs.open(temp, FileSystem::Mode::CreateNew);
      if (!f) return f.status();
      if (Status s = (*f)->write(0, file.data(), file.size()); !s) return s;
      if (Status s = (*f)->sync(); !s) return s;
    }
    if (Status s = fs.rename(temp, indexPath); !s) return s;
    if (Status s = fs.syncFolderOf(indexPath); !s) return s;
    if (Status s = reloadIndex(); !s) return s;
    if (!indexReady) return Status(Code::Damaged, baseName(indexPath) + ": rebuilt index does not load");
    return {};
  }

  // ---------------------------------------------------------------- rows

  // Slots whose checksum held since the data file's cache was last filled.
  std::vector<uint8_t> slotChecked;
  uint64_t slotCheckedGeneration = ~uint64_t{0};
  std::vector<uint8_t> slotBuffer;

  Status readSlot(RowId row, SlotImage& image, const std::vector<bool>* only = nullptr) {
    if (row >= counters.slotCount) return Status(Code::NotFound, name + ": no row " + std::to_string(row));
    const uint8_t* slot = nullptr;
    if (Status s = data->view(layout.headerSize + uint64_t{row} * layout.slotSize, layout.slotSize, slot, slotBuffer);
        !s)
      return s;
    if (slotCheckedGeneration != data->generation()) {
      slotChecked.assign(counters.slotCount, 0);
      slotCheckedGeneration = data->generation();
    }
    if (slotChecked.size() <= row) slotChecked.resize(row + 1, 0);
    Status s = decodeSlot(layout, slot, name, row, image, slotChecked[row] != 0, only);
    if (s) slotChecked[row] = 1;
    if (s && image.spilled) s = readOverflows(row, image);
    return s;
  }

  // The texts of character fields kept in memo blocks (decodeSlot left them empty).
  Status readOverflows(RowId row, SlotImage& image) {
    for (size_t i = 0; i < layout.fields.size(); ++i) {
      const FieldDef& field = layout.fields[i];
      if (field.type != FieldType::Character || image.memos[i].block == 0) continue;
      if (!memo) return Status(Code::Damaged, baseName(memoPath) + ": memo file is not readable");
      auto text = memo->readWhole(image.memos[i].block);
      if (!text) return text.status();
      // Only a text too long for the slot is ever put in a block.
      if (!spills(field, *text) || !holdsText(field, *text))
        return Status(Code::Damaged, name + ": row " + std::to_string(row) + " is damaged");
      image.memos[i].length = static_cast<uint32_t>(text->size());
      image.values[i] = Value(std::move(*text));
    }
    return {};
  }

  Status readLive(RowId row, SlotImage& image, const std::vector<bool>* only = nullptr) {
    if (Status s = readSlot(row, image, only); !s) return s;
    if (!image.live) return Status(Code::NotFound, name + ": row " + std::to_string(row) + " was removed");
    return {};
  }

  // A live row's values with memo fields Null; `only`, when given, marks the fields read.
  Result<Record> readWithoutMemos(RowId row, const std::vector<bool>* only) {
    return readOperation([&]() -> Result<Record> {
      SlotImage image;
      if (Status s = readLive(row, image, only); !s) return s;
      for (size_t i = 0; i < layout.fields.size(); ++i)
        if (layout.fields[i].type == FieldType::Memo) image.values[i] = Value();
      return std::move(image.values);
    });
  }

  Status fillMemos(SlotImage& image) {
    for (size_t i = 0; i < layout.fields.size(); ++i) {
      if (layout.fields[i].type != FieldType::Memo) continue;
      if (image.memos[i].block == 0) continue;  // Null or an empty text, as decoded
      if (!memo) return Status(Code::Damaged, baseName(memoPath) + ": memo file is not readable");
      auto text = memo->read(image.memos[i].block, image.memos[i].length);
      if (!text) return text.status();
      image.values[i] = Value(std::move(*text));
    }
    return {};
  }

  // Checks types and cuts texts; the result holds one value per field.
  Status placeNewRow(Transaction& txn, const Record& values, RowId& placed, std::vector<RowId>& taken);

  Status normalize(const Record& record, Record& out) {
    if (record.size() > layout.fields.size())
      return Status(Code::Invalid, name + ": the row has more values than the table has fields");
    out.assign(layout.fields.size(), Value());
    for (size_t i = 0; i < record.size(); ++i) {
      const FieldDef& f = layout.fields[i];
      const Value& v = record[i];
      if (v.isNull()) continue;
      const auto& st = v.storage();
      bool fits = false;
      const char* want = "";
      switch (f.type) {
        case FieldType::Character: fits = std::holds_alternative<std::string>(st); want = "text"; break;
        case FieldType::Memo: fits = std::holds_alternative<std::string>(st); want = "text"; break;
        case FieldType::Integer:
        case FieldType::AutoInc: fits = std::holds_alternative<int32_t>(st); want = "an integer"; break;
        case FieldType::Logical: fits = std::holds_alternative<bool>(st); want = "a logical"; break;
        case FieldType::Date: fits = std::holds_alternative<Date>(st); want = "a date"; break;
        case FieldType::Time: fits = std::holds_alternative<Time>(st); want = "a time"; break;
      }
      if (!fits) return Status(Code::Invalid, name + ": field " + f.name + " takes " + want);
      if (f.type == FieldType::Character) {
        std::string text = storedText(f, v.text());
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out[i] = Value(std::move(text));
      } else {
        out[i] = v;
      }
    }
    return {};
  }

  // Memo texts, and the texts of character fields too long for their slot, go to memo
  // blocks; a text that did not change keeps its block.
  Status storeMemos(Transaction& txn, SlotImage& image, const SlotImage* old) {
    for (size_t i = 0; i < layout.fields.size(); ++i) {
      const FieldDef& field = layout.fields[i];
      const bool memoField = field.type == FieldType::Memo;
      if (!memoField && !canOverflow(field)) continue;
      const Value& v = image.values[i];
      const bool inBlock = !v.isNull() && (memoField ? !v.text().empty() : spills(field, v.text()));
      MemoRef oldRef = old ? old->memos[i] : MemoRef{};
      if (oldRef.block != 0 && inBlock && v.text().size() == oldRef.length) {
        bool same = true;
        if (memoField) {
          auto text = memo->read(oldRef.block, oldRef.length);
          if (!text) return text.status();
          same = *text == v.text();
        } else {
          same = old->values[i].text() == v.text();  // read from the block with the row
        }
        if (same) {
          image.memos[i] = oldRef;  // unchanged: keep the block
          continue;
        }
      }
      if (oldRef.block != 0)
        if (Status s = memo->release(txn, oldRef.block); !s) return s;
      image.memos[i] = MemoRef{};
      if (inBlock) {
        auto block = memo->store(txn, v.text());
        if (!block) return block.status();
        if (!memoField && (*block % kOverflowUnit != 0 || *block / kOverflowUnit > UINT32_MAX))
          return Status(Code::Damaged, baseName(memoPath) + ": memo file is damaged");
        image.memos[i] = MemoRef{*block, static_cast<uint32_t>(v.text().size())};
      }
    }
    return {};
  }

  Status writeSlot(Transaction& txn, RowId row, const std::vector<uint8_t>& bytes) {
    return txn.write(kDataFile, layout.headerSize + uint64_t{row} * layout.slotSize, bytes.data(), bytes.size());
  }

  // ---------------------------------------------------------------- index walks

  // Why the last ordered access returned no row though the walk had not ended.
  Status walkFault;

  bool repairIndex() {
    Status s = beginWrite();  // rebuilds while it holds the write byte
    endWrite();
    if (s.isOk() && !indexReady) s = Status(Code::Damaged, baseName(indexPath) + ": index cannot be rebuilt");
    walkFault = s;
    return s.isOk();
  }

  // A walk reads each row it steps to, so the slot the next step will most likely
  // return is fetched into the processor's cache while the caller works on this one.
  void prefetchLikelyNext(int tag) {
    if (!index) return;
    if (auto row = index->likelyNext(tag); row && *row < counters.slotCount)
      data->prefetch(layout.headerSize + uint64_t{*row} * layout.slotSize, layout.slotSize);
  }

  // The memo texts of a row whose slot is cached; its bytes are only a hint here.
  void prefetchMemos(RowId row) {
    if (!layout.hasMemo || !memoStore || row >= counters.slotCount) return;
    const uint8_t* slot = data->cachedAt(layout.headerSize + uint64_t{row} * layout.slotSize, layout.slotSize);
    if (!slot || slot[0] != kSlotLive) return;
    for (size_t i = 0; i < layout.fields.size(); ++i) {
      if (layout.fields[i].type != FieldType::Memo || (slot[1 + i / 8] & (1u << (i % 8)))) continue;
      const uint8_t* ref = slot + layout.offsets[i];
      if (const uint64_t block = get64(ref); block != 0)
        memoStore->prefetch(block, kMemoBlockHeader + std::min<size_t>(get32(ref + 8), 4096));
    }
  }

  template <typename Walk>
  std::optional<RowId> walk(int tag, Walk step) {
    if (tag < 0 || tag >= static_cast<int>(layout.tags.size())) return std::nullopt;
    for (int attempt = 0; attempt < 2; ++attempt) {
      if ((!indexReady || !index) && !repairIndex()) return std::nullopt;
      if (!index) {
        walkFault = Status(Code::Damaged, baseName(indexPath) + ": index file is missing");
        return std::nullopt;
      }
      try {
        std::optional<std::string> key = step();
        if (!key) return std::nullopt;
        RowId row = slotOfKey(*key);
        if (row >= counters.slotCount) throw IndexFault{name + ": index names a row past the end"};
        if (lastSteps.size() != layout.tags.size()) lastSteps.resize(layout.tags.size());
        lastSteps[tag] = LastStep{row, std::move(*key), viewVersion};
        return row;
      } catch (const IndexFault& fault) {
        indexReady = false;
        walkFault = Status(Code::Damaged, fault.message);  // unless the rebuilt index answers
      } catch (const StoreFault& fault) {
        walkFault = fault.status;
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> keyOfRow(int tag, RowId row) {
    if (static_cast<size_t>(tag) < lastSteps.size()) {
      const LastStep& last = lastSteps[tag];
      if (last.row == row && last.version == viewVersion) return last.key;
    }
    SlotImage image;
    if (Status s = readLive(row, image); !s) {
      if (s.code() != Code::NotFound) walkFault = s;  // a removed row has no neighbours
      return std::nullopt;
    }
    return rowKey(layout, tag, image.values, row);
  }

  std::optional<RowId> storedFrom(int64_t row, int step) {
    for (; row >= 0 && row < static_cast<int64_t>(counters.slotCount); row += step) {
      uint8_t state = 0;
      if (Status s = data->read(layout.headerSize + uint64_t(row) * layout.slotSize, &state, 1); !s) {
        walkFault = s;
        return std::nullopt;
      }
      if (state == kSlotLive) return static_cast<RowId>(row);
    }
    return std::nullopt;
  }

  std::string partialKey(int tag, const std::vector<Value>& key) {
    std::string bytes;
    const TagLayout& t = layout.tags[tag];
    size_t n = std::min(key.size(), t.fields.size());
    for (size_t i = 0; i < n; ++i) appendKeyField(bytes, layout.fields[t.fields[i]], key[i], i + 1 == n);
    return bytes;
  }
};

// ---------------------------------------------------------------- opening

const Counters& TableAccess::counters(Table& t) { return t.impl_->counters; }

Status TableAccess::readWithMemos(Table& t, RowId row, SlotImage& image) {
  return t.impl_->readOperation([&]() -> Status {
    if (Status s = t.impl_->readLive(row, image); !s) return s;
    return t.impl_->fillMemos(image);
  });
}

namespace {

Status checkFields(const Layout& layout, const std::vector<FieldDef>& expected, const std::string& name) {
  static const char* typeNames[] = {"", "character", "integer", "autoincrement", "logical", "date", "time", "memo"};
  for (const FieldDef& want : expected) {
    auto it = std::find_if(layout.fields.begin(), layout.fields.end(),
                           [&](const FieldDef& f) { return sameName(f.name, want.name); });
    if (it == layout.fields.end())
      return Status(Code::FieldMismatch, name + ": field " + want.name + " is missing");
    if (it->type != want.type)
      return Status(Code::FieldMismatch, name + ": field " + want.name + " is " +
                                             typeNames[static_cast<int>(it->type)] + ", not " +
                                             typeNames[static_cast<int>(want.type)]);
  }
  return {};
}

}  // namespace

Result<std::unique_ptr<Table>> TableAccess::open(const std::string& path, const std::vector<FieldDef>& expected,
                                                 bool takeOpenLock) {
  FileSystem& fs = fileSystem();
  auto impl = std::make_unique<Table::Impl>();
  impl->path = path;
  impl->name = baseName(path);
  impl->journalPath = path + "-journal";
  impl->logPath = path + "-log";
  impl->memoPath = siblingPath(path, ".adm");
  impl->indexPath = siblingPath(path, ".adi");
  const std::string& name = impl->name;

  for (int attempt = 0;; ++attempt) {
    auto f = fs.open(path, FileSystem::Mode::Existing);
    if (!f) return f.status();
    if (takeOpenLock) {
      Status s = waitForLock(**f, kOpenLockByte, LockKind::Shared, name);
      if (s.code() == Code::Busy) return Status(Code::InUse, name + ": the table is in use exclusively");
      if (!s) return s;
    }
    // A restructure that died among its renames is finished by the first opener.
    if (takeOpenLock && fs.exists(path + "~restructure") &&
        (*f)->tryLock(kOpenLockByte, 1, LockKind::Exclusive).isOk()) {
      Status s = finishInterruptedRestructure(path);
      if (!s) return s;
      continue;  // the file just opened may have been replaced
    }
    // A restructure may have renamed a new file over the one we opened.
    if ((*f)->identity() == fs.identityOf(path) || attempt == 5) {
      impl->data = std::make_unique<Store>(path, std::move(*f));
      break;
    }
  }
  impl->hook(*impl->data);
  if (Status s = impl->data->reloadLength(); !s) return s;
  if (Status s = impl->openOptional(impl->memoPath, impl->memoStore); !s) return s;
  if (Status s = impl->openOptional(impl->indexPath, impl->indexStore); !s) return s;

  Table::Impl::ReadScope scope(*impl);
  if (Status s = waitForLock(impl->data->file(), kWriteLockByte, LockKind::Shared, name); !s) return s;
  impl->readLocked = true;
  if (impl->journalHot())
    if (Status s = impl->recoverHotJournal(); !s) return s;
  {
    // The table id never changes while the table lives, so any version of the header
    // the files hold names it, even one a writer left half-way.
    uint8_t id[8];
    size_t got = 0;
    if (Status s = impl->data->file().read(th::tableId, id, sizeof id, got); !s) return s;
    if (got < sizeof id) return Status(Code::Damaged, name + ": not a table file (too short)");
    // Bound to this very file as well: a table file put back from a backup (or copied)
    // is another file, and the posts of a log left beside it are not its own.
    impl->logTableId = get64(id) ^ (impl->data->file().identity() * 0x9E3779B97F4A7C15ull);
    // Without the open lock the caller (a restructure) holds it exclusive: alone too.
    const bool alone = !takeOpenLock || !impl->data->file().lockedByOthers(kOpenLockByte, LockKind::Exclusive);
    Status caughtUp = alone ? impl->replayWholeLog() : impl->catchUpLog();
    if (!caughtUp) return caughtUp;
  }

  // The header, read straight from the file.
  std::vector<uint8_t> header(kTableFixedHeader);
  size_t got = 0;
  if (Status s = impl->data->file().read(0, header.data(), header.size(), got); !s) return s;
  if (got < kTableFixedHeader) return Status(Code::Damaged, name + ": not a table file (too short)");
  Counters c;
  uint32_t headerSize, fieldCount, indexCount;
  if (Status s = decodeFixedHeader(header.data(), name, c, headerSize, fieldCount, indexCount); !s) return s;
  header.resize(headerSize);
  if (Status s = impl->data->file().read(0, header.data(), header.size(), got); !s) return s;
  if (got < headerSize) return Status(Code::Damaged, name + ": file is truncated");
  if (Status s = decodeHeader(header, name, impl->layout, c); !s) return s;
  if (Status s = checkFields(impl->layout, expected, name); !s) return s;
  impl->forceReload = true;
  if (Status s = impl->reload(c); !s) return s;

  // Slots and memo texts are checked against their checksums as they are read (and all
  // of them by verify()); reading every one here would make each open cost a full scan.

  if (!impl->layout.tags.empty() && !impl->indexReady) {
    // Missing, stale or damaged: rebuilt from the data.
    Status s = impl->beginWrite();
    impl->endWrite();
    if (!s) return s;
  }
  return std::unique_ptr<Table>(new Table(std::move(impl)));
}

// ---------------------------------------------------------------- public API

Status Table::create(const std::string& adtPath, const TableDef& def) {
  FileSystem& fs = fileSystem();
  const std::string name = baseName(adtPath);
  auto laid = layoutFor(def, name);
  if (!laid) return laid.status();
  const Layout& layout = *laid;
  const std::string memoPath = siblingPath(adtPath, ".adm");
  const std::string indexPath = siblingPath(adtPath, ".adi");
  for (const std::string& p : {adtPath, memoPath, indexPath})
    if (fs.exists(p)) return Status(Code::Exists, baseName(p) + ": file exists");

  Counters counters;
  counters.tableId = newTableId();
  auto writeNew = [&](const std::string& p, const std::vector<uint8_t>& bytes) -> Status {
    auto f = fs.open(p, FileSystem::Mode::CreateNew);
    if (!f) return f.status();
    if (Status s = (*f)->write(0, bytes.data(), bytes.size()); !s) return s;
    return (*f)->sync();
  };
  if (layout.hasMemo)
    if (Status s = writeNew(memoPath, MemoFile::emptyImage(counters.tableId)); !s) return s;
  if (!layout.tags.empty()) {
    std::vector<std::vector<std::string>> keys(layout.tags.size());
    if (Status s = writeNew(indexPath, IndexFile::image(layout.tags, counters.tableId, counters.indexStamp, keys)); !s)
      return s;
  }
  if (Status s = writeNew(adtPath, encodeHeader(layout, counters)); !s) return s;
  return fs.syncFolderOf(adtPath);
}

Result<std::unique_ptr<Table>> Table::open(const std::string& adtPath, const std::vector<FieldDef>& expected) {
  auto opened = TableAccess::open(adtPath, expected, true);
  if (!opened || !(*opened)->impl_->layout.hasByteWidths) return opened;
  // Widths that still count bytes are rewritten to count characters, which keeps every
  // value (a value of n bytes has at most n characters, and still fits its slot).
  // Restructure needs the table closed everywhere: while another handle has it open it
  // is used as it is, without closing and opening it again, and a later open converts it.
  if ((*opened)->impl_->data->file().lockedByOthers(kOpenLockByte, LockKind::Exclusive)) return opened;
  opened->reset();
  restructure(adtPath, "", "", "");
  return TableAccess::open(adtPath, expected, true);
}

Table::Table(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Table::~Table() {
  for (RowId row : impl_->rowLocks) impl_->data->file().unlock(kRowLockBase + row, 1);
  impl_->checkpointOnClose();
}

const std::string& Table::path() const { return impl_->path; }
const std::vector<FieldDef>& Table::fields() const { return impl_->layout.fields; }
const std::vector<IndexDef>& Table::indexes() const { return impl_->layout.indexes; }

int Table::fieldIndex(std::string_view name) const {
  const auto& fields = impl_->layout.fields;
  for (size_t i = 0; i < fields.size(); ++i)
    if (sameName(fields[i].name, name)) return static_cast<int>(i);
  return -1;
}

int Table::indexNumber(std::string_view tag) const {
  const auto& indexes = impl_->layout.indexes;
  for (size_t i = 0; i < indexes.size(); ++i)
    if (sameName(indexes[i].name, tag)) return static_cast<int>(i);
  return -1;
}

Status Table::sync() {
  Impl::ReadScope scope(*impl_);
  // A session that holds the lock looked at the header when it took it: nobody posted since.
  const Impl& t = *impl_;
  if (t.sessionDepth > 0 && (t.readLocked || t.writeLocked) && !t.forceReload && !t.viewMoved) return t.reloadFailure;
  uint8_t counter[8];
  size_t got = 0;
  // A lock-free look at the counter; a moved counter (or a pending reload) is then
  // read properly under the lock.
  if (impl_->data->file().read(th::changeCounter, counter, sizeof counter, got).isOk() && got == sizeof counter &&
      get64(counter) == impl_->counters.changeCounter && !impl_->forceReload)
    return {};
  return impl_->lockAndRefresh();
}

Table::ReadSession::ReadSession(Table& table) : table_(table) {
  Impl& t = *table.impl_;
  ++t.readDepth;
  if (t.sessionDepth > 0) return;  // inside another session, which holds the view
  t.sessionDepth = t.readDepth;
}

Table::ReadSession::~ReadSession() {
  Impl& t = *table_.impl_;
  if (t.sessionDepth == t.readDepth) t.sessionDepth = 0;
  t.endRead();
}

uint64_t Table::changeCounter() const { return impl_->counters.changeCounter; }
uint32_t Table::rowCount() const { return impl_->counters.liveCount; }

Result<Record> Table::read(RowId row) {
  return impl_->readOperation([&]() -> Result<Record> {
    SlotImage image;
    if (Status s = impl_->readLive(row, image); !s) return s;
    if (Status s = impl_->fillMemos(image); !s) return s;
    return std::move(image.values);
  });
}

Result<Record> Table::readWithoutMemos(RowId row) { return impl_->readWithoutMemos(row, nullptr); }

Result<Record> Table::readFields(RowId row, const std::vector<bool>& fields) {
  return impl_->readWithoutMemos(row, &fields);
}

void Table::prefetch(RowId next, std::optional<RowId> then) {
  Impl& t = *impl_;
  t.prefetchMemos(next);
  if (then && *then < t.counters.slotCount)
    t.data->prefetch(t.layout.headerSize + uint64_t{*then} * t.layout.slotSize, t.layout.slotSize);
}

std::optional<RowId> Table::first(int index) {
  return impl_->readOperation([&]() -> std::optional<RowId> {
    if (index < 0) return impl_->storedFrom(0, 1);
    return impl_->walk(index, [&] { return impl_->index->first(index); });
  });
}

std::optional<RowId> Table::last(int index) {
  return impl_->readOperation([&]() -> std::optional<RowId> {
    if (index < 0) return impl_->storedFrom(int64_t(impl_->counters.slotCount) - 1, -1);
    return impl_->walk(index, [&] { return impl_->index->last(index); });
  });
}

std::optional<RowId> Table::next(int index, RowId from) {
  return impl_->readOperation([&]() -> std::optional<RowId> {
    if (index < 0) return impl_->storedFrom(int64_t(from) + 1, 1);
    if (index >= static_cast<int>(impl_->layout.tags.size())) return std::nullopt;
    auto key = impl_->keyOfRow(index, from);
    if (!key) return std::nullopt;
    auto row = impl_->walk(index, [&] { return impl_->index->after(index, *key); });
    if (row) impl_->prefetchLikelyNext(index);
    return row;
  });
}

std::optional<RowId> Table::prior(int index, RowId from) {
  return impl_->readOperation([&]() -> std::optional<RowId> {
    if (index < 0) return impl_->storedFrom(int64_t(from) - 1, -1);
    if (index >= static_cast<int>(impl_->layout.tags.size())) return std::nullopt;
    auto key = impl_->keyOfRow(index, from);
    if (!key) return std::nullopt;
    return impl_->walk(index, [&] { return impl_->index->before(index, *key); });
  });
}

std::optional<RowId> Table::seekAtOrAfter(int index, const std::vector<Value>& key) {
  return impl_->readOperation([&]() -> std::optional<RowId> {
    if (index < 0 || index >= static_cast<int>(impl_->layout.tags.size())) return std::nullopt;
    std::string bytes = impl_->partialKey(index, key);
    return impl_->walk(index, [&] { return impl_->index->atOrAfter(index, bytes); });
  });
}

Status Table::walkStatus() const { return impl_->walkFault; }

int Table::compareKey(int index, RowId row, const std::vector<Value>& key) {
  return impl_->readOperation([&]() -> int {
    if (index < 0 || index >= static_cast<int>(impl_->layout.tags.size())) return 0;
    SlotImage image;
    if (!impl_->readLive(row, image)) return 1;
    const TagLayout& tag = impl_->layout.tags[index];
    size_t n = std::min(key.size(), tag.fields.size());
    for (size_t i = 0; i < n; ++i) {
      const FieldDef& field = impl_->layout.fields[tag.fields[i]];
      std::string mine, theirs;
      appendKeyField(mine, field, image.values[tag.fields[i]], true);
      appendKeyField(theirs, field, key[i], true);
      int c = mine.compare(theirs);
      if (c != 0) return c < 0 ? -1 : 1;
    }
    return 0;
  });
}

Status Table::lockRow(RowId row) {
  return impl_->readOperation([&]() -> Status {
    if (impl_->rowLocks.count(row)) return {};
    Status s = impl_->data->file().tryLock(kRowLockBase + row, 1, LockKind::Exclusive);
    if (s.code() == Code::Locked)
      return Status(Code::Locked, impl_->name + ": the row is locked by another user");
    if (!s) return s;
    SlotImage image;
    if (Status live = impl_->readLive(row, image); !live) {
      impl_->data->file().unlock(kRowLockBase + row, 1);
      return live;
    }
    impl_->rowLocks.insert(row);
    return {};
  });
}

void Table::unlockRow(RowId row) {
  if (impl_->rowLocks.erase(row)) impl_->data->file().unlock(kRowLockBase + row, 1);
}

bool Table::holdsRowLock(RowId row) const { return impl_->rowLocks.count(row) != 0; }

// Places one new row in the transaction: a free slot when its lock is to be had, else
// a new one at the end. `values` are normalized; the row locks taken go to `taken`.
Status Table::Impl::placeNewRow(Transaction& txn, const Record& values, RowId& placed, std::vector<RowId>& taken) {
  SlotImage image;
  image.live = true;
  image.values = values;
  image.memos.assign(layout.fields.size(), MemoRef());
  for (size_t i = 0; i < layout.fields.size(); ++i)
    if (layout.fields[i].type == FieldType::AutoInc) image.values[i] = Value(static_cast<int32_t>(counters.nextAutoinc++));
  RowId row = counters.slotCount;
  if (counters.freeHead != kNoSlot &&
      data->file().tryLock(kRowLockBase + counters.freeHead, 1, LockKind::Exclusive).isOk()) {
    row = counters.freeHead;
    taken.push_back(row);
    SlotImage free;
    if (Status st = readSlot(row, free); !st) return st;
    if (free.live) return Status(Code::Damaged, name + ": free-slot list is damaged");
    counters.freeHead = free.nextFree;
  } else {
    if (counters.slotCount == kNoSlot) return Status(Code::Invalid, name + ": the table is full");
    counters.slotCount++;
    if (data->file().tryLock(kRowLockBase + row, 1, LockKind::Exclusive).isOk()) taken.push_back(row);
  }
  placed = row;
  if (Status st = storeMemos(txn, image, nullptr); !st) return st;
  if (Status st = writeSlot(txn, row, encodeSlot(layout, row, image)); !st) return st;
  for (size_t tag = 0; tag < layout.tags.size(); ++tag)
    index->insert(txn, static_cast<int>(tag), rowKey(layout, static_cast<int>(tag), image.values, row));
  counters.liveCount++;
  return {};
}

Result<RowId> Table::append(const Record& record) {
  auto rows = appendBatch({record});
  if (!rows) return rows.status();
  return rows->front();
}

Result<std::vector<RowId>> Table::appendBatch(const std::vector<Record>& records) {
  Impl& t = *impl_;
  if (records.empty()) return std::vector<RowId>{};
  std::vector<Record> values(records.size());
  for (size_t i = 0; i < records.size(); ++i)
    if (Status s = t.normalize(records[i], values[i]); !s) return s;
  std::vector<RowId> placed;
  std::vector<RowId> taken;  // row locks taken for the post (a retry may take others)
  Status s = t.runWrite([&](Transaction& txn) -> Status {
    placed.assign(values.size(), 0);
    for (size_t i = 0; i < values.size(); ++i)
      if (Status st = t.placeNewRow(txn, values[i], placed[i], taken); !st) return st;
    return {};
  });
  for (RowId row : taken)
    if (!t.rowLocks.count(row)) t.data->file().unlock(kRowLockBase + row, 1);
  if (!s) return s;
  return placed;
}

Result<std::optional<RowId>> Table::appendIfEmpty(const Record& record) {
  Impl& t = *impl_;
  Record values;
  if (Status s = t.normalize(record, values); !s) return s;
  RowId placed = 0;
  bool hadRows = false;
  std::vector<RowId> taken;
  Status s = t.runWrite([&](Transaction& txn) -> Status {
    hadRows = t.counters.liveCount > 0;  // as the header says now, under the write lock
    if (hadRows) return Status(Code::Exists, t.name + ": the table holds rows");
    return t.placeNewRow(txn, values, placed, taken);
  });
  for (RowId row : taken)
    if (!t.rowLocks.count(row)) t.data->file().unlock(kRowLockBase + row, 1);
  if (hadRows) return std::optional<RowId>();
  if (!s) return s;
  return std::optional<RowId>(placed);
}

Status Table::update(RowId row, const Record& record) {
  Impl& t = *impl_;
  Record values;
  if (Status s = t.normalize(record, values); !s) return s;
  bool ownLock = t.rowLocks.count(row) != 0;
  if (!ownLock)
    if (Status s = lockRow(row); !s) return s;
  Status s = t.runWrite([&](Transaction& txn) -> Status {
    SlotImage old;
    if (Status st = t.readLive(row, old); !st) return st;
    SlotImage image = old;
    image.values = values;
    for (size_t i = 0; i < t.layout.fields.size(); ++i)
      if (t.layout.fields[i].type == FieldType::AutoInc) image.values[i] = old.values[i];
    if (Status st = t.storeMemos(txn, image, &old); !st) return st;
    if (Status st = t.writeSlot(txn, row, encodeSlot(t.layout, row, image)); !st) return st;
    for (size_t tag = 0; tag < t.layout.tags.size(); ++tag) {
      std::string before = rowKey(t.layout, static_cast<int>(tag), old.values, row);
      std::string after = rowKey(t.layout, static_cast<int>(tag), image.values, row);
      if (before == after) continue;
      t.index->erase(txn, static_cast<int>(tag), before);
      t.index->insert(txn, static_cast<int>(tag), after);
    }
    return {};
  });
  if (!ownLock) unlockRow(row);
  return s;
}

Status Table::remove(RowId row) {
  Impl& t = *impl_;
  if (!t.rowLocks.count(row))
    if (Status s = lockRow(row); !s) return s;
  Status s = t.runWrite([&](Transaction& txn) -> Status {
    SlotImage old;
    if (Status st = t.readLive(row, old); !st) return st;
    for (size_t tag = 0; tag < t.layout.tags.size(); ++tag)
      t.index->erase(txn, static_cast<int>(tag), rowKey(t.layout, static_cast<int>(tag), old.values, row));
    for (size_t i = 0; i < t.layout.fields.size(); ++i)
      if (old.memos[i].block != 0)
        if (Status st = t.memo->release(txn, old.memos[i].block); !st) return st;
    if (Status st = t.writeSlot(txn, row, encodeFreeSlot(t.layout, row, t.counters.freeHead)); !st) return st;
    t.counters.freeHead = row;
    t.counters.liveCount--;
    return {};
  });
  unlockRow(row);  // the slot is free now, or the row stays as it was
  return s;
}

Status Table::verify() {
  Impl& t = *impl_;
  Impl::ReadScope scope(t);
  if (Status s = t.lockAndRefresh(); !s) return s;
  std::vector<std::vector<std::string>> keys(t.layout.tags.size());
  uint32_t live = 0, free = 0;
  SlotImage image;
  for (RowId row = 0; row < t.counters.slotCount; ++row) {
    if (Status s = t.readSlot(row, image); !s) return s;
    if (!image.live) {
      ++free;
      continue;
    }
    ++live;
    if (Status s = t.fillMemos(image); !s) return s;
    for (size_t tag = 0; tag < t.layout.tags.size(); ++tag)
      keys[tag].push_back(rowKey(t.layout, static_cast<int>(tag), image.values, row));
  }
  if (live != t.counters.liveCount) return Status(Code::Damaged, t.name + ": header counts " +
                                                                     std::to_string(t.counters.liveCount) + " rows, file holds " +
                                                                     std::to_string(live));
  // The free-slot list reaches every free slot once.
  uint32_t listed = 0;
  for (uint32_t slot = t.counters.freeHead; slot != kNoSlot; slot = image.nextFree) {
    if (slot >= t.counters.slotCount || ++listed > free) return Status(Code::Damaged, t.name + ": free-slot list is damaged");
    if (Status s = t.readSlot(slot, image); !s) return s;
    if (image.live) return Status(Code::Damaged, t.name + ": free-slot list names a live row");
  }
  if (listed != free) return Status(Code::Damaged, t.name + ": free-slot list misses free slots");
  if (t.layout.tags.empty()) return {};
  if (!t.indexReady) return Status(Code::Damaged, baseName(t.indexPath) + ": index is stale or damaged");
  for (size_t tag = 0; tag < t.layout.tags.size(); ++tag) {
    std::sort(keys[tag].begin(), keys[tag].end());
    try {
      // Both ways: the leaf chain holds exactly the rows' keys, and each row's key is
      // found from the root down.
      const std::string mismatch = baseName(t.indexPath) + ": tag " + t.layout.tags[tag].name + " does not match the rows";
      if (t.index->allKeys(static_cast<int>(tag)) != keys[tag]) return Status(Code::Damaged, mismatch);
      for (const std::string& key : keys[tag])
        if (!t.index->contains(static_cast<int>(tag), key)) return Status(Code::Damaged, mismatch);
    } catch (const IndexFault& fault) {
      return Status(Code::Damaged, fault.message);
    } catch (const StoreFault& fault) {
      return fault.status;
    }
  }
  return {};
}

bool isTableOpen(const std::string& adtPath) {
  auto f = fileSystem().open(adtPath, FileSystem::Mode::ReadOnly);
  if (!f) return false;
  return (*f)->lockedByOthers(kOpenLockByte, LockKind::Exclusive);
}

}  // namespace velmor::table
