// Restructure: rewrites a closed table with the client's change lists. The new files are
// written whole under temporary names and synced; a marker file then records that they
// are complete, the renames follow, and the marker goes. An open that finds the marker
// (the restructure died among the renames) finishes the renames first.
#include <algorithm>
#include <cstring>

#include "file.h"
#include "format.h"
#include "keys.h"
#include "memo.h"
#include "table.h"
#include "tablefile.h"

namespace velmor::table {

using namespace format;

namespace {

// Drops leading and trailing whitespace; an all-blank string becomes empty.
std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// Cuts at every `by` and trims each piece. Empty pieces are kept, so "a;;b" gives a, an empty
// piece and b, and an empty string gives one empty piece.
std::vector<std::string> split(std::string_view s, char by) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == by) {
      parts.push_back(trim(s.substr(start, i - start)));
      start = i + 1;
    }
  return parts;
}

// Compares without regard to case: "CHAR" and "Character" both give Character. An unknown word
// gives nullopt.
std::optional<FieldType> typeFromWord(const std::string& word) {
  std::string w;
  for (char c : word) w.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (w == "char" || w == "character") return FieldType::Character;
  if (w == "integer") return FieldType::Integer;
  if (w == "autoinc") return FieldType::AutoInc;
  if (w == "logical") return FieldType::Logical;
  if (w == "date") return FieldType::Date;
  if (w == "time") return FieldType::Time;
  if (w == "memo") return FieldType::Memo;
  return std::nullopt;
}

// A field of the new table and where its values come from.
struct Planned {
  FieldDef def;
  int source = -1;  // field number in the old table; -1 for an added field
};

// Empty text is accepted for every type but character. Only digits pass, and more than six digits
// are taken as 1000000 before stoi sees them, so "1234567" gives 1000000.
Status parseWidth(const std::string& text, FieldType type, int& width, const std::string& what) {
  width = 0;
  if (text.empty()) {
    if (type == FieldType::Character) return Status(Code::Invalid, what + ": a character field needs a width");
    return {};
  }
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return Status(Code::Invalid, what + ": bad width '" + text + "'");
  width = text.size() > 6 ? 1000000 : std::stoi(text);
  return {};
}

int findPlanned(const std::vector<Planned>& plan, const std::string& name) {
  for (size_t i = 0; i < plan.size(); ++i)
    if (sameName(plan[i].def.name, name)) return static_cast<int>(i);
  return -1;
}

