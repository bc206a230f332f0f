// Cursors: a position in one table under an active index, a filter and a key range.
//
// The position is the current row together with its key in the active index, so that
// it survives other processes' changes: when the table's change counter has moved, the
// row is looked up again, and when it has gone or its key changed, the walk goes on
// from its old key. Every move, refresh, seek and count re-syncs the table first.
//
// Two ways to walk a filtered view:
//  - row by row: step through the active index and test each row against the filter.
//    Cheap for a screenful of rows, and the only way when no index fits the filter.
//  - through the members: when the filter ties the leading fields of some index to
//    fixed values (`DStatus = "Open" .AND. ...` and the DSTATUS index), only the rows of
//    that index range can match. The cursor reads them once, keeps those that match
//    with their key in the active index, and sorts them in the index's order. Counting
//    is then their number, and moves step through them without touching the index.
//    They are valid until the table's change counter moves.
// A cursor switches to the members when a count asks for them, or when walking row by
// row has skipped many rows outside the filter since the last change.
#include <algorithm>
#include <numeric>

#include "keys.h"
#include "table.h"
#include "text.h"

namespace velmor::table {

namespace {

enum class Direction { Forward, Backward };

// Rows outside the filter that walking row by row may skip (since the table last
// changed) before the cursor reads the members through an index instead.
constexpr int kSkipsBeforeMembers = 256;

constexpr size_t kNoPosition = static_cast<size_t>(-1);

std::string_view textOf(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v.storage())) return *s;
  return {};
}

// The order of one key field as the index files hold it (keys.cpp): character fields
// as their case-folded UTF-8 cut to the width and padded with blanks, compared byte by
// byte; numbers, dates and times by value; false before true. It tells whether a row
// lies in an index range, so it must stay the index's order exactly.
int compareKeyValue(const FieldDef& field, const Value& a, const Value& b) {
  switch (field.type) {
    case FieldType::Character:
      return compareFolded(textOf(a), textOf(b), static_cast<size_t>(field.width), true);
    case FieldType::Logical: return int(a.logical()) - int(b.logical());
    case FieldType::Memo: return 0;
    case FieldType::Date: return a.date() < b.date() ? -1 : (b.date() < a.date() ? 1 : 0);
    case FieldType::Time: return a.time() < b.time() ? -1 : (b.time() < a.time() ? 1 : 0);
    case FieldType::Integer:
    case FieldType::AutoInc: return a.integer() < b.integer() ? -1 : (a.integer() > b.integer() ? 1 : 0);
  }
  return 0;
}

// The members of a filter, compactly: each one's key in the active index as the index
// file holds it (ending in the slot number, so it sorts with memcmp exactly as the index
// does and equal values follow their slot order), all in one buffer, and its row.
class MemberList {
 public:
  void clear() {
    keys_.clear();
    ends_.clear();
    rows_.clear();
    keys_.shrink_to_fit();
    ends_.shrink_to_fit();
    rows_.shrink_to_fit();
  }
  void add(std::string_view key, RowId row) {
    keys_.append(key);
    ends_.push_back(static_cast<uint32_t>(keys_.size()));
    rows_.push_back(row);
  }
  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  RowId row(size_t i) const { return rows_[i]; }
  std::string_view key(size_t i) const {
    const size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(keys_).substr(start, ends_[i] - start);
  }

  void sort() {
    std::vector<uint32_t> order(size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    MemberList sorted;
    sorted.keys_.reserve(keys_.size());
    sorted.ends_.reserve(size());
    sorted.rows_.reserve(size());
    for (uint32_t i : order) sorted.add(key(i), rows_[i]);
    *this = std::move(sorted);
  }

  // The first member after `k` (forward) or the last one before it; kNoPosition when
  // there is none. A member equal to `k` does not count.
  size_t beside(std::string_view k, Direction dir) const {
    size_t lo = 0, hi = size();
    const bool forward = dir == Direction::Forward;
    while (lo < hi) {  // the first member that is > k (forward) or >= k (backward)
      const size_t mid = lo + (hi - lo) / 2;
      if (forward ? !(k < key(mid)) : key(mid) < k) lo = mid + 1;
      else hi = mid;
    }
    if (forward) return lo < size() ? lo : kNoPosition;
    return lo == 0 ? kNoPosition : lo - 1;
  }

 private:
  std::string keys_;
  std::vector<uint32_t> ends_;
  std::vector<RowId> rows_;
};

}  // namespace

