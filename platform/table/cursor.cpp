// Cursors: a position in one table under an active index, a filter and a key range.
//
// The position is the current row together with its key in the active index, so that
// it survives other processes' changes: when the table's change counter has moved, the
// row is looked up again, and when it has gone or its key changed, the walk goes on
// from its old key. Every move, refresh, seek and count re-syncs the table first.
//
// Filters are evaluated per row. When the filter ties the leading fields of some index
// to fixed values (`DStatus = "Open" .AND. ...` and the DSTATUS index), the rows of that
// index range are the only candidates: the cursor then finds the members once (until
// the table changes), counts them without a walk, and walks the active index skipping
// non-members without reading them.
#include <algorithm>

#include "table.h"

namespace velmor::table {

namespace {

enum class Direction { Forward, Backward };

// A walk that skipped this many rows outside the filter in one move finds the members
// through the index, when one fits, rather than reading every row it passes.
constexpr int kSkipsBeforeIndexedMembers = 32;

}  // namespace

struct Cursor::Impl {
  Table* table = nullptr;
  int index = -1;  // active tag number; -1 is stored order
  std::vector<int> keyFields;  // field numbers of the active tag's key
  std::optional<Filter> filter;
  std::vector<Value> range;  // leading key values of the active tag; empty: no range

  // The position.
  std::optional<RowId> row;
  Record record;
  std::vector<Value> key;  // the current row's key in the active tag, as last read
  bool bof = true;
  bool eof = true;

  // What the last sync saw; everything below is valid for that counter only.
  uint64_t counter = 0;
  bool changedSinceMove = false;  // the counter moved since the position was taken

  // Rows matching the filter, found through `membersTag`; see findMembers().
  bool membersKnown = false;
  std::vector<bool> members;
  uint32_t memberCount = 0;

  std::optional<uint32_t> cachedCount;
  Record scratch;  // the row last read by a membership test

  // ------------------------------------------------------------ re-reading

  Status resync() {
    Status status = table->sync();
    if (table->changeCounter() != counter) {
      counter = table->changeCounter();
      changedSinceMove = true;
      dropCaches();
    }
    return status;
  }

  void dropCaches() {
    membersKnown = false;
    members.clear();
    cachedCount.reset();
  }

  std::vector<Value> keyOf(const Record& r) const {
    std::vector<Value> k;
    k.reserve(keyFields.size());
    for (int f : keyFields) k.push_back(f >= 0 && static_cast<size_t>(f) < r.size() ? r[f] : Value());
    return k;
  }

  void place(RowId at, Record r) {
    row = at;
    record = std::move(r);
    key = keyOf(record);
    changedSinceMove = false;
  }

  void clearPosition() {
    row.reset();
    record.clear();
    key.clear();
    bof = eof = true;
    changedSinceMove = false;
  }

  // ------------------------------------------------------------ view membership

  // A range needs an index; in stored order it is ignored.
  bool hasRange() const { return index >= 0 && !range.empty(); }
  bool inRange(RowId r) const { return !hasRange() || table->compareKey(index, r, range) == 0; }

  bool hasFilter() const { return filter && !filter->expression().empty(); }

  // The tag whose leading fields the filter's equalities cover best, with the values
  // they are tied to; -1 when none fits.
  int membersTag(std::vector<Value>& tagKey) const {
    if (!hasFilter()) return -1;
    const auto& equalities = filter->requiredEqualities();
    int best = -1;
    for (size_t t = 0; t < table->indexes().size(); ++t) {
      std::vector<Value> k;
      for (const std::string& name : table->indexes()[t].fields) {
        const int field = table->fieldIndex(name);
        auto eq = std::find_if(equalities.begin(), equalities.end(),
                               [&](const Filter::Equality& e) { return e.field == field; });
        if (eq == equalities.end()) break;
        k.push_back(eq->value);
      }
      if (!k.empty() && (best < 0 || k.size() > tagKey.size())) {
        best = static_cast<int>(t);
        tagKey = std::move(k);
      }
    }
    return best;
  }

