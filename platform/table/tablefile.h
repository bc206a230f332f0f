#pragma once
// The table file's header and record slots in memory, and their coding. Shared by the
// table (table.cpp) and restructure (restructure.cpp).
//
// Header: the 64-byte fixed part (format::th offsets; u32 crc of bytes 0..59 at 60),
// then the field descriptors (name[32], u8 type, u8 text layout, u16 width, u32 offset in
// the slot, 8 spare), the index descriptors (name[32], u8 field count, 3 spare, 8 x u16 field
// numbers, 4 spare) and a u32 crc of the descriptors; padded to a multiple of 512.
// Slot: u8 state, the null bitmap (one bit per field, set = no value), the fields,
// u32 crc of everything before it. A free slot keeps the next free slot in bytes 1..4.
//
// A character field whose width counts characters has a slot of `width` bytes when that
// holds an overflow reference, of 4 x `width` bytes otherwise. A text whose UTF-8 fits
// the slot is stored there, blank padded; a longer one lives in a memo block and the slot
// holds its reference (format::kOverflowMark, u32 block offset / 64).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "btree.h"
#include "table.h"

namespace velmor::table {

struct Layout {
  std::vector<FieldDef> fields;
  std::vector<uint32_t> offsets;  // of each field in the slot
  std::vector<IndexDef> indexes;  // field names as in `fields`
  std::vector<TagLayout> tags;
  uint32_t headerSize = 0;
  uint32_t slotSize = 0;
  uint32_t nullBytes = 0;
  bool hasMemo = false;        // a memo field, or a character field that can overflow
  bool hasByteWidths = false;  // some character field still counts bytes
  uint16_t version = format::kTableVersion;  // of the file: tells how slots are checked
};

struct Counters {
  uint32_t slotCount = 0;
  uint32_t freeHead = 0xFFFFFFFFu;
  uint32_t liveCount = 0;
  uint32_t nextAutoinc = 1;
  uint64_t changeCounter = 1;
  uint64_t tableId = 0;
  uint64_t indexStamp = 1;
};

bool sameName(std::string_view a, std::string_view b);  // without regard to case
size_t slotFieldWidth(const FieldDef& field);
// True for a character field whose long texts go to memo blocks.
bool canOverflow(const FieldDef& field);
// True when the field stores `text` (already cut to what it keeps) in a memo block.
bool spills(const FieldDef& field, std::string_view text);
// Checks a definition and lays it out; Invalid naming the fault. Character fields count
// characters, unless `keepByteWidths` and the field says widthInBytes (a file's own
// descriptors, read back).
Result<Layout> layoutFor(const TableDef& def, const std::string& fileName, bool keepByteWidths = false);
std::vector<uint8_t> encodeHeader(const Layout& layout, const Counters& counters);
std::vector<uint8_t> encodeFixedHeader(const Layout& layout, const Counters& counters);  // 64 bytes
// Decodes the fixed part (64 bytes); Damaged naming the file.
Status decodeFixedHeader(const uint8_t* fixed, const std::string& fileName, Counters& counters,
                         uint32_t& headerSize, uint32_t& fieldCount, uint32_t& indexCount);
// Decodes a whole header of headerSize bytes.
Status decodeHeader(const std::vector<uint8_t>& header, const std::string& fileName, Layout& layout,
                    Counters& counters);

struct MemoRef {
  uint64_t block = 0;
  uint32_t length = 0;
};
// A slot's values; memo fields hold Null here, their texts are referenced by `memos`.
// A character field stored in a memo block has its block in `memos` too; decodeSlot
// leaves its value empty and sets `spilled`: the table reads the text.
struct SlotImage {
  bool live = false;
  uint32_t nextFree = 0xFFFFFFFFu;
  bool spilled = false;
  Record values;
  std::vector<MemoRef> memos;  // one per field (unused for other types)
};
// `checked`: the slot's checksum was verified before (the caller remembers), skip it.
// `only`: when given, the fields not marked in it are left Null (not decoded).
Status decodeSlot(const Layout& layout, const uint8_t* slot, const std::string& fileName, RowId row,
                  SlotImage& out, bool checked = false, const std::vector<bool>* only = nullptr);
// The slot for place `row`: its checksum is bound to the row (the file's version decides).
std::vector<uint8_t> encodeSlot(const Layout& layout, RowId row, const SlotImage& image);
std::vector<uint8_t> encodeFreeSlot(const Layout& layout, RowId row, uint32_t nextFree);

// The key of a row in one tag.
std::string rowKey(const Layout& layout, int tag, const Record& values, RowId row);

uint64_t newTableId();

// "calls.adt" -> "calls.adm" and the like.
std::string siblingPath(const std::string& adtPath, const char* extension);
class File;
enum class LockKind;
// Polls a byte-range lock for a short, bounded time; Busy when it stays taken.
Status waitForLock(File& file, uint64_t byte, LockKind kind, const std::string& name);

// Finishes the renames of a restructure that stopped half way (open byte held exclusive).
Status finishInterruptedRestructure(const std::string& adtPath);

// What restructure needs from a table beyond its public interface.
struct TableAccess {
  static Result<std::unique_ptr<Table>> open(const std::string& path, const std::vector<FieldDef>& expected,
                                             bool takeOpenLock);
  static const Counters& counters(Table& table);
  static Status readWithMemos(Table& table, RowId row, SlotImage& image);
};

}  // namespace velmor::table