struct Cursor::Impl {
  Table* table = nullptr;
  int index = -1;                  // active tag number; -1 is stored order
  std::vector<int> keyFields;      // field numbers of the active tag's key
  std::optional<Filter> filter;
  std::vector<Value> range;        // leading key values of the active tag; empty: none

  // The position.
  std::optional<RowId> row;
  Record record;
  std::vector<Value> key;          // the current row's key in the active tag, as read
  bool bof = true;
  bool eof = true;

  // What the last sync saw; everything below is valid for that counter only.
  uint64_t counter = 0;
  bool changedSinceMove = false;   // the counter moved since the position was taken
  int skippedRows = 0;             // by walks row by row since the last change

  bool membersKnown = false;
  std::vector<bool> isMemberRow;   // by slot
  MemberList members;              // sorted in the active order once `membersSorted`
  bool membersSorted = false;
  size_t memberPos = kNoPosition;  // the current row's place in `members`, when known

  std::optional<uint32_t> cachedCount;
  Record scratch;                  // the row last read by isMember()
  std::optional<RowId> scratchRow;

  // Why the operation under way stopped short (a row that cannot be read, a table that
  // cannot be synced); Ok when it did not. Every operation starts with resync().
  Status fault;

  // A row found by the table's ordered access; none where the walk could not go on (a
  // damaged index that cannot be rebuilt, a read the system refused) is the fault.
  std::optional<RowId> walked(std::optional<RowId> r) {
    if (!r && fault.isOk()) fault = table->walkStatus();
    return r;
  }

  // A row read for the view. A row removed meanwhile is simply not there; any other
  // failure (a damaged row) ends the operation and is reported, never skipped.
  // `only`: without memos, just the fields marked in it (the others Null).
  std::optional<Record> readRow(RowId r, bool withMemos = true, const std::vector<bool>* only = nullptr) {
    Result<Record> rec = withMemos ? table->read(r) : only ? table->readFields(r, *only) : table->readWithoutMemos(r);
    if (rec.isOk()) return std::move(*rec);
    if (rec.status().code() != Code::NotFound && fault.isOk()) fault = rec.status();
    return std::nullopt;
  }

  // ------------------------------------------------------------ re-reading

  Status resync() {
    Status status = table->sync();
    fault = status;
    if (table->changeCounter() != counter) {
      counter = table->changeCounter();
      changedSinceMove = true;
      dropCaches();
    }
    return status;
  }

  void dropCaches() {
    membersKnown = false;
    isMemberRow.clear();
    members.clear();
    membersSorted = false;
    memberPos = kNoPosition;
    skippedRows = 0;
    cachedCount.reset();
  }

  std::vector<Value> keyOf(const Record& r) const {
    std::vector<Value> k;
    k.reserve(keyFields.size());
    for (int f : keyFields) k.push_back(f >= 0 && static_cast<size_t>(f) < r.size() ? r[f] : Value());
    return k;
  }

  // The full key of row `r` in the active index, as the index file holds it.
  std::string keyBytes(const std::vector<Value>& k, RowId r) const {
    std::string bytes;
    const auto& fields = table->fields();
    for (size_t i = 0; i < keyFields.size(); ++i) appendKeyField(bytes, fields[keyFields[i]], k[i], false);
    appendSlot(bytes, r);
    return bytes;
  }

  void place(RowId at, Record r, size_t pos = kNoPosition) {
    row = at;
    record = std::move(r);
    key = keyOf(record);
    memberPos = pos;
    changedSinceMove = false;
  }

  void clearPosition() {
    row.reset();
    record.clear();
    key.clear();
    memberPos = kNoPosition;
    bof = eof = true;
    changedSinceMove = false;
  }

  // ------------------------------------------------------------ view membership

  // A range needs an index; in stored order it is ignored.
  bool hasRange() const { return index >= 0 && !range.empty(); }
  bool inRange(RowId r) const { return !hasRange() || table->compareKey(index, r, range) == 0; }

  bool hasFilter() const { return filter && !filter->expression().empty(); }