  // Reads every row of the fitting index range once and keeps those that match.
  // False when no tag fits the filter.
  bool findMembers() {
    if (membersKnown) return true;
    std::vector<Value> tagKey;
    const int tag = membersTag(tagKey);
    if (tag < 0) return false;
    members.clear();
    memberCount = 0;
    for (auto r = table->seekAtOrAfter(tag, tagKey); r && table->compareKey(tag, *r, tagKey) == 0;
         r = table->next(tag, *r)) {
      Result<Record> rec = table->read(*r);
      if (!rec.isOk() || !filter->matches(*rec)) continue;
      if (*r >= members.size()) members.resize(std::max<size_t>(*r + 1, members.size() * 2));
      members[*r] = true;
      ++memberCount;
    }
    membersKnown = true;
    return true;
  }

  // True when the row belongs to the view apart from the range; the row is then in
  // `scratch`.
  bool isMember(RowId r) {
    if (membersKnown && (r >= members.size() || !members[r])) return false;
    Result<Record> rec = table->read(r);
    if (!rec.isOk()) return false;
    scratch = std::move(*rec);
    return !filter || filter->matches(scratch);
  }

  // From `r` (included), the first row of the view in the given direction; the walk
  // ends where the range ends.
  std::optional<RowId> scan(std::optional<RowId> r, Direction dir) {
    int skipped = 0;
    while (r) {
      if (!inRange(*r)) return std::nullopt;
      if (isMember(*r)) return r;
      if (++skipped == kSkipsBeforeIndexedMembers && !membersKnown) findMembers();
      r = dir == Direction::Forward ? table->next(index, *r) : table->prior(index, *r);
    }
    return std::nullopt;
  }

  std::optional<RowId> firstCandidate() {
    return hasRange() ? table->seekAtOrAfter(index, range) : table->first(index);
  }

  // The last row of the range in the active order (the range is walked: the index
  // offers no seek from above).
  std::optional<RowId> lastOfView() {
    if (!hasRange()) return scan(table->last(index), Direction::Backward);
    std::optional<RowId> last;
    for (auto r = scan(firstCandidate(), Direction::Forward); r;
         r = scan(table->next(index, *r), Direction::Forward))
      last = r;
    if (last) isMember(*last);  // leaves it in scratch
    return last;
  }

  // ------------------------------------------------------------ the position's neighbours

  // True when the current row is still where the position says: live and, under an
  // index, with the key it had. Then the table's own next/prior can start from it.
  bool rowStillInPlace() {
    if (!row) return false;
    if (!changedSinceMove) return true;
    Result<Record> rec = table->read(*row);
    if (!rec.isOk()) return false;
    return index < 0 || table->compareKey(index, *row, key) == 0;
  }

  // The first row after the position in the active order; rows of equal key follow
  // their slot order.
  std::optional<RowId> after() {
    if (rowStillInPlace()) return table->next(index, *row);
    if (index < 0) {
      for (auto r = table->first(-1); r; r = table->next(-1, *r))
        if (*r > *row) return r;
      return std::nullopt;
    }
    auto r = table->seekAtOrAfter(index, key);
    while (r && table->compareKey(index, *r, key) == 0 && *r <= *row) r = table->next(index, *r);
    return r;
  }

  std::optional<RowId> before() {
    if (rowStillInPlace()) return table->prior(index, *row);
    auto r = after();
    return r ? table->prior(index, *r) : table->last(index);
  }

  // ------------------------------------------------------------ moves

  bool moveFirst() {
    resync();
    auto r = scan(firstCandidate(), Direction::Forward);
    if (!r) {
      clearPosition();
      return false;
    }
    place(*r, std::move(scratch));
    bof = true;
    eof = false;
    return true;
  }

  bool moveLast() {
    resync();
    auto r = lastOfView();
    if (!r) {
      clearPosition();
      return false;
    }
    place(*r, std::move(scratch));
    bof = false;
    eof = true;
    return true;
  }

  bool step(Direction dir) {
    resync();
    if (!row) {
      clearPosition();
      return false;
    }
    const bool forward = dir == Direction::Forward;
    auto r = scan(forward ? after() : before(), dir);
    if (!r) {
      (forward ? eof : bof) = true;
      return false;
    }
    place(*r, std::move(scratch));
    bof = eof = false;
    return true;
  }

