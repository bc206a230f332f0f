#pragma once
// The index file: a header page listing the tags with their roots, then one B+tree per
// tag in 512-byte pages. Leaves hold the full keys (field bytes and slot number) and are
// chained both ways for ordered walks; inner pages hold separators and children. Pages
// are never merged: a leaf emptied by removals stays in the chain until the next
// rebuild, which walks skip.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "format.h"
#include "store.h"
#include "table.h"

namespace velmor::table {

// A structural fault found in an index page: the caller rebuilds the index.
struct IndexFault {
  std::string message;
};
// A read the file system refused while walking an index.
struct StoreFault {
  Status status;
};

struct TagLayout {
  std::string name;
  std::vector<int> fields;  // field numbers in key order
  size_t keyLength = 0;     // key field widths plus the slot number
};

class IndexFile {
 public:
  explicit IndexFile(Store& store) : store_(store) {}
  Store& store() { return store_; }

  // Reads and checks the header against the table: Damaged when it is not a valid index
  // file of this table in the current state (the caller rebuilds it). Loaded again after
  // another handle's posts, it keeps the checks of the pages not forgotten below.
  Status load(const std::vector<TagLayout>& tags, uint64_t tableId, uint64_t stamp);
  // Another handle wrote the bytes [from, to): their pages are checked again when next
  // read, and no walk steps on from a place it remembers.
  void forgetPages(uint64_t from, uint64_t to);
  // The store gave back the bytes [from, to): their pages are checked again when next
  // read (the walks' places stay good: the pages did not change).
  void forgetChecks(uint64_t from, uint64_t to);

  // A complete index file holding `keys[tag]` (each sorted ascending).
  static std::vector<uint8_t> image(const std::vector<TagLayout>& tags, uint64_t tableId,
                                    uint64_t stamp, const std::vector<std::vector<std::string>>& keys);

  // Tree operations. Throw IndexFault on a damaged page, StoreFault on a failed read.
  void insert(Transaction& txn, int tag, const std::string& key);
  void erase(Transaction& txn, int tag, const std::string& key);
  void writeHeader(Transaction& txn, uint64_t stamp);

  std::optional<std::string> first(int tag);
  std::optional<std::string> last(int tag);
  std::optional<std::string> after(int tag, const std::string& key);    // first key > key
  std::optional<std::string> atOrAfter(int tag, const std::string& key);
  std::optional<std::string> before(int tag, const std::string& key);   // last key < key
  // The row of the key after the one a forward walk of `tag` returned last, when it lies
  // in the same leaf: what the next step will most likely return. Only a hint.
  std::optional<RowId> likelyNext(int tag) const;

  // Every key of the tag in order, along the leaf chain (checked as walks check it).
  std::vector<std::string> allKeys(int tag);
  // True when the key is found from the root down (the inner pages lead to it).
  bool contains(int tag, const std::string& key);

 private:
  using Page = std::array<uint8_t, format::kPageSize>;
  struct Position {
    uint32_t page;
    size_t index;
  };

  // A checked page as the store's cache holds it: valid until the store's next read or
  // change. Walks read pages this way; fetch() copies one that is about to be changed.
  const uint8_t* look(uint32_t number);
  Page fetch(uint32_t number);
  void put(Transaction& txn, uint32_t number, Page& page);
  uint32_t allocate();
  size_t leafCapacity(int tag) const;
  size_t innerCapacity(int tag) const;
  int compareAt(const uint8_t* page, size_t offset, const std::string& key, int tag) const;
  // Descends to the leaf for `key`; `strict` picks the child for keys < key.
  uint32_t descend(int tag, const std::string& key, bool strict, std::vector<uint32_t>* path);
  // Walks along the leaf chain to the first (last) key from a place in a leaf. The key
  // found must lie beyond `bound` (after it, or at it unless `strict`; before it), and
  // every leaf stepped to must link back: a chain that loops or leads elsewhere is a
  // damaged index, so that every walk ends.
  std::optional<std::string> firstFrom(int tag, uint32_t leaf, size_t index, const std::string& bound, bool strict);
  std::optional<std::string> lastFrom(int tag, uint32_t leaf, size_t count, const std::string& bound);
  // Fetches the leaf a walk steps to from `from` (kNoPage: the walk starts there).
  const uint8_t* stepToLeaf(int tag, uint32_t leaf, uint32_t from, bool forward);
  std::string keyAt(const uint8_t* page, size_t index, int tag) const;
  void insertIntoParent(Transaction& txn, int tag, std::vector<uint32_t>& path, size_t level,
                        const std::string& separator, uint32_t right);

  Store& store_;
  std::vector<TagLayout> tags_;
  std::vector<uint32_t> roots_;
  uint32_t pageCount_ = 1;
  uint64_t tableId_ = 0;
  uint64_t stamp_ = 0;
  bool headerDirty_ = false;
  std::vector<uint8_t> verified_;  // pages whose checksum was checked since the last cache drop
  std::vector<uint8_t> spare_;     // for Store::view
  uint64_t verifiedGeneration_ = 0;

  // Where the last key returned for each tag lies, so that a walk steps from there
  // instead of descending again. Void after any page change or cache drop.
  struct Hint {
    std::string key;
    uint32_t leaf = 0;
    size_t index = 0;
    uint64_t generation = ~uint64_t{0};
    std::optional<RowId> following;  // see likelyNext()
  };
  std::vector<Hint> hints_;
  uint64_t pageWrites_ = 0;
  std::optional<std::string> remember(int tag, uint32_t leaf, size_t index, std::optional<std::string> key);
  const Hint* hintFor(int tag, const std::string& key);
};

}  // namespace velmor::table