  // The tag whose leading fields the filter's equalities cover best, with the field
  // numbers and the values they are tied to; -1 when none fits.
  int membersTag(std::vector<int>& tagFields, std::vector<Value>& tagKey) const {
    if (!hasFilter()) return -1;
    const auto& equalities = filter->requiredEqualities();
    int best = -1;
    for (size_t t = 0; t < table->indexes().size(); ++t) {
      std::vector<int> f;
      std::vector<Value> k;
      for (const std::string& name : table->indexes()[t].fields) {
        const int field = table->fieldIndex(name);
        auto eq = std::find_if(equalities.begin(), equalities.end(),
                               [&](const Filter::Equality& e) { return e.field == field; });
        if (eq == equalities.end()) break;
        f.push_back(field);
        k.push_back(eq->value);
      }
      if (!k.empty() && k.size() > tagKey.size()) {
        best = static_cast<int>(t);
        tagFields = std::move(f);
        tagKey = std::move(k);
      }
    }
    return best;
  }

  // Reads every row of the fitting index range once and keeps those that match, with
  // their active key. False when no tag fits the filter.
  bool findMembers() {
    if (membersKnown) return true;
    std::vector<int> tagFields;
    std::vector<Value> tagKey;
    const int tag = membersTag(tagFields, tagKey);
    if (tag < 0) return false;
    const auto& fields = table->fields();
    auto inTagRange = [&](const Record& rec) {
      for (size_t i = 0; i < tagFields.size(); ++i)
        if (compareKeyValue(fields[tagFields[i]], rec[tagFields[i]], tagKey[i]) != 0) return false;
      return true;
    };
    // Only the fields the filter and the two keys look at are read.
    std::vector<bool> wanted(fields.size(), false);
    filter->markFields(wanted);
    for (int f : tagFields) wanted[f] = true;
    for (int f : keyFields)
      if (f >= 0) wanted[f] = true;
    isMemberRow.clear();
    members.clear();
    for (auto r = walked(table->seekAtOrAfter(tag, tagKey)); r; r = walked(table->next(tag, *r))) {
      std::optional<Record> rec = readRow(*r, filter->readsMemos(), &wanted);
      if (!fault.isOk()) break;
      if (!rec) continue;
      if (!inTagRange(*rec)) break;
      if (!filter->matches(*rec)) continue;
      if (*r >= isMemberRow.size()) isMemberRow.resize(std::max<size_t>(*r + 1, isMemberRow.size() * 2));
      isMemberRow[*r] = true;
      members.add(keyBytes(keyOf(*rec), *r), *r);
    }
    if (!fault.isOk()) {
      members.clear();
      return true;  // not known: a later operation reads them again
    }
    membersKnown = true;
    membersSorted = false;
    return true;
  }

  // Moves step through the members when they are known and no range limits the view.
  bool walksMembers() {
    if (!membersKnown || hasRange()) return false;
    if (!membersSorted) {
      members.sort();
      membersSorted = true;
    }
    return true;
  }

  // The member next to the place of (k, r) in the active order; (k, r) itself does not
  // count. kNoPosition when there is none.
  size_t memberBeside(const std::vector<Value>& k, RowId r, Direction dir) const {
    return members.beside(keyBytes(k, r), dir);
  }

  bool placeMember(size_t pos) {
    if (pos >= members.size()) return false;
    std::optional<Record> rec = readRow(members.row(pos));
    if (!rec) return false;
    place(members.row(pos), std::move(*rec), pos);
    return true;
  }

  // True when the row belongs to the view apart from the range; the row is then in
  // `scratch`.
  bool isMember(RowId r) {
    if (membersKnown && (r >= isMemberRow.size() || !isMemberRow[r])) return false;
    std::optional<Record> rec = readRow(r);
    if (!rec) return false;
    scratch = std::move(*rec);
    scratchRow = r;
    return !filter || filter->matches(scratch);
  }

  // A row found by a walk: either a row id (its record in `scratch`) or, once the walk
  // switched to the members, a place among them.
  struct Found {
    std::optional<RowId> row;
    size_t member = kNoPosition;
    explicit operator bool() const { return row || member != kNoPosition; }
  };

  bool placeFound(const Found& f) {
    if (f.member != kNoPosition) return placeMember(f.member);
    if (!f.row) return false;
    place(*f.row, std::move(scratch));
    return true;
  }

  // From `r` (included), the first row of the view in the given direction, row by row;
  // the walk ends where the range ends.
  Found scan(std::optional<RowId> r, Direction dir) {
    while (r) {
      const bool member = isMember(*r);  // read first: a damaged row ends the walk as a fault
      if (!fault.isOk() || !inRange(*r)) return {};
      if (member) return {r};
      if (++skippedRows == kSkipsBeforeMembers && scratchRow == r && findMembers() && fault.isOk() &&
          walksMembers()) {
        // `scratch` holds the row just skipped: go on among the members from its place.
        return {std::nullopt, memberBeside(keyOf(scratch), *r, dir)};
      }
      r = dir == Direction::Forward ? walked(table->next(index, *r)) : walked(table->prior(index, *r));
    }
    return {};
  }