  bool moveTo(RowId target) {
    resync();
    if (!isMember(target) || !inRange(target)) return false;
    place(target, std::move(scratch));
    bof = eof = false;
    return true;
  }

  bool seek(const std::vector<Value>& k) {
    resync();
    if (index < 0 || k.empty()) return false;
    for (auto r = table->seekAtOrAfter(index, k); r && table->compareKey(index, *r, k) == 0;
         r = table->next(index, *r)) {
      if (inRange(*r) && isMember(*r)) {
        place(*r, std::move(scratch));
        bof = eof = false;
        return true;
      }
    }
    return false;
  }

  Status refresh() {
    if (Status status = resync(); !status.isOk()) return status;
    if (!row) {
      moveFirst();
      return Status::ok();
    }
    if (isMember(*row) && inRange(*row)) {
      place(*row, std::move(scratch));
      return Status::ok();
    }
    // The row has gone or left the view: the next one takes its place, or the prior
    // one when it was the last.
    if (auto r = scan(after(), Direction::Forward)) {
      place(*r, std::move(scratch));
      bof = eof = false;
    } else if (auto p = scan(before(), Direction::Backward)) {
      place(*p, std::move(scratch));
      bof = false;
      eof = true;
    } else {
      clearPosition();
    }
    return Status::ok();
  }

  uint32_t count() {
    resync();
    if (cachedCount) return *cachedCount;
    uint32_t n = 0;
    if (!hasRange() && !hasFilter()) {
      n = table->rowCount();
    } else if (!hasRange() && findMembers()) {
      n = memberCount;
    } else {
      // Without a range the stored order is the cheapest walk of all rows.
      const int walkTag = hasRange() ? index : -1;
      auto r = hasRange() ? table->seekAtOrAfter(index, range) : table->first(-1);
      for (; r; r = table->next(walkTag, *r)) {
        if (!inRange(*r)) break;
        if (isMember(*r)) ++n;
      }
    }
    cachedCount = n;
    return n;
  }

  bool isEmpty() {
    resync();
    return !scan(firstCandidate(), Direction::Forward);
  }
};

Cursor::Cursor(Table& table) : impl_(std::make_shared<Impl>()) {
  impl_->table = &table;
  impl_->counter = table.changeCounter();
}

Table& Cursor::table() { return *impl_->table; }

Status Cursor::setIndex(std::string_view tag) {
  int number = -1;
  if (!tag.empty()) {
    number = impl_->table->indexNumber(tag);
    if (number < 0)
      return Status(Code::NotFound, impl_->table->path() + ": no index tag " + std::string(tag));
  }
  impl_->index = number;
  impl_->keyFields.clear();
  if (number >= 0)
    for (const std::string& name : impl_->table->indexes()[number].fields)
      impl_->keyFields.push_back(impl_->table->fieldIndex(name));
  impl_->key = impl_->keyOf(impl_->record);
  impl_->cachedCount.reset();
  return Status::ok();
}

int Cursor::index() const { return impl_->index; }

void Cursor::setFilter(std::optional<Filter> filter) {
  impl_->filter = std::move(filter);
  impl_->dropCaches();
}

const Filter* Cursor::filter() const { return impl_->filter ? &*impl_->filter : nullptr; }

void Cursor::setRange(std::vector<Value> key) {
  impl_->range = std::move(key);
  impl_->cachedCount.reset();
}

bool Cursor::first() { return impl_->moveFirst(); }
bool Cursor::last() { return impl_->moveLast(); }
bool Cursor::next() { return impl_->step(Direction::Forward); }
bool Cursor::prior() { return impl_->step(Direction::Backward); }
bool Cursor::moveTo(RowId row) { return impl_->moveTo(row); }
bool Cursor::seek(const std::vector<Value>& key) { return impl_->seek(key); }

bool Cursor::bof() const { return impl_->bof; }
bool Cursor::eof() const { return impl_->eof; }
bool Cursor::isEmpty() { return impl_->isEmpty(); }
std::optional<RowId> Cursor::current() const { return impl_->row; }
const Record& Cursor::record() const { return impl_->record; }

Status Cursor::refresh() { return impl_->refresh(); }
uint32_t Cursor::count() { return impl_->count(); }

}  // namespace velmor::table