// Starts from the old fields in order, then applies deletions, changes and additions in that
// order. A change can therefore name only a field that survived deletion, and an addition may
// reuse a deleted name. Blank entries are skipped, and the first error returns Invalid.
Status applyLists(const std::vector<FieldDef>& oldFields, std::string_view addList, std::string_view deleteList,
                  std::string_view changeList, const std::string& name, std::vector<Planned>& plan,
                  std::vector<std::pair<std::string, std::string>>& renames) {
  const std::string context = name + ": restructure";
  for (size_t i = 0; i < oldFields.size(); ++i) {
    plan.push_back({oldFields[i], static_cast<int>(i)});
    plan.back().def.widthInBytes = false;  // the new table's widths count characters
  }

  if (!trim(deleteList).empty())
    for (const std::string& field : split(deleteList, ';')) {
      if (field.empty()) continue;
      int at = findPlanned(plan, field);
      if (at < 0) return Status(Code::Invalid, context + ": no field " + field + " to delete");
      plan.erase(plan.begin() + at);
    }

  if (!trim(changeList).empty())
    for (const std::string& entry : split(changeList, ';')) {
      if (entry.empty()) continue;
      auto parts = split(entry, ',');
      if (parts.size() < 3 || parts[0].empty())
        return Status(Code::Invalid, context + ": change '" + entry + "' needs name,newname,type[,width]");
      int at = findPlanned(plan, parts[0]);
      if (at < 0) return Status(Code::Invalid, context + ": no field " + parts[0] + " to change");
      // An empty new name keeps the old one. A name held by another field is refused, while
      // keeping a field's own name is not.
      std::string newName = parts[1].empty() ? plan[at].def.name : parts[1];
      int clash = findPlanned(plan, newName);
      if (clash >= 0 && clash != at) return Status(Code::Invalid, context + ": field " + newName + " exists");
      auto type = typeFromWord(parts[2]);
      if (!type) return Status(Code::Invalid, context + ": unknown type '" + parts[2] + "'");
      int width = 0;
      // On any width failure, a character field that stays character keeps its old width. Every
      // other failure is returned.
      if (Status s = parseWidth(parts.size() > 3 ? parts[3] : "", *type, width, context); !s) {
        if (*type != FieldType::Character || plan[at].def.type != FieldType::Character) return s;
        width = plan[at].def.width;  // a character field keeps its width when none is given
      }
      renames.emplace_back(plan[at].def.name, newName);
      // The field is rebuilt from name, type and width alone, while its source stays the old
      // field, so its values are converted when rows are copied.
      plan[at].def = FieldDef{newName, *type, width};
    }

  if (!trim(addList).empty())
    for (const std::string& entry : split(addList, ';')) {
      if (entry.empty()) continue;
      auto parts = split(entry, ',');
      if (parts.size() < 2 || parts[0].empty())
        return Status(Code::Invalid, context + ": addition '" + entry + "' needs name,type[,width,decimals]");
      if (findPlanned(plan, parts[0]) >= 0) return Status(Code::Invalid, context + ": field " + parts[0] + " exists");
      auto type = typeFromWord(parts[1]);
      if (!type) return Status(Code::Invalid, context + ": unknown type '" + parts[1] + "'");
      int width = 0;
      if (Status s = parseWidth(parts.size() > 2 ? parts[2] : "", *type, width, context); !s) return s;
      // Added fields have no source and stay null, except autoinc, which writeRows numbers.
      plan.push_back({FieldDef{parts[0], *type, width}, -1});
    }
  return {};
}

// The index tags of the new table: renamed fields followed, deleted ones dropped.
std::vector<IndexDef> carryIndexes(const std::vector<IndexDef>& old, const std::vector<Planned>& plan,
                                   const std::vector<FieldDef>& oldFields) {
  // Each index field is found among the old fields, then among planned fields by source number. A
  // deleted field matches nothing and drops out, and a changed one is kept under its new name
  // unless it became a memo. An index left with no fields is dropped.
  std::vector<IndexDef> result;
  for (const IndexDef& index : old) {
    IndexDef carried{index.name, {}};
    for (const std::string& field : index.fields) {
      int oldNo = -1;
      for (size_t i = 0; i < oldFields.size(); ++i)
        if (sameName(oldFields[i].name, field)) oldNo = static_cast<int>(i);
      for (const Planned& p : plan)
        if (p.source == oldNo && oldNo >= 0 && p.def.type != FieldType::Memo) carried.fields.push_back(p.def.name);
    }
    if (!carried.fields.empty()) result.push_back(carried);
  }
  return result;
}

// Null stays null. The same type or the same family (character and memo, integer and autoinc)
// passes through, with character text fitted by storedText. Integers become decimal text, text
// becomes an integer by stol or null when it does not parse, logicals become "T" or "F", and any
// other pair gives null. For example, "42abc" gives 42 and "abc" gives null.
Value convert(const Value& v, FieldType from, const FieldDef& to) {
  if (v.isNull()) return v;
  auto isText = [](FieldType t) { return t == FieldType::Character || t == FieldType::Memo; };
  auto isNumber = [](FieldType t) { return t == FieldType::Integer || t == FieldType::AutoInc; };
  if (from == to.type || (isText(from) && isText(to.type)) || (isNumber(from) && isNumber(to.type))) {
    if (to.type == FieldType::Character) return Value(storedText(to, v.text()));
    return v;
  }
  if (isNumber(from) && to.type == FieldType::Character)
    return Value(storedText(to, std::to_string(v.integer())));
  if (isText(from) && isNumber(to.type)) {
    try {
      return Value(static_cast<int32_t>(std::stol(v.text())));
    } catch (...) {
      return Value();
    }
  }
  if (from == FieldType::Logical && to.type == FieldType::Character)
    return Value(std::string(v.logical() ? "T" : "F"));
  return Value();
}

