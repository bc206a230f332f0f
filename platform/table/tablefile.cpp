// Coding of the table file's header and slots (layout in tablefile.h).
#include "tablefile.h"

#include <chrono>
#include <algorithm>
#include <cstring>
#include <random>

#include "format.h"
#include "keys.h"
#include "text.h"

namespace velmor::table {

using namespace format;

// Compares byte by byte through std::tolower, casting each byte to unsigned char first so that
// bytes above 127 are valid arguments; strings of different byte lengths are never equal.
// layoutFor uses it to reject duplicate field and tag names and to resolve index field names.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Only a character field that counts characters and whose width is at least kOverflowRefSize
// qualifies, because its slot must hold the mark plus the u32 block reference. Byte-width fields
// never overflow.
bool canOverflow(const FieldDef& field) {
  return field.type == FieldType::Character && !field.widthInBytes &&
         static_cast<size_t>(field.width) >= kOverflowRefSize;
}

// The size test is in bytes because an overflowing field's slot is exactly `width` bytes; a text
// of `width` characters with multibyte UTF-8 therefore spills.
bool spills(const FieldDef& field, std::string_view text) {
  // A text that would begin with the mark (not UTF-8) goes to a block as well, so that
  // an inline text is never taken for a reference.
  return canOverflow(field) && (text.size() > static_cast<size_t>(field.width) ||
                                (!text.empty() && static_cast<uint8_t>(text[0]) == kOverflowMark));
}

// Example: a character-counting field of width 3 that is too narrow for a reference gets
// kMaxBytesPerCharacter * 3 bytes, while width 40 that can overflow gets 40. The default of 4
// covers Integer, AutoInc, Date and Time, which encodeSlot writes as one u32.
size_t slotFieldWidth(const FieldDef& field) {
  switch (field.type) {
    case FieldType::Character: {
      const size_t width = static_cast<size_t>(field.width);
      return field.widthInBytes || canOverflow(field) ? width : kMaxBytesPerCharacter * width;
    }
    case FieldType::Logical: return 1;
    case FieldType::Memo: return kMemoRefSize;
    default: return 4;
  }
}

// A negative width is treated as 0, so the result is empty. Byte-width fields are cut to `width`
// bytes; character fields are cut to `width` characters and then to the byte bound.
std::string storedText(const FieldDef& field, std::string text) {
  const size_t width = static_cast<size_t>(std::max(field.width, 0));
  if (field.widthInBytes) return cutToBytes(std::move(text), width);
  // Malformed UTF-8 may hold more bytes a character than UTF-8 does: the bytes are
  // bounded as well.
  return cutToBytes(cutToCharacters(std::move(text), width), kMaxBytesPerCharacter * width);
}

// Checks the same two bounds that storedText cuts to, without changing the text.
bool holdsText(const FieldDef& field, std::string_view text) {
  const size_t width = static_cast<size_t>(std::max(field.width, 0));
  if (field.widthInBytes) return text.size() <= width;
  return characterCount(text) <= width && text.size() <= kMaxBytesPerCharacter * width;
}

// Two random_device draws fill the high and low 32 bits, and the steady clock count is mixed in; a
// zero result is replaced by 1, so the id is never 0.
uint64_t newTableId() {
  std::random_device rd;
  uint64_t id = (uint64_t{rd()} << 32) ^ rd();
  id ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return id ? id : 1;
}

// Slot layout: byte 0 is the state, then the null bitmap, then each field at its offset, then the
// checksum. Example: 10 fields give nullBytes (10+7)/8 = 2, so the first field starts at offset 3.
Result<Layout> layoutFor(const TableDef& def, const std::string& fileName, bool keepByteWidths) {
  auto invalid = [&](const std::string& why) { return Status(Code::Invalid, fileName + ": " + why); };
  Layout layout;
  if (def.fields.empty()) return invalid("a table needs at least one field");
  if (def.fields.size() > kMaxFields) return invalid("too many fields");
  layout.nullBytes = static_cast<uint32_t>((def.fields.size() + 7) / 8);
  uint32_t offset = 1 + layout.nullBytes;
  for (size_t i = 0; i < def.fields.size(); ++i) {
    FieldDef f = def.fields[i];
    // The byte-width flag survives only for character fields when keepByteWidths is set, so new
    // definitions always count characters.
    f.widthInBytes = keepByteWidths && f.widthInBytes && f.type == FieldType::Character;
    layout.hasByteWidths |= f.widthInBytes;
    // A name must be non-empty and shorter than kNameSize.
    if (f.name.empty() || f.name.size() >= kNameSize) return invalid("bad field name '" + f.name + "'");
    // Each name is checked against all earlier ones without regard to case, so "Name" and "NAME"
    // are duplicates.
    for (size_t j = 0; j < i; ++j)
      if (sameName(def.fields[j].name, f.name)) return invalid("field " + f.name + " is listed twice");
    // Only type numbers 1 to 7 pass. This also guards decodeHeader, which casts a raw descriptor
    // byte to FieldType.
    if (static_cast<int>(f.type) < 1 || static_cast<int>(f.type) > 7)
      return invalid("field " + f.name + " has an unknown type");
    if (f.type == FieldType::Character) {
      // Only character widths come from the definition; every other type's width is replaced by
      // its fixed slot width.
      if (f.width < 1 || f.width > kMaxCharWidth) return invalid("field " + f.name + " has a bad width");
    } else {
      f.width = static_cast<int>(slotFieldWidth(f));
    }
    if (f.type == FieldType::Memo || canOverflow(f)) layout.hasMemo = true;
    layout.fields.push_back(f);
    layout.offsets.push_back(offset);
    // Offsets accumulate slot widths in field order, so a field's offset depends on all fields
    // before it.
    offset += static_cast<uint32_t>(slotFieldWidth(f));
  }
  // The slot size includes the trailing checksum that sealSlot fills.
  layout.slotSize = offset + kSlotChecksumSize;
  if (def.indexes.size() > kMaxTags) return invalid("too many index tags");
  for (size_t t = 0; t < def.indexes.size(); ++t) {
    const IndexDef& index = def.indexes[t];
    if (index.name.empty() || index.name.size() >= kNameSize) return invalid("bad index tag name '" + index.name + "'");
    for (size_t u = 0; u < t; ++u)
      if (sameName(def.indexes[u].name, index.name)) return invalid("index tag " + index.name + " is listed twice");
    if (index.fields.empty() || index.fields.size() > kMaxIndexFields)
      return invalid("index tag " + index.name + " needs 1 to 8 fields");
    // keyLength starts at 4 and grows by each key field's width; rowKey reserves this length.
    TagLayout tag{index.name, {}, 4};
    IndexDef stored{index.name, {}};
    for (const std::string& name : index.fields) {
      int found = -1;
      for (size_t i = 0; i < layout.fields.size(); ++i)
        if (sameName(layout.fields[i].name, name)) found = static_cast<int>(i);
      if (found < 0) return invalid("index tag " + index.name + ": no field " + name);
      if (layout.fields[found].type == FieldType::Memo)
        return invalid("index tag " + index.name + ": memo field " + name + " cannot be a key");
      tag.fields.push_back(found);
      tag.keyLength += keyFieldWidth(layout.fields[found]);
      // The tag stores the field's own spelling, so Layout::indexes names match `fields` exactly.
      stored.fields.push_back(layout.fields[found].name);
    }
    // At least two keys per inner page.
    if (2 * (tag.keyLength + 4) > kPageSize - kPageHeader)
      return invalid("index tag " + index.name + ": key is too long");
    layout.tags.push_back(tag);
    layout.indexes.push_back(stored);
  }
  // Example with the descriptor sizes in tablefile.h (64, 48, 56): 3 fields and 1 tag need 64 +
  // 144 + 56 + 4 = 268 bytes. That rounds up to a 512-byte header.
  size_t size = kTableFixedHeader + layout.fields.size() * kFieldDescriptorSize +
                layout.indexes.size() * kIndexDescriptorSize + 4;
  layout.headerSize = static_cast<uint32_t>((size + 511) / 512 * 512);
  return layout;
}

namespace {

// The body excludes the checksum itself. Unbound files use a plain checksum. Other versions pass
// the row to checksumAt, so a slot's checksum depends on the row it was sealed for.
uint32_t slotChecksum(const Layout& layout, RowId row, const uint8_t* slot) {
  const size_t body = layout.slotSize - kSlotChecksumSize;
  return layout.version == kTableVersionUnbound ? checksum(slot, body) : checksumAt(row, slot, body);
}

// Must run after every other byte of the slot is final, because it covers the whole body.
void sealSlot(const Layout& layout, RowId row, std::vector<uint8_t>& slot) {
  put32(&slot[layout.slotSize - kSlotChecksumSize], slotChecksum(layout, row, slot.data()));
}

}  // namespace

std::vector<uint8_t> encodeFixedHeader(const Layout& layout, const Counters& c) {
  std::vector<uint8_t> h(kTableFixedHeader);
  put32(&h[th::magic], kTableMagic);
  put16(&h[th::version], layout.version);
  put16(&h[th::fieldCount], static_cast<uint16_t>(layout.fields.size()));
  put32(&h[th::headerSize], layout.headerSize);
  put32(&h[th::slotSize], layout.slotSize);
  put32(&h[th::slotCount], c.slotCount);
  put32(&h[th::freeHead], c.freeHead);
  put32(&h[th::liveCount], c.liveCount);
  put32(&h[th::nextAutoinc], c.nextAutoinc);
  put64(&h[th::changeCounter], c.changeCounter);
  put64(&h[th::tableId], c.tableId);
  put64(&h[th::indexStamp], c.indexStamp);
  put16(&h[th::indexCount], static_cast<uint16_t>(layout.indexes.size()));
  // The checksum covers bytes 0..59 and is written last, after every field of the fixed part.
  put32(&h[60], checksum(h.data(), 60));
  return h;
}

// resize zero-fills up to headerSize, so spare bytes and the padding to the 512 multiple are zero.
std::vector<uint8_t> encodeHeader(const Layout& layout, const Counters& counters) {
  std::vector<uint8_t> h = encodeFixedHeader(layout, counters);
  h.resize(layout.headerSize);
  size_t at = kTableFixedHeader;
  for (size_t i = 0; i < layout.fields.size(); ++i, at += kFieldDescriptorSize) {
    const FieldDef& f = layout.fields[i];
    putName(&h[at], f.name);
    put8(&h[at + 32], static_cast<uint8_t>(f.type));
    // Non-character fields leave the text layout byte at 0; decodeHeader checks that byte only for
    // character fields.
    if (f.type == FieldType::Character) put8(&h[at + 33], f.widthInBytes ? kTextBytes : kTextCharacters);
    put16(&h[at + 34], static_cast<uint16_t>(f.width));
    put32(&h[at + 36], layout.offsets[i]);
  }
  for (const TagLayout& tag : layout.tags) {
    putName(&h[at], tag.name);
    put8(&h[at + 32], static_cast<uint8_t>(tag.fields.size()));
    // Tag field numbers are u16 values starting at byte 36, two bytes apart.
    for (size_t k = 0; k < tag.fields.size(); ++k) put16(&h[at + 36 + 2 * k], static_cast<uint16_t>(tag.fields[k]));
    at += kIndexDescriptorSize;
  }
  // The descriptor checksum sits right after the last index descriptor and covers only the
  // descriptors; decodeHeader recomputes it over the same range.
  put32(&h[at], checksum(&h[kTableFixedHeader], at - kTableFixedHeader));
  return h;
}

// The checks run in order: magic, version, then the fixed checksum before any counter is trusted,
// then the count and size bounds.
Status decodeFixedHeader(const uint8_t* h, const std::string& fileName, Counters& c, uint32_t& headerSize,
                         uint32_t& fieldCount, uint32_t& indexCount) {
  auto damaged = [&](const std::string& why) { return Status(Code::Damaged, fileName + ": " + why); };
  if (get32(h + th::magic) != kTableMagic) return damaged("not a table file");
  const uint16_t version = get16(h + th::version);
  if (version != kTableVersion && version != kTableVersionBytes && version != kTableVersionUnbound) return damaged("unknown table format version");
  if (get32(h + 60) != checksum(h, 60)) return damaged("header is damaged");
  c.slotCount = get32(h + th::slotCount);
  c.freeHead = get32(h + th::freeHead);
  c.liveCount = get32(h + th::liveCount);
  c.nextAutoinc = get32(h + th::nextAutoinc);
  c.changeCounter = get64(h + th::changeCounter);
  c.tableId = get64(h + th::tableId);
  c.indexStamp = get64(h + th::indexStamp);
  headerSize = get32(h + th::headerSize);
  fieldCount = get16(h + th::fieldCount);
  indexCount = get16(h + th::indexCount);
  if (fieldCount == 0 || fieldCount > kMaxFields || indexCount > kMaxTags) return damaged("header is damaged");
  size_t needed = kTableFixedHeader + fieldCount * kFieldDescriptorSize + indexCount * kIndexDescriptorSize + 4;
  // encodeHeader pads the header to a multiple of 512 above the needed size, so a valid size lies
  // between needed and needed + 512. Example: needed 268, stored 512 passes.
  if (headerSize < needed || headerSize > needed + 512) return damaged("header is damaged");
  // Live rows cannot outnumber slots, and the free list head must be kNoSlot or an existing slot.
  if (c.liveCount > c.slotCount || (c.freeHead != kNoSlot && c.freeHead >= c.slotCount))
    return damaged("header is damaged");
  return {};
}

// Rebuilds a TableDef from the descriptors and runs layoutFor on it again. The recomputed offsets,
// header size and slot size must match the stored ones, so any descriptor set layoutFor would not
// produce is reported as Damaged.
Status decodeHeader(const std::vector<uint8_t>& h, const std::string& fileName, Layout& layout, Counters& c) {
  auto damaged = [&](const std::string& why) { return Status(Code::Damaged, fileName + ": " + why); };
  uint32_t headerSize = 0, fieldCount = 0, indexCount = 0;
  if (h.size() < kTableFixedHeader) return damaged("file is truncated");
  if (Status s = decodeFixedHeader(h.data(), fileName, c, headerSize, fieldCount, indexCount); !s) return s;
  if (h.size() < headerSize) return damaged("file is truncated");
  // decodeFixedHeader guaranteed headerSize >= end + 4, and h.size() >= headerSize, so the
  // checksum read at `end` stays inside `h`.
  size_t end = kTableFixedHeader + fieldCount * kFieldDescriptorSize + indexCount * kIndexDescriptorSize;
  if (get32(&h[end]) != checksum(&h[kTableFixedHeader], end - kTableFixedHeader))
    return damaged("field descriptors are damaged");
  TableDef def;
  size_t at = kTableFixedHeader;
  std::vector<uint32_t> offsets;
  for (uint32_t i = 0; i < fieldCount; ++i, at += kFieldDescriptorSize) {
    // The stored width is read for every type, but layoutFor replaces non-character widths, so bad
    // ones surface as mismatched offsets.
    FieldDef f{getName(&h[at]), static_cast<FieldType>(h[at + 32]), get16(&h[at + 34])};
    const uint8_t text = h[at + 33];
    if (f.type == FieldType::Character && text != kTextBytes && text != kTextCharacters)
      return damaged("field " + f.name + " has an unknown text layout");
    f.widthInBytes = f.type == FieldType::Character && text == kTextBytes;
    offsets.push_back(get32(&h[at + 36]));
    def.fields.push_back(f);
  }
  for (uint32_t t = 0; t < indexCount; ++t, at += kIndexDescriptorSize) {
    IndexDef index{getName(&h[at]), {}};
    size_t n = h[at + 32];
    if (n == 0 || n > kMaxIndexFields) return damaged("index descriptors are damaged");
    for (size_t k = 0; k < n; ++k) {
      uint16_t field = get16(&h[at + 36 + 2 * k]);
      // Field numbers are bounded before def.fields is indexed.
      if (field >= fieldCount) return damaged("index descriptors are damaged");
      index.fields.push_back(def.fields[field].name);
    }
    def.indexes.push_back(index);
  }
  auto laid = layoutFor(def, fileName, true);
  if (!laid) return damaged("field descriptors are damaged (" + laid.status().message() + ")");
  if (laid->offsets != offsets || laid->headerSize != headerSize ||
      laid->slotSize != get32(&h[th::slotSize]))
    return damaged("field descriptors are damaged");
  layout = std::move(*laid);
  // The version comes from the raw header, since layoutFor leaves the default; slotChecksum
  // depends on it.
  layout.version = get16(&h[th::version]);
  return {};
}

// Even with `checked` the state byte is still validated. A free slot yields only nextFree; fields
// with the null bit set or not marked in `only` keep their default Value.
Status decodeSlot(const Layout& layout, const uint8_t* slot, const std::string& fileName, RowId row,
                  SlotImage& out, bool checked, const std::vector<bool>* only) {
  const size_t body = layout.slotSize - kSlotChecksumSize;
  if ((!checked && get32(slot + body) != slotChecksum(layout, row, slot)) || slot[0] > kSlotLive)
    return Status(Code::Damaged, fileName + ": row " + std::to_string(row) + " is damaged");
  out.live = slot[0] == kSlotLive;
  out.spilled = false;
  out.values.assign(layout.fields.size(), Value());
  out.memos.assign(layout.fields.size(), MemoRef());
  if (!out.live) {
    out.nextFree = get32(slot + 1);
    return {};
  }
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    if (slot[1 + i / 8] & (1u << (i % 8))) continue;  // no value
    // Fields past the end of `only` count as unmarked.
    if (only && (i >= only->size() || !(*only)[i])) continue;
    const FieldDef& f = layout.fields[i];
    const uint8_t* p = slot + layout.offsets[i];
    switch (f.type) {
      case FieldType::Character: {
        size_t n = static_cast<size_t>(f.width);
        if (!f.widthInBytes) {
          // Fields too narrow to overflow have a kMaxBytesPerCharacter * width slot. In wider
          // fields a leading mark means a reference, because spills never leaves a text beginning
          // with the mark inline.
          if (n < kOverflowRefSize) {
            n *= kMaxBytesPerCharacter;
          } else if (p[0] == kOverflowMark) {
            // The stored u32 is scaled back by kOverflowUnit; the length is left 0 and the table
            // reads the text.
            out.memos[i] = MemoRef{get32(p + 1) * kOverflowUnit, 0};
            out.values[i] = Value(std::string());
            out.spilled = true;
            break;
          }
        }
        while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0)) --n;
        // Trailing blanks and zero bytes are trimmed, so a text's own trailing spaces do not
        // survive a round trip.
        out.values[i] = Value(std::string(reinterpret_cast<const char*>(p), n));
        break;
      }
      case FieldType::Integer:
      // The u32 is reinterpreted as signed, mirroring the cast in encodeSlot.
      case FieldType::AutoInc: out.values[i] = Value(static_cast<int32_t>(get32(p))); break;
      case FieldType::Logical: out.values[i] = Value(p[0] != 0); break;
      case FieldType::Date: out.values[i] = Value(Date{static_cast<int32_t>(get32(p))}); break;
      case FieldType::Time: out.values[i] = Value(Time{static_cast<int32_t>(get32(p))}); break;
      case FieldType::Memo:
        // The text is read from the memo file on demand; an empty text has no block.
        out.memos[i] = MemoRef{get64(p), get32(p + 8)};
        out.values[i] = Value(std::string());
        break;
    }
  }
  return {};
}