  std::optional<RowId> firstCandidate() {
    return hasRange() ? walked(table->seekAtOrAfter(index, range)) : walked(table->first(index));
  }

  // The last row of the range in the active order (the range is walked: the index
  // offers no seek from above).
  Found lastOfRange() {
    std::optional<RowId> last;
    for (Found f = scan(firstCandidate(), Direction::Forward); f.row;
         f = scan(walked(table->next(index, *f.row)), Direction::Forward))
      last = f.row;
    if (last) isMember(*last);  // leaves it in scratch
    return {last};
  }

  // ------------------------------------------------------------ the position's neighbours

  // True when the current row is still where the position says: live and, under an
  // index, with the key it had. Then the table's own next/prior can start from it.
  bool rowStillInPlace() {
    if (!changedSinceMove) return true;
    return table->compareKey(index, *row, key) == 0;  // not 0 either when the row has gone
  }

  // The first row after the position in the active order; rows of equal key follow
  // their slot order.
  std::optional<RowId> after() {
    if (index < 0) return walked(table->next(-1, *row));  // stored order steps from any slot
    if (rowStillInPlace()) return walked(table->next(index, *row));
    auto r = walked(table->seekAtOrAfter(index, key));
    while (r && table->compareKey(index, *r, key) == 0 && *r <= *row) r = walked(table->next(index, *r));
    return r;
  }

  std::optional<RowId> before() {
    if (index < 0) return walked(table->prior(-1, *row));
    if (rowStillInPlace()) return walked(table->prior(index, *row));
    auto r = after();
    return r ? walked(table->prior(index, *r)) : walked(table->last(index));
  }

  Found neighbour(Direction dir) {
    if (walksMembers()) {
      if (memberPos != kNoPosition && memberPos < members.size() && members.row(memberPos) == *row) {
        if (dir == Direction::Forward)
          return {std::nullopt, memberPos + 1 < members.size() ? memberPos + 1 : kNoPosition};
        return {std::nullopt, memberPos > 0 ? memberPos - 1 : kNoPosition};
      }
      return {std::nullopt, memberBeside(key, *row, dir)};
    }
    return scan(dir == Direction::Forward ? after() : before(), dir);
  }

  // ------------------------------------------------------------ moves

  bool moveFirst() {
    resync();
    Found f = walksMembers() ? Found{std::nullopt, members.empty() ? kNoPosition : 0}
                             : scan(firstCandidate(), Direction::Forward);
    if (!placeFound(f)) {
      clearPosition();
      return false;
    }
    bof = true;
    eof = false;
    return true;
  }

  bool moveLast() {
    resync();
    Found f = walksMembers()  ? Found{std::nullopt, members.empty() ? kNoPosition : members.size() - 1}
              : hasRange()    ? lastOfRange()
                              : scan(walked(table->last(index)), Direction::Backward);
    if (!placeFound(f)) {
      clearPosition();
      return false;
    }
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
    if (!placeFound(neighbour(dir))) {
      (dir == Direction::Forward ? eof : bof) = true;
      return false;
    }
    bof = eof = false;
    prefetchMembers(dir);
    return true;
  }

  // Walking the members, the next two rows are known: the table fetches the one after
  // next's slot and the next one's memo texts into the processor's cache meanwhile.
  void prefetchMembers(Direction dir) {
    if (memberPos == kNoPosition || !membersKnown || memberPos >= members.size()) return;
    const bool forward = dir == Direction::Forward;
    auto at = [&](size_t steps) -> std::optional<RowId> {
      if (forward ? memberPos + steps >= members.size() : memberPos < steps) return std::nullopt;
      return members.row(forward ? memberPos + steps : memberPos - steps);
    };
    if (auto next = at(1)) table->prefetch(*next, at(2));
  }

  bool moveTo(RowId target) {
    resync();
    if (!isMember(target) || !inRange(target)) return false;  // a damaged one leaves the fault
    place(target, std::move(scratch));
    bof = eof = false;
    return true;
  }