// A new file written front to back in pieces, so that a table of any size is rewritten
// in bounded memory. Its first bytes (a header only known at the end) are written last.
class NewFile {
 public:
  Status create(FileSystem& fs, const std::string& path) {
    auto f = fs.open(path, FileSystem::Mode::CreateNew);
    if (!f) return f.status();
    file_ = std::move(*f);
    return {};
  }
  // Includes the pending bytes, so this is the offset where the next append starts.
  uint64_t size() const { return written_ + pending_.size(); }
  Status append(const uint8_t* data, size_t size) {
    pending_.insert(pending_.end(), data, data + size);
    // Pending bytes are written once they reach kPiece (1 MiB), so memory holds at most one piece
    // plus the latest append.
    return pending_.size() >= kPiece ? flush() : Status();
  }
  // Flushes what waits, writes `head` over the file's first bytes and syncs.
  Status finish(const std::vector<uint8_t>& head) {
    if (Status s = flush(); !s) return s;
    if (!head.empty())
      if (Status s = file_->write(0, head.data(), head.size()); !s) return s;
    return file_->sync();
  }

 private:
  static constexpr size_t kPiece = size_t{1} << 20;
  Status flush() {
    Status s = file_->write(written_, pending_.data(), pending_.size());
    written_ += pending_.size();
    pending_.clear();
    return s;
  }
  std::unique_ptr<File> file_;
  uint64_t written_ = 0;
  std::vector<uint8_t> pending_;
};

