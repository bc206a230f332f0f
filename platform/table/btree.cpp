// B+tree indexes in 512-byte pages. Layout of a page (docs/table-format.md):
//   u8 kind (1 leaf, 2 inner), u8 spare, u16 count, u32 link, u32 prev, u32 crc
//   leaf:  count keys of the tag's key length
//   inner: link is the leftmost child; count entries of key then u32 child, the child
//          holding the keys >= its key (and < the next entry's key)
// The crc covers the page with its crc field zeroed.
#include "btree.h"

#include <algorithm>
#include <cstring>

#include "keys.h"

namespace velmor::table {

using namespace format;

namespace {

// Bounds descend(): inner pages that link in a cycle end with "tree is too deep" instead of
// looping forever.
constexpr size_t kMaxDepth = 40;

// Tag names match ASCII case-insensitively; tolower gets unsigned char, so bytes above 127 are
// passed in range.
bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Bound to the page number: a page copied or moved to another place fails its check.
uint32_t pageChecksum(const uint8_t* page, uint32_t number) {
  // The page is copied so that the caller's bytes, crc field included, stay as they are.
  uint8_t copy[kPageSize];
  std::memcpy(copy, page, kPageSize);
  // Offset 12 is the u32 crc in the page layout (kind, spare, count, link, prev come before it).
  std::memset(copy + 12, 0, 4);
  return checksumAt(number, copy, kPageSize);
}

// Must be the last change to a page before it is written: any later byte change breaks the check
// in look().
void sealPage(uint8_t* page, uint32_t number) { put32(page + 12, pageChecksum(page, number)); }

// Builds page 0 from zero: every byte not set here, including unused tag entries, is zero. Each
// tag entry holds the name, the root at +32 and the key length at +36. The header checksum is
// computed after all other fields are in place.
void putHeader(uint8_t* h, const std::vector<TagLayout>& tags, const std::vector<uint32_t>& roots,
               uint32_t pageCount, uint64_t tableId, uint64_t stamp) {
  std::memset(h, 0, kPageSize);
  put32(h + ih::magic, kIndexMagic);
  put16(h + ih::version, kIndexVersion);
  put16(h + ih::pageSize, static_cast<uint16_t>(kPageSize));
  put16(h + ih::tagCount, static_cast<uint16_t>(tags.size()));
  put32(h + ih::pageCount, pageCount);
  put64(h + ih::tableId, tableId);
  put64(h + ih::stamp, stamp);
  for (size_t t = 0; t < tags.size(); ++t) {
    uint8_t* e = h + ih::tags + t * kTagEntrySize;
    putName(e, tags[t].name);
    put32(e + 32, roots[t]);
    put16(e + 36, static_cast<uint16_t>(tags[t].keyLength));
  }
  put32(h + ih::checksum, checksum(h, ih::checksum));
}

}  // namespace

// With the 16-byte header the layout describes and a key length of 12, (512 - 16) / 12 = 41 keys
// fit in a leaf. An inner entry takes 16 bytes, so 31 entries fit.
size_t IndexFile::leafCapacity(int tag) const {
  return (kPageSize - kPageHeader) / tags_[tag].keyLength;
}
size_t IndexFile::innerCapacity(int tag) const {
  return (kPageSize - kPageHeader) / (tags_[tag].keyLength + 4);
}

// tags_ and roots_ are replaced first, so after a Damaged return the roots may be kNoPage or only
// partly read. tableId_, stamp_ and headerDirty_ change only when every check passes.
Status IndexFile::load(const std::vector<TagLayout>& tags, uint64_t tableId, uint64_t stamp) {
  tags_ = tags;
  roots_.assign(tags.size(), kNoPage);
  const std::string& name = store_.name();
  auto damaged = [&](const std::string& why) { return Status(Code::Damaged, name + ": " + why); };
  uint8_t h[kPageSize];
  // Checked before the read, so page 0 can be read whole.
  if (store_.length() < kPageSize) return damaged("file is truncated");
  if (Status s = store_.read(0, h, kPageSize); !s) return s;
  if (get32(h + ih::magic) != kIndexMagic) return damaged("not an index file");
  if (get16(h + ih::version) != kIndexVersion) return damaged("unknown index format version");
  if (get32(h + ih::checksum) != checksum(h, ih::checksum)) return damaged("header is damaged");
  if (get16(h + ih::pageSize) != kPageSize) return damaged("unexpected page size");
  if (get64(h + ih::tableId) != tableId) return damaged("belongs to another table");
  if (get64(h + ih::stamp) != stamp) return damaged("is older than its table");
  pageCount_ = get32(h + ih::pageCount);
  // Widened to 64 bits so that pageCount_ * 512 cannot wrap around and pass a short file.
  if (pageCount_ < 1 || uint64_t{pageCount_} * kPageSize > store_.length())
    return damaged("file is truncated");
  if (get16(h + ih::tagCount) != tags.size()) return damaged("lists other index tags");
  for (size_t t = 0; t < tags.size(); ++t) {
    const uint8_t* e = h + ih::tags + t * kTagEntrySize;
    if (!sameName(getName(e), tags[t].name) || get16(e + 36) != tags[t].keyLength)
      return damaged("lists other index tags");
    roots_[t] = get32(e + 32);
    // Each root must be a page inside the counted pages; look() relies on the same bound.
    if (roots_[t] == kNoPage || roots_[t] >= pageCount_) return damaged("header is damaged");
  }
  tableId_ = tableId;
  stamp_ = stamp;
  headerDirty_ = false;
  return {};
}

// Builds the whole file in memory. Page 0 is left for the header. For each tag, its leaves are
// laid out left to right and then inner levels are built bottom-up until one page is left, which
// becomes the root. Pages are numbered in the order they are made. The header is written last,
// with the roots and page count.
std::vector<uint8_t> IndexFile::image(const std::vector<TagLayout>& tags, uint64_t tableId,
                                      uint64_t stamp,
                                      const std::vector<std::vector<std::string>>& keys) {
  std::vector<uint8_t> file(kPageSize);
  uint32_t pageCount = 1;
  std::vector<uint32_t> roots;
  auto newPage = [&]() {
    file.resize(file.size() + kPageSize);
    return pageCount++;
  };
  auto at = [&](uint32_t page) { return &file[page * kPageSize]; };
  for (size_t t = 0; t < tags.size(); ++t) {
    const size_t keyLength = tags[t].keyLength;
    const size_t leafCap = (kPageSize - kPageHeader) / keyLength;
    const size_t innerCap = (kPageSize - kPageHeader) / (keyLength + 4);
    // Leaves nearly full, one place left so the next insert does not split at once.
    const size_t perLeaf = std::max<size_t>(1, leafCap - 1);
    struct Child {
      uint32_t page;
      std::string firstKey;
    };
    std::vector<Child> level;
    const auto& list = keys[t];
    size_t i = 0;
    uint32_t prev = kNoPage;
    // A do-while, so an empty key list still makes one empty leaf and every tag has a root.
    do {
      uint32_t page = newPage();
      uint8_t* p = at(page);
      p[0] = kLeafPage;
      // Copies keyLength bytes of each key, so each key must hold at least that many.
      size_t n = std::min(perLeaf, list.size() - i);
      put16(p + 2, static_cast<uint16_t>(n));
      put32(p + 8, prev);
      // The previous leaf's next link (offset 4) is set once this page exists. This is why sealing
      // waits until every page is built.
      if (prev != kNoPage) put32(at(prev) + 4, page);
      for (size_t k = 0; k < n; ++k)
        std::memcpy(p + kPageHeader + k * keyLength, list[i + k].data(), keyLength);
      // Each child keeps its first key, which becomes its separator in the parent. The empty
      // string only occurs for a lone empty leaf, which never gets a parent.
      level.push_back({page, n ? list[i] : std::string()});
      i += n;
      prev = page;
    } while (i < list.size());
    // At least 2, so each level has fewer pages than the one below and the loop ends. With
    // innerCap 31, 31 children go to a page: one in the link and 30 as entries.
    const size_t perInner = std::max<size_t>(2, innerCap);  // children per inner page
    while (level.size() > 1) {
      std::vector<Child> up;
      for (size_t c = 0; c < level.size(); c += perInner) {
        size_t n = std::min(perInner, level.size() - c);
        uint32_t page = newPage();
        uint8_t* p = at(page);
        p[0] = kInnerPage;
        // n children need n - 1 entries: the first child sits in the leftmost link with no key.
        put16(p + 2, static_cast<uint16_t>(n - 1));
        put32(p + 4, level[c].page);
        for (size_t k = 1; k < n; ++k) {
          uint8_t* e = p + kPageHeader + (k - 1) * (keyLength + 4);
          std::memcpy(e, level[c + k].firstKey.data(), keyLength);
          put32(e + keyLength, level[c + k].page);
        }
        // An inner page's first key is its leftmost child's first key, which is passed up as the
        // separator one level higher.
        up.push_back({page, level[c].firstKey});
      }
      level = std::move(up);
    }
    roots.push_back(level[0].page);
  }
  // Page 0 is not sealed here; putHeader gives it its own checksum.
  for (uint32_t page = 1; page < pageCount; ++page) sealPage(at(page), page);
  putHeader(file.data(), tags, roots, pageCount, tableId, stamp);
  return file;
}

void IndexFile::forgetPages(uint64_t from, uint64_t to) {
  // Hints compare against a generation built from pageWrites_, so this bump makes every stored
  // hint fail hintFor().
  ++pageWrites_;  // every hint is void now
  forgetChecks(from, to);
}

void IndexFile::forgetChecks(uint64_t from, uint64_t to) {
  // Clears the flag of each page that overlaps [from, to). For example, from 600 and to 1100 clear
  // pages 1 (512–1023) and 2 (1024–1535). Pages past verified_'s end have no flag to clear.
  for (uint64_t page = from / kPageSize; page < verified_.size() && page * kPageSize < to; ++page) verified_[page] = 0;
}

// Any number outside 1 .. pageCount_ - 1 other than page 0 is rejected before reading. A Damaged
// status from the store becomes IndexFault, so the caller rebuilds; any other failed read becomes
// StoreFault.
const uint8_t* IndexFile::look(uint32_t number) {
  if (number == kNoPage || number >= pageCount_)
    throw IndexFault{store_.name() + ": page " + std::to_string(number) + " is out of range"};
  const uint8_t* page = nullptr;
  Status s = store_.view(uint64_t{number} * kPageSize, kPageSize, page, spare_);
  if (!s) {
    if (s.code() == Code::Damaged) throw IndexFault{s.message()};
    throw StoreFault{s};
  }
  // A new store generation drops every flag, so each page is checked again after the store's cache
  // changes.
  if (verifiedGeneration_ != store_.generation()) {
    verified_.clear();
    verifiedGeneration_ = store_.generation();
  }
  // number < pageCount_ here, so this size always covers it; the extra 64 leave room for pages
  // allocated later.
  if (verified_.size() <= number) verified_.resize(pageCount_ + 64);
  // The checksum and kind byte are checked once per page per generation; later looks only read the
  // flag.
  if (!verified_[number]) {
    if (get32(page + 12) != pageChecksum(page, number) || (page[0] != kLeafPage && page[0] != kInnerPage))
      throw IndexFault{store_.name() + ": page " + std::to_string(number) + " is damaged"};
    verified_[number] = 1;
  }
  return page;
}

// The copy stays valid after the store's next read, unlike look()'s view, and can be edited before
// put().
IndexFile::Page IndexFile::fetch(uint32_t number) {
  const uint8_t* view = look(number);
  Page page;
  std::memcpy(page.data(), view, kPageSize);
  return page;
}

// Every write voids all hints, because the page may have held a remembered position. The page is
// sealed with its own number, so a page put under another number fails its check.
void IndexFile::put(Transaction& txn, uint32_t number, Page& page) {
  ++pageWrites_;  // every hint is void now
  sealPage(page.data(), number);
  Status s = txn.write(kIndexFile, uint64_t{number} * kPageSize, page.data(), kPageSize);
  if (!s) throw StoreFault{s};
  // Same generation reset as look(), so a flag set now is not kept against an old cache.
  if (verifiedGeneration_ != store_.generation()) {
    verified_.clear();
    verifiedGeneration_ = store_.generation();
  }
  // Sized from number, because a page just returned by allocate() can lie past pageCount_ as
  // verified_ last saw it.
  if (verified_.size() <= number) verified_.resize(number + 64);
  // The page was sealed just now, so it needs no check when it is next looked at.
  verified_[number] = 1;
}

// Takes the next page number past the end. The header's page count is out of date until
// writeHeader().
uint32_t IndexFile::allocate() {
  headerDirty_ = true;
  return pageCount_++;
}

// Compares the stored key at offset with a probe that may differ in length. Equal leading bytes
// make the longer side larger. So the empty probe lies below every stored key, and a probe of
// keyLength + 1 bytes of 0xff lies above every stored key.
int IndexFile::compareAt(const uint8_t* page, size_t offset, const std::string& key, int tag) const {
  const size_t keyLength = tags_[tag].keyLength;
  size_t n = std::min(keyLength, key.size());
  int c = std::memcmp(page + offset, key.data(), n);
  if (c != 0) return c;
  return keyLength > key.size() ? 1 : keyLength < key.size() ? -1 : 0;
}

std::string IndexFile::keyAt(const uint8_t* page, size_t index, int tag) const {
  const size_t keyLength = tags_[tag].keyLength;
  // Inner entries carry a 4-byte child after the key, so their stride is keyLength + 4.
  const size_t stride = page[0] == kLeafPage ? keyLength : keyLength + 4;
  return std::string(reinterpret_cast<const char*>(page + kPageHeader + index * stride), keyLength);
}

// Each inner page is binary-searched for lo, the number of entries whose key is <= key (or < key
// when strict). Take entries 10, 20 and 30 with key 20: non-strict gives lo = 2 and the child of
// entry 20, while strict gives lo = 1 and the child of entry 10. If path is given, it receives
// each inner page visited, root first.
uint32_t IndexFile::descend(int tag, const std::string& key, bool strict, std::vector<uint32_t>* path) {
  const size_t keyLength = tags_[tag].keyLength;
  uint32_t number = roots_[tag];
  for (size_t depth = 0; depth < kMaxDepth; ++depth) {
    const uint8_t* page = look(number);
    size_t count = get16(page + 2);
    if (page[0] == kLeafPage) {
      // Counts are checked against capacity before use, so a damaged count cannot make reads run
      // past the page.
      if (count > leafCapacity(tag)) throw IndexFault{store_.name() + ": leaf page is damaged"};
      return number;
    }
    if (count > innerCapacity(tag)) throw IndexFault{store_.name() + ": inner page is damaged"};
    if (path) path->push_back(number);
    // Entries whose key is <= key (< key when strict) come first; the child of the last
    // of them holds the key.
    size_t lo = 0, hi = count;
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      int c = compareAt(page, kPageHeader + mid * (keyLength + 4), key, tag);
      if (strict ? c < 0 : c <= 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    // lo == 0 means no entry qualifies, so the leftmost link is used.
    number = lo == 0 ? get32(page + 4) : get32(page + kPageHeader + (lo - 1) * (keyLength + 4) + keyLength);
  }
  throw IndexFault{store_.name() + ": tree is too deep"};
}

const uint8_t* IndexFile::stepToLeaf(int tag, uint32_t leaf, uint32_t from, bool forward) {
  const uint8_t* page = look(leaf);
  if (page[0] != kLeafPage) throw IndexFault{store_.name() + ": leaf chain is damaged"};
  if (get16(page + 2) > leafCapacity(tag)) throw IndexFault{store_.name() + ": leaf page is damaged"};
  // A forward step must find the page it came from in the new leaf's prev link (offset 8); a
  // backward step must find it in the next link (offset 4).
  if (from != kNoPage && get32(page + (forward ? 8 : 4)) != from)
    throw IndexFault{store_.name() + ": leaf chain is damaged (page " + std::to_string(leaf) +
                     " does not link back to page " + std::to_string(from) + ")"};
  return page;
}

std::optional<std::string> IndexFile::firstFrom(int tag, uint32_t leaf, size_t index, const std::string& bound,
                                                bool strict) {
  uint32_t from = kNoPage;
  // At most pageCount_ + 1 leaves are visited, so a chain that loops ends with an IndexFault.
  // Leaves with no key at or after index, such as emptied ones, are passed over.
  for (uint32_t steps = 0; steps <= pageCount_; ++steps) {
    const uint8_t* page = stepToLeaf(tag, leaf, from, true);
    if (index < get16(page + 2)) {
      std::string key = keyAt(page, index, tag);
      // Keys must lie strictly after bound when strict, and at or after it otherwise. A key behind
      // bound means the tree leads somewhere wrong.
      if (strict ? key <= bound : key < bound) throw IndexFault{store_.name() + ": keys are out of order"};
      auto found = remember(tag, leaf, index, std::move(key));
      // Set after remember(), because remember() replaces the whole Hint and leaves following
      // empty. It is only set when the next key lies in the same leaf.
      if (index + 1 < get16(page + 2)) hints_[tag].following = slotOfKey(keyAt(page, index + 1, tag));
      return found;
    }
    from = leaf;
    leaf = get32(page + 4);
    index = 0;
    if (leaf == kNoPage) return std::nullopt;
  }
  throw IndexFault{store_.name() + ": leaf chain loops"};
}

std::optional<std::string> IndexFile::remember(int tag, uint32_t leaf, size_t index, std::optional<std::string> key) {
  // hints_ is sized lazily, on the first walk after tags_ is set.
  if (hints_.size() != tags_.size()) hints_.assign(tags_.size(), Hint());
  // The generation packs pageWrites_ into the upper 32 bits over the store generation, so a page
  // write or a cache drop makes hintFor() miss.
  hints_[tag] = Hint{*key, leaf, index, store_.generation() ^ (pageWrites_ << 32)};
  return key;
}

std::optional<RowId> IndexFile::likelyNext(int tag) const {
  if (static_cast<size_t>(tag) >= hints_.size()) return std::nullopt;
  return hints_[tag].following;
}

const IndexFile::Hint* IndexFile::hintFor(int tag, const std::string& key) {
  if (static_cast<size_t>(tag) >= hints_.size()) return nullptr;
  const Hint& hint = hints_[tag];
  // A hint is used only when it is current and key is exactly the last key returned for the tag.
  if (hint.generation != (store_.generation() ^ (pageWrites_ << 32)) || hint.key != key) return nullptr;
  return &hint;
}

std::optional<std::string> IndexFile::lastFrom(int tag, uint32_t leaf, size_t limit, const std::string& bound) {
  uint32_t from = kNoPage;
  for (uint32_t steps = 0; steps <= pageCount_; ++steps) {
    const uint8_t* page = stepToLeaf(tag, leaf, from, false);
    // In the first leaf only keys before limit count; later leaves are taken whole (limit becomes
    // SIZE_MAX). The walk goes back through the prev link at offset 8.
    size_t n = std::min<size_t>(get16(page + 2), limit);
    if (n > 0) {
      std::string key = keyAt(page, n - 1, tag);
      // Every key found backward must be below bound.
      if (key >= bound) throw IndexFault{store_.name() + ": keys are out of order"};
      return remember(tag, leaf, n - 1, std::move(key));
    }
    from = leaf;
    leaf = get32(page + 8);
    limit = SIZE_MAX;
    if (leaf == kNoPage) return std::nullopt;
  }
  throw IndexFault{store_.name() + ": leaf chain loops"};
}

namespace {
// Position of the first key >= key (or > key when `upper`) in a leaf.
size_t leafBound(const uint8_t* page, size_t keyLength, const std::string& key, bool upper) {
  size_t lo = 0, hi = get16(page + 2);
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    size_t n = std::min(keyLength, key.size());
    int c = std::memcmp(page + kPageHeader + mid * keyLength, key.data(), n);
    if (c == 0) c = keyLength > key.size() ? 1 : keyLength < key.size() ? -1 : 0;
    if (upper ? c <= 0 : c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}
}  // namespace

std::optional<std::string> IndexFile::first(int tag) {
  // The empty key compares below every key, so the descent always takes the leftmost links, and no
  // key can fall before the empty bound.
  return firstFrom(tag, descend(tag, std::string(), false, nullptr), 0, std::string(), false);
}

std::optional<std::string> IndexFile::last(int tag) {
  // Longer than any key, so descend() goes right at every level and every key compares below it.
  std::string top(tags_[tag].keyLength + 1, '\xff');  // above every key
  return lastFrom(tag, descend(tag, top, false, nullptr), SIZE_MAX, top);
}

std::optional<std::string> IndexFile::after(int tag, const std::string& key) {
  // When key is the last one returned, the walk starts from its remembered place in the leaf
  // without descending again.
  if (const Hint* hint = hintFor(tag, key)) {
    Hint h = *hint;
    return firstFrom(tag, h.leaf, h.index + 1, key, true);
  }
  uint32_t leaf = descend(tag, key, false, nullptr);
  // The leaf's keys may all be <= key; firstFrom then goes on along the chain.
  return firstFrom(tag, leaf, leafBound(look(leaf), tags_[tag].keyLength, key, true), key, true);
}

std::optional<std::string> IndexFile::atOrAfter(int tag, const std::string& key) {
  // A strict descent stops before a separator equal to key. If the key is not in that leaf, the
  // lower bound is the leaf's count and firstFrom moves into the next leaf.
  uint32_t leaf = descend(tag, key, true, nullptr);
  return firstFrom(tag, leaf, leafBound(look(leaf), tags_[tag].keyLength, key, false), key, false);
}

std::optional<std::string> IndexFile::before(int tag, const std::string& key) {
  if (const Hint* hint = hintFor(tag, key)) {
    Hint h = *hint;
    // h.index as the limit leaves exactly the keys before the remembered one in that leaf.
    return lastFrom(tag, h.leaf, h.index, key);
  }
  uint32_t leaf = descend(tag, key, true, nullptr);
  // The strict descent and lower bound leave in the leaf only keys below key as candidates;
  // earlier leaves are reached through the prev links.
  return lastFrom(tag, leaf, leafBound(look(leaf), tags_[tag].keyLength, key, false), key);
}

std::vector<std::string> IndexFile::allKeys(int tag) {
  std::vector<std::string> keys;
  uint32_t leaf = descend(tag, std::string(), false, nullptr);
  // The leftmost leaf must start the chain; a prev link there means the chain and the inner pages
  // disagree.
  if (get32(look(leaf) + 8) != kNoPage) throw IndexFault{store_.name() + ": leaf chain is damaged"};
  uint32_t from = kNoPage;
  for (uint32_t steps = 0; steps <= pageCount_ && leaf != kNoPage; ++steps) {
    const uint8_t* page = stepToLeaf(tag, leaf, from, true);
    for (size_t i = 0; i < get16(page + 2); ++i) {
      keys.push_back(keyAt(page, i, tag));
      // Keys must rise strictly across the whole chain, page boundaries included.
      if (keys.size() > 1 && keys[keys.size() - 2] >= keys.back())
        throw IndexFault{store_.name() + ": keys are out of order in page " + std::to_string(leaf)};
    }
    from = leaf;
    leaf = get32(page + 4);
  }
  // A leaf still pending after pageCount_ + 1 steps can only mean the chain returns to a page it
  // has visited.
  if (leaf != kNoPage) throw IndexFault{store_.name() + ": leaf chain loops"};
  return keys;
}

bool IndexFile::contains(int tag, const std::string& key) {
  // The inner pages are followed rather than the chain, so a key the separators lead away from is
  // reported missing.
  const uint8_t* page = look(descend(tag, key, false, nullptr));
  size_t pos = leafBound(page, tags_[tag].keyLength, key, false);
  return pos < get16(page + 2) && keyAt(page, pos, tag) == key;
}

// Copies keyLength bytes of key. An equal key already present is not detected: the new one goes
// before it.
void IndexFile::insert(Transaction& txn, int tag, const std::string& key) {
  const size_t keyLength = tags_[tag].keyLength;
  std::vector<uint32_t> path;
  uint32_t leaf = descend(tag, key, false, &path);
  Page page = fetch(leaf);
  size_t count = get16(page.data() + 2);
  size_t pos = leafBound(page.data(), keyLength, key, false);
  uint8_t* keys = page.data() + kPageHeader;
  if (count < leafCapacity(tag)) {
    // Moves the keys from pos onward up one slot, making room in sorted order.
    std::memmove(keys + (pos + 1) * keyLength, keys + pos * keyLength, (count - pos) * keyLength);
    std::memcpy(keys + pos * keyLength, key.data(), keyLength);
    put16(page.data() + 2, static_cast<uint16_t>(count + 1));
    put(txn, leaf, page);
    return;
  }
  // Split. Keys that arrive in ascending order (appends) leave the left page full.
  std::vector<std::string> all;
  for (size_t i = 0; i < count; ++i) all.push_back(keyAt(page.data(), i, tag));
  all.insert(all.begin() + static_cast<long>(pos), key);
  uint32_t oldNext = get32(page.data() + 4);
  // The new key is added at the end of the rightmost leaf, as in an append. The left page then
  // keeps all its old keys and the right one starts with just the new key. Otherwise the keys are
  // halved: with leafCap 41, 42 keys give 21 and 21.
  size_t leftCount = (pos == count && oldNext == kNoPage) ? count : all.size() / 2;
  uint32_t right = allocate();
  Page rightPage{};
  rightPage[0] = kLeafPage;
  put16(rightPage.data() + 2, static_cast<uint16_t>(all.size() - leftCount));
  put32(rightPage.data() + 4, oldNext);
  // The new page goes between leaf and oldNext in both directions, and oldNext's prev link is
  // moved to it below.
  put32(rightPage.data() + 8, leaf);
  for (size_t i = leftCount; i < all.size(); ++i)
    std::memcpy(rightPage.data() + kPageHeader + (i - leftCount) * keyLength, all[i].data(), keyLength);
  put16(page.data() + 2, static_cast<uint16_t>(leftCount));
  for (size_t i = 0; i < leftCount; ++i) std::memcpy(keys + i * keyLength, all[i].data(), keyLength);
  put32(page.data() + 4, right);
  if (oldNext != kNoPage) {
    Page next = fetch(oldNext);
    put32(next.data() + 8, right);
    put(txn, oldNext, next);
  }
  put(txn, leaf, page);
  put(txn, right, rightPage);
  // Adds the leaf as the last path entry, so insertIntoParent starts at the page that split. The
  // separator is the right page's first key.
  path.push_back(leaf);
  insertIntoParent(txn, tag, path, path.size() - 1, all[leftCount], right);
}

// path[level] is the page that split; `right` its new right sibling starting at `separator`.
void IndexFile::insertIntoParent(Transaction& txn, int tag, std::vector<uint32_t>& path, size_t level,
                                 const std::string& separator, uint32_t right) {
  const size_t keyLength = tags_[tag].keyLength;
  const size_t stride = keyLength + 4;
  // The root itself split. A new root gets the old root as its leftmost child and one entry.
  // roots_ changes in memory only; headerDirty_ marks that writeHeader() must follow.
  if (level == 0) {
    uint32_t root = allocate();
    Page page{};
    page[0] = kInnerPage;
    put16(page.data() + 2, 1);
    put32(page.data() + 4, path[0]);
    std::memcpy(page.data() + kPageHeader, separator.data(), keyLength);
    put32(page.data() + kPageHeader + keyLength, right);
    put(txn, root, page);
    roots_[tag] = root;
    headerDirty_ = true;
    return;
  }
  uint32_t parent = path[level - 1];
  Page page = fetch(parent);
  size_t count = get16(page.data() + 2);
  size_t pos = 0;
  while (pos < count && compareAt(page.data(), kPageHeader + pos * stride, separator, tag) <= 0) ++pos;
  uint8_t* entries = page.data() + kPageHeader;
  if (count < innerCapacity(tag)) {
    std::memmove(entries + (pos + 1) * stride, entries + pos * stride, (count - pos) * stride);
    std::memcpy(entries + pos * stride, separator.data(), keyLength);
    put32(entries + pos * stride + keyLength, right);
    put16(page.data() + 2, static_cast<uint16_t>(count + 1));
    put(txn, parent, page);
    return;
  }
  // Full parent. With innerCap 31, the 32 entries give mid 16: the left page keeps entries 0–15,
  // entry 16's key moves up, and its child becomes the right page's leftmost link. The right page
  // keeps the last 15 entries. The left page's own leftmost link is not changed.
  std::vector<std::pair<std::string, uint32_t>> all;
  for (size_t i = 0; i < count; ++i)
    all.emplace_back(keyAt(page.data(), i, tag), get32(entries + i * stride + keyLength));
  all.insert(all.begin() + static_cast<long>(pos), {separator, right});
  size_t mid = all.size() / 2;
  uint32_t newRight = allocate();
  Page rightPage{};
  rightPage[0] = kInnerPage;
  put32(rightPage.data() + 4, all[mid].second);
  size_t rightCount = all.size() - mid - 1;
  put16(rightPage.data() + 2, static_cast<uint16_t>(rightCount));
  for (size_t i = 0; i < rightCount; ++i) {
    uint8_t* e = rightPage.data() + kPageHeader + i * stride;
    std::memcpy(e, all[mid + 1 + i].first.data(), keyLength);
    put32(e + keyLength, all[mid + 1 + i].second);
  }
  put16(page.data() + 2, static_cast<uint16_t>(mid));
  for (size_t i = 0; i < mid; ++i) {
    std::memcpy(entries + i * stride, all[i].first.data(), keyLength);
    put32(entries + i * stride + keyLength, all[i].second);
  }
  put(txn, parent, page);
  put(txn, newRight, rightPage);
  // Goes one level up the path. It ends at level 0, where a new root is made.
  insertIntoParent(txn, tag, path, level - 1, all[mid].first, newRight);
}

void IndexFile::erase(Transaction& txn, int tag, const std::string& key) {
  const size_t keyLength = tags_[tag].keyLength;
  uint32_t leaf = descend(tag, key, false, nullptr);
  Page page = fetch(leaf);
  size_t count = get16(page.data() + 2);
  size_t pos = leafBound(page.data(), keyLength, key, false);
  // A key missing from its leaf means the index and the table disagree. The IndexFault lets the
  // caller rebuild.
  if (pos >= count || compareAt(page.data(), kPageHeader + pos * keyLength, key, tag) != 0)
    throw IndexFault{store_.name() + ": a row's key is missing from tag " + tags_[tag].name};
  uint8_t* keys = page.data() + kPageHeader;
  std::memmove(keys + pos * keyLength, keys + (pos + 1) * keyLength, (count - pos - 1) * keyLength);
  // Zeroes the freed slot, so bytes past the count stay zero. Leaves are never merged: an emptied
  // leaf stays in the chain.
  std::memset(keys + (count - 1) * keyLength, 0, keyLength);
  put16(page.data() + 2, static_cast<uint16_t>(count - 1));
  put(txn, leaf, page);
}

void IndexFile::writeHeader(Transaction& txn, uint64_t stamp) {
  stamp_ = stamp;
  uint8_t h[kPageSize];
  putHeader(h, tags_, roots_, pageCount_, tableId_, stamp_);
  Status s = txn.write(kIndexFile, 0, h, kPageSize);
  if (!s) throw StoreFault{s};
  // Cleared only after the write succeeded. A failed write throws first and leaves the header
  // marked dirty.
  headerDirty_ = false;
}

}  // namespace velmor::table