// Starts from zeros with the live state. A null value sets its bitmap bit. Memo fields store block
// and length from image.memos. A character field with a nonzero memo block stores the overflow
// reference instead of text.
std::vector<uint8_t> encodeSlot(const Layout& layout, RowId row, const SlotImage& image) {
  std::vector<uint8_t> slot(layout.slotSize, 0);
  slot[0] = kSlotLive;
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldDef& f = layout.fields[i];
    uint8_t* p = &slot[layout.offsets[i]];
    const Value& v = image.values[i];
    if (f.type == FieldType::Memo) {
      if (v.isNull()) {
        slot[1 + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
      } else {
        put64(p, image.memos[i].block);
        put32(p + 8, image.memos[i].length);
      }
      continue;
    }
    if (v.isNull()) {
      slot[1 + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
      // Null character slots are blank-filled, like an empty text.
      if (f.type == FieldType::Character) std::memset(p, ' ', slotFieldWidth(f));
      continue;
    }
    switch (f.type) {
      case FieldType::Character: {
        const size_t width = slotFieldWidth(f);
        std::memset(p, ' ', width);
        if (image.memos[i].block != 0) {  // the text is in a memo block
          p[0] = kOverflowMark;
          // Dividing by kOverflowUnit drops any remainder, so only block offsets that are
          // multiples of it decode back to the same block.
          put32(p + 1, static_cast<uint32_t>(image.memos[i].block / kOverflowUnit));
          break;
        }
        // The text is bounded to the slot's byte width before copying; the rest stays blank.
        const std::string text = cutToBytes(v.text(), width);
        std::memcpy(p, text.data(), text.size());
        break;
      }
      case FieldType::Integer:
      case FieldType::AutoInc: put32(p, static_cast<uint32_t>(v.integer())); break;
      case FieldType::Logical: p[0] = v.logical() ? 1 : 0; break;
      case FieldType::Date: put32(p, static_cast<uint32_t>(v.date().day)); break;
      case FieldType::Time: put32(p, static_cast<uint32_t>(v.time().msecs)); break;
      case FieldType::Memo: break;
    }
  }
  // Sealed last, bound to `row` for versions other than unbound, so the slot must be written at
  // that row's place.
  sealSlot(layout, row, slot);
  return slot;
}

// A free slot keeps its state, the next free row in bytes 1..4 and zeros elsewhere, and is sealed
// for `row` like a live one.
std::vector<uint8_t> encodeFreeSlot(const Layout& layout, RowId row, uint32_t nextFree) {
  std::vector<uint8_t> slot(layout.slotSize, 0);
  slot[0] = kSlotFree;
  put32(&slot[1], nextFree);
  sealSlot(layout, row, slot);
  return slot;
}

// Key fields are appended in the tag's order by appendKeyField, followed by the row through
// appendSlot.
std::string rowKey(const Layout& layout, int tag, const Record& values, RowId row) {
  std::string key;
  key.reserve(layout.tags[tag].keyLength);
  for (int field : layout.tags[tag].fields) appendKeyField(key, layout.fields[field], values[field], false);
  appendSlot(key, row);
  return key;
}

}  // namespace velmor::table