// Appends a used block holding `text` to a new memo file.
Result<MemoRef> appendMemoBlock(NewFile& adm, const std::string& text) {
  // Capacity doubles from 64 until the block header and text fit, as in MemoFile::store. The block
  // is zero-padded to its full capacity, so the next block starts exactly capacity bytes later.
  uint64_t capacity = 64;
  while (capacity < kMemoBlockHeader + text.size()) capacity <<= 1;
  std::vector<uint8_t> block(capacity, 0);
  uint8_t* b = block.data();
  put32(b, static_cast<uint32_t>(capacity));
  put32(b + 4, static_cast<uint32_t>(text.size()));
  put32(b + 8, checksum(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  put32(b + 12, kMemoBlockUsed);
  std::memcpy(b + kMemoBlockHeader, text.data(), text.size());
  // The offset is taken before the append, so it is where this block begins in the new memo file.
  const MemoRef ref{adm.size(), static_cast<uint32_t>(text.size())};
  if (Status s = adm.append(block.data(), block.size()); !s) return s;
  return ref;
}

struct Paths {
  std::string adt, adm, adi;
};

Paths pathsOf(const std::string& adtPath) {
  return {adtPath, siblingPath(adtPath, ".adm"), siblingPath(adtPath, ".adi")};
}

std::string markerOf(const std::string& adtPath) { return adtPath + "~restructure"; }

// Renames the temporary files that are still there over the table's files.
Status finishRenames(FileSystem& fs, const std::string& adtPath) {
  // Moves the memo and index files before the data file, renaming only temporaries still present,
  // so a second run after a partial one finishes what remains. The folder is synced once so the
  // renames are durable before the marker goes, and again for its removal.
  Paths p = pathsOf(adtPath);
  for (const std::string& target : {p.adm, p.adi, p.adt}) {
    std::string temp = target + "~new";
    if (fs.exists(temp))
      if (Status s = fs.rename(temp, target); !s) return s;
  }
  if (Status s = fs.syncFolderOf(adtPath); !s) return s;
  if (Status s = fs.remove(markerOf(adtPath)); !s) return s;
  return fs.syncFolderOf(adtPath);
}

}  // namespace

// Called by open with the table's open byte held exclusive.
Status finishInterruptedRestructure(const std::string& adtPath) {
  FileSystem& fs = fileSystem();
  if (!fs.exists(markerOf(adtPath))) return {};
  return finishRenames(fs, adtPath);
}

Status restructure(const std::string& adtPath, std::string_view addList, std::string_view deleteList,
                   std::string_view changeList) {
  FileSystem& fs = fileSystem();
  const std::string name = baseName(adtPath);
  auto lockFile = fs.open(adtPath, FileSystem::Mode::Existing);
  if (!lockFile) return lockFile.status();
  // The exclusive open byte keeps every other handle out while the files are replaced; a byte
  // already held is reported as InUse.
  Status locked = (*lockFile)->tryLock(kOpenLockByte, 1, LockKind::Exclusive);
  if (locked.code() == Code::Locked) return Status(Code::InUse, name + ": the table is in use and cannot be restructured");
  if (!locked) return locked;
  // The handle no longer matches what the path names, so the files were replaced after it was
  // opened.
  if ((*lockFile)->identity() != fs.identityOf(adtPath))
    return Status(Code::InUse, name + ": the table is being restructured");
  if (Status s = finishInterruptedRestructure(adtPath); !s) return s;

  Paths target = pathsOf(adtPath);
  // Temporaries left by a restructure that stopped before writing its marker are removed, since
  // CreateNew below needs the names free.
  for (const std::string& p : {target.adt, target.adm, target.adi})
    if (Status s = fs.remove(p + "~new"); !s) return s;

  auto opened = TableAccess::open(adtPath, {}, false);
  if (!opened) return opened.status();
  Table& old = **opened;
  const std::vector<FieldDef> oldFields = old.fields();

  std::vector<Planned> plan;
  std::vector<std::pair<std::string, std::string>> renames;
  if (Status s = applyLists(oldFields, addList, deleteList, changeList, name, plan, renames); !s) return s;
  TableDef def;
  for (const Planned& p : plan) def.fields.push_back(p.def);
  def.indexes = carryIndexes(old.indexes(), plan, oldFields);
  auto laid = layoutFor(def, name);
  if (!laid) return laid.status();
  const Layout& layout = *laid;

  const Counters& oldCounters = TableAccess::counters(old);
  Counters counters;
  // A fresh table id means records keyed to the old id no longer match the new files. The change
  // counter moves on, the index stamp equals it, and autoinc numbering continues from the old
  // table.
  counters.tableId = newTableId();
  counters.changeCounter = oldCounters.changeCounter + 1;
  counters.indexStamp = counters.changeCounter;
  counters.nextAutoinc = oldCounters.nextAutoinc;

  // The rows, in stored order, into new files beside the old ones; the index is built
  // from the keys at the end.
  auto cleanUp = [&]() {
    for (const std::string& p : {target.adt, target.adm, target.adi}) fs.remove(p + "~new");
  };
  NewFile adt, adm;
  std::vector<std::vector<std::string>> keys(layout.tags.size());
  auto writeRows = [&]() -> Status {
    if (Status s = adt.create(fs, target.adt + "~new"); !s) return s;
    // A placeholder holds the header's place until finish writes the real one, once the slot and
    // live counts are known.
    const std::vector<uint8_t> placeholder = encodeHeader(layout, counters);
    if (Status s = adt.append(placeholder.data(), placeholder.size()); !s) return s;
    std::vector<uint8_t> memoHeader = MemoFile::emptyImage(counters.tableId);
    if (layout.hasMemo) {
      if (Status s = adm.create(fs, target.adm + "~new"); !s) return s;
      if (Status s = adm.append(memoHeader.data(), memoHeader.size()); !s) return s;
    }
    RowId newRow = 0;
    // Rows are renumbered from 0 without gaps, so the new table's slot count and live count end up
    // equal.
    for (auto row = old.first(-1); row; row = old.next(-1, *row)) {
      SlotImage source;
      if (Status s = TableAccess::readWithMemos(old, *row, source); !s) return s;
      SlotImage image;
      image.live = true;
      image.values.assign(layout.fields.size(), Value());
      image.memos.assign(layout.fields.size(), MemoRef());
      for (size_t i = 0; i < plan.size(); ++i) {
        if (plan[i].source >= 0)
          image.values[i] = convert(source.values[plan[i].source], oldFields[plan[i].source].type, plan[i].def);
        else if (plan[i].def.type == FieldType::AutoInc)
          image.values[i] = Value(static_cast<int32_t>(counters.nextAutoinc++));
        const Value& value = image.values[i];
        // A memo value goes to a block when it is not empty, and a character value only when
        // spills says so; everything else stays in the slot.
        const bool inBlock = plan[i].def.type == FieldType::Memo ? !value.isNull() && !value.text().empty()
                                                                : !value.isNull() && spills(layout.fields[i], value.text());
        if (!inBlock) continue;
        auto ref = appendMemoBlock(adm, value.text());
        if (!ref) return ref.status();
        image.memos[i] = *ref;
      }
      std::vector<uint8_t> slot = encodeSlot(layout, newRow, image);
      if (Status s = adt.append(slot.data(), slot.size()); !s) return s;
      for (size_t t = 0; t < layout.tags.size(); ++t)
        keys[t].push_back(rowKey(layout, static_cast<int>(t), image.values, newRow));
      ++newRow;
    }
    counters.slotCount = newRow;
    counters.liveCount = newRow;
    if (Status s = adt.finish(encodeHeader(layout, counters)); !s) return s;
    if (layout.hasMemo) {
      // The memo header's end becomes the total appended size, and its checksum is recomputed
      // after that change.
      put64(&memoHeader[mh::end], adm.size());
      put32(&memoHeader[mh::checksum], checksum(memoHeader.data(), mh::checksum));
      if (Status s = adm.finish(memoHeader); !s) return s;
    }
    return {};
  };
  Status written = writeRows();
  opened->reset();  // the old files are read; only the open byte stays held
  if (written && !layout.tags.empty()) {
    // Each tag's keys are sorted bytewise, the order the key encoding is built for, before the
    // index image is made from them.
    for (auto& list : keys) std::sort(list.begin(), list.end());
    const std::vector<uint8_t> adi = IndexFile::image(layout.tags, counters.tableId, counters.indexStamp, keys);
    keys.clear();
    NewFile index;
    written = index.create(fs, target.adi + "~new");
    if (written) written = index.append(adi.data(), adi.size());
    if (written) written = index.finish({});
  }
  // Any failure before the marker exists removes every temporary and leaves the old table's files
  // unchanged.
  if (!written) {
    cleanUp();
    return written;
  }
  // From here on the new table is complete; the marker lets an open finish the renames.
  {
    auto marker = fs.open(markerOf(adtPath), FileSystem::Mode::Create);
    if (!marker) {
      cleanUp();
      return marker.status();
    }
    // A failed sync removes the temporaries and the marker as well, so the old table stays as it
    // was.
    if (Status s = (*marker)->sync(); !s) {
      cleanUp();
      fs.remove(markerOf(adtPath));
      return s;
    }
  }
  // Syncing the folder makes the marker durable before the first rename.
  if (Status s = fs.syncFolderOf(adtPath); !s) return s;
  if (Status s = finishRenames(fs, adtPath); !s) return s;
  // Files the new table no longer has.
  if (!layout.hasMemo) fs.remove(target.adm);
  if (layout.tags.empty()) fs.remove(target.adi);
  fs.remove(adtPath + "-journal");
  fs.remove(adtPath + "-log");  // the old table's posts, all in its files now
  return fs.syncFolderOf(adtPath);
}

}  // namespace velmor::table