  bool seek(const std::vector<Value>& k) {
    resync();
    if (index < 0 || k.empty()) return false;
    for (auto r = walked(table->seekAtOrAfter(index, k)); r; r = walked(table->next(index, *r))) {
      const bool member = isMember(*r);  // read first: a damaged row is the fault
      if (!fault.isOk() || table->compareKey(index, *r, k) != 0) return false;
      if (member && inRange(*r) && holdsSought(scratch, k)) {
        place(*r, std::move(scratch));
        bof = eof = false;
        return true;
      }
    }
    return false;
  }

  // Keys hold only the first `width` bytes of a text, so rows of equal key may differ
  // beyond them: a seek takes the row whose own texts are the sought ones (as the field
  // would store them: cut to its width), case and trailing blanks aside.
  bool holdsSought(const Record& rec, const std::vector<Value>& k) const {
    const auto& fields = table->fields();
    for (size_t i = 0; i < k.size() && i < keyFields.size(); ++i) {
      const int f = keyFields[i];
      if (f < 0 || fields[f].type != FieldType::Character || static_cast<size_t>(f) >= rec.size()) continue;
      std::string_view sought = textOf(k[i]);
      if (textOf(rec[f]) == sought) continue;  // the usual case: found as typed
      std::string cut;
      if (!holdsText(fields[f], sought)) sought = cut = storedText(fields[f], std::string(sought));
      if (compareFolded(textOf(rec[f]), sought, std::string_view::npos, false) != 0) return false;
    }
    return true;
  }

  Status refresh() {
    if (Status status = resync(); !status.isOk()) return status;
    if (!row) {
      moveFirst();
      return fault;
    }
    if (isMember(*row) && inRange(*row)) {
      place(*row, std::move(scratch), memberPos);
      return Status::ok();
    }
    if (!fault.isOk()) return fault;  // the current row cannot be read: it stays current
    // The row has gone or left the view: the next one takes its place, or the prior
    // one when it was the last.
    if (placeFound(neighbour(Direction::Forward))) {
      bof = eof = false;
    } else if (placeFound(neighbour(Direction::Backward))) {
      bof = false;
      eof = true;
    } else {
      clearPosition();
    }
    return fault;
  }

  uint32_t count() {
    resync();
    if (cachedCount) return *cachedCount;
    uint32_t n = 0;
    if (!hasRange() && !hasFilter()) {
      n = table->rowCount();
    } else if (!hasRange() && findMembers()) {
      n = static_cast<uint32_t>(members.size());
    } else {
      // Without a range the stored order is the cheapest walk of all rows.
      const int walkTag = hasRange() ? index : -1;
      for (auto r = hasRange() ? walked(table->seekAtOrAfter(index, range)) : walked(table->first(-1)); r;
           r = walked(table->next(walkTag, *r))) {
        const bool member = isMember(*r);
        if (!fault.isOk() || !inRange(*r)) break;
        if (member) ++n;
      }
    }
    if (fault.isOk()) cachedCount = n;
    return n;
  }

  bool isEmpty() {
    resync();
    if (walksMembers()) return members.empty();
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
  impl_->dropCaches();  // the members carry keys of the old order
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

// Each call is one read session: the table's read lock, once a read inside takes it, is
// kept to the end of the call instead of being taken and dropped around every row.
bool Cursor::first() {
  Table::ReadSession session(*impl_->table);
  return impl_->moveFirst();
}
bool Cursor::last() {
  Table::ReadSession session(*impl_->table);
  return impl_->moveLast();
}
bool Cursor::next() {
  Table::ReadSession session(*impl_->table);
  return impl_->step(Direction::Forward);
}
bool Cursor::prior() {
  Table::ReadSession session(*impl_->table);
  return impl_->step(Direction::Backward);
}
bool Cursor::moveTo(RowId row) {
  Table::ReadSession session(*impl_->table);
  return impl_->moveTo(row);
}
bool Cursor::seek(const std::vector<Value>& key) {
  Table::ReadSession session(*impl_->table);
  return impl_->seek(key);
}

const Status& Cursor::status() const { return impl_->fault; }
bool Cursor::bof() const { return impl_->bof; }
bool Cursor::eof() const { return impl_->eof; }
bool Cursor::isEmpty() {
  Table::ReadSession session(*impl_->table);
  return impl_->isEmpty();
}
std::optional<RowId> Cursor::current() const { return impl_->row; }
const Record& Cursor::record() const { return impl_->record; }

Status Cursor::refresh() {
  Table::ReadSession session(*impl_->table);
  return impl_->refresh();
}
uint32_t Cursor::count() {
  Table::ReadSession session(*impl_->table);
  return impl_->count();
}

}  // namespace velmor::table
