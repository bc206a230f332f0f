#pragma once
// On-disk constants of the table, memo, index and journal files, shared by every reader
// and writer, and the byte coding they all use. docs/table-format.md describes the
// layouts these numbers belong to; change both together.
//
// Every number is stored little-endian, byte by byte; no struct is ever copied to disk.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace velmor::table::format {

// ---------------------------------------------------------------- name.adt
inline constexpr uint32_t kTableMagic = 0x54444156;  // "VADT"
// Version 2 binds each slot's checksum to its slot number; version 1 files (checksum of
// the slot's bytes alone) are read and written by their own rule. Version 3 is version 2
// whose character fields may count characters (their text layout byte): a program that
// knows only widths in bytes refuses it instead of showing an overflow reference as text.
inline constexpr uint16_t kTableVersion = 3;
inline constexpr uint16_t kTableVersionBytes = 2;
inline constexpr uint16_t kTableVersionUnbound = 1;
inline constexpr size_t kTableFixedHeader = 64;      // counters before the descriptors
inline constexpr size_t kFieldDescriptorSize = 48;
inline constexpr size_t kIndexDescriptorSize = 56;
inline constexpr size_t kNameSize = 32;              // field and tag names, zero padded
inline constexpr size_t kMaxIndexFields = 8;
inline constexpr size_t kMaxFields = 1000;
inline constexpr int kMaxCharWidth = 4000;           // characters
// The text layout of a character field (the descriptor's byte after its type). Bytes:
// the width counts UTF-8 bytes and the slot holds them (tables written before).
// Characters: the width counts characters; see tablefile.h for the slot.
inline constexpr uint8_t kTextBytes = 0;
inline constexpr uint8_t kTextCharacters = 1;
// A text of characters whose UTF-8 does not fit its slot lives in a memo block; the slot
// begins with this byte (never the first byte of UTF-8) and the block's offset / 64 (u32).
inline constexpr uint8_t kOverflowMark = 0xFF;
inline constexpr size_t kOverflowRefSize = 5;
inline constexpr uint64_t kOverflowUnit = 64;        // memo blocks start at multiples of it
// A field narrower than a reference keeps its text inline in 4 bytes per character.
inline constexpr size_t kMaxBytesPerCharacter = 4;
inline constexpr uint32_t kNoSlot = 0xFFFFFFFFu;     // end of the free-slot list
inline constexpr uint8_t kSlotFree = 0;
inline constexpr uint8_t kSlotLive = 1;
inline constexpr size_t kSlotChecksumSize = 4;
inline constexpr size_t kMemoRefSize = 12;           // u64 block offset, u32 length

// Offsets inside the fixed part of the table header.
namespace th {
inline constexpr size_t magic = 0, version = 4, fieldCount = 6, headerSize = 8, slotSize = 12,
                        slotCount = 16, freeHead = 20, liveCount = 24, nextAutoinc = 28,
                        changeCounter = 32, tableId = 40, indexStamp = 48, indexCount = 56;
}

// ---------------------------------------------------------------- name.adm
inline constexpr uint32_t kMemoMagic = 0x4D444156;  // "VADM"
inline constexpr uint16_t kMemoVersion = 1;
inline constexpr size_t kMemoHeaderSize = 512;
inline constexpr size_t kMemoClasses = 40;          // free lists for blocks of 2^(6+i) bytes
inline constexpr size_t kMemoBlockHeader = 24;      // u32 capacity, u32 length, u32 crc, u32 state, u64 next free
inline constexpr uint32_t kMemoBlockUsed = 1;
inline constexpr uint32_t kMemoBlockFree = 2;
namespace mh {
inline constexpr size_t magic = 0, version = 4, tableId = 8, end = 16, freeHeads = 24;
inline constexpr size_t checksum = freeHeads + 8 * kMemoClasses;
}

// ---------------------------------------------------------------- name.adi
inline constexpr uint32_t kIndexMagic = 0x49444156;  // "VADI"
// Version 2 binds each page's checksum to its page number; version 3 keys character
// fields by their text folded in every script. An index file of any other version is
// rebuilt.
inline constexpr uint16_t kIndexVersion = 3;
inline constexpr size_t kPageSize = 512;
inline constexpr size_t kMaxTags = 11;
inline constexpr size_t kTagEntrySize = 40;          // name[32], u32 root, u16 key length, 2 spare
inline constexpr size_t kPageHeader = 16;            // u8 kind, u8 spare, u16 count, u32 link, u32 prev, u32 crc
inline constexpr uint8_t kLeafPage = 1;
inline constexpr uint8_t kInnerPage = 2;
inline constexpr uint32_t kNoPage = 0;               // page 0 is the header, never a tree page
namespace ih {
inline constexpr size_t magic = 0, version = 4, pageSize = 6, tagCount = 8, pageCount = 12,
                        tableId = 16, stamp = 24, tags = 32;
inline constexpr size_t checksum = kPageSize - 4;
}

// ---------------------------------------------------------------- name.adt-journal
inline constexpr uint32_t kJournalMagic = 0x4A444156;  // "VADJ"
inline constexpr uint16_t kJournalVersion = 1;
inline constexpr size_t kJournalHeader = 64;  // magic, version, file count 3, u32 entries, u64 txn, 3 x u64 old length, 3 x u64 new length... see docs
inline constexpr size_t kJournalEntryHeader = 24;  // u8 file, 3 spare, u32 length, u64 offset, u32 old crc, u32 new crc
inline constexpr size_t kJournalUnit = 512;        // granularity of the saved old bytes

// ---------------------------------------------------------------- name.adt-log (redo log)
inline constexpr uint32_t kLogMagic = 0x4C444156;     // "VADL", the log header
inline constexpr uint32_t kRecordMagic = 0x52444156;  // "VADR", one post
inline constexpr uint16_t kLogVersion = 1;
inline constexpr size_t kLogHeader = 64;
inline constexpr size_t kLogStart = 512;      // the first record
inline constexpr size_t kRecordHeader = 32;   // u32 magic, u32 units, u64 seq, u64 table id, u32 length, spare
inline constexpr size_t kRecordUnitHeader = 16;  // u8 file, spare, u16 length, spare, u64 offset
namespace lh {
inline constexpr size_t magic = 0, version = 4, tableId = 8, base = 16, committed = 24, applied = 32, end = 40,
                        checksum = 60;
}

// ---------------------------------------------------------------- locks (byte ranges of name.adt)
inline constexpr uint64_t kLockBase = uint64_t{1} << 40;
inline constexpr uint64_t kOpenLockByte = kLockBase;
inline constexpr uint64_t kWriteLockByte = kLockBase + 1;
inline constexpr uint64_t kRowLockBase = kLockBase + 1024;

// ---------------------------------------------------------------- coding
inline void put8(uint8_t* p, uint8_t v) { p[0] = v; }
inline void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t get32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
inline uint64_t get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
// A zero-padded name field of kNameSize bytes.
inline void putName(uint8_t* p, std::string_view name) {
  std::memset(p, 0, kNameSize);
  std::memcpy(p, name.data(), name.size() < kNameSize ? name.size() : kNameSize - 1);
}
inline std::string getName(const uint8_t* p) {
  size_t n = 0;
  while (n < kNameSize && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

uint32_t checksum(const uint8_t* data, size_t size);
// The checksum of a record that has a place: CRC-32 of the place's number (4 bytes,
// little-endian) followed by the bytes, so that the same bytes at another slot or page
// fail their check.
uint32_t checksumAt(uint32_t number, const uint8_t* data, size_t size);

}  // namespace velmor::table::format
