// The checksum every file of a table uses (CRC-32, as zlib computes it).
#include "format.h"

#include <zlib.h>

namespace velmor::table::format {

namespace {

// zlib takes at most a uInt per call: longer ranges go in pieces of 1 GiB.
uLong continueCrc(uLong crc, const uint8_t* data, size_t size) {
  while (size > 0) {
    uInt n = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
    crc = crc32(crc, data, n);
    data += n;
    size -= n;
  }
  return crc;
}

}  // namespace

uint32_t checksum(const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(continueCrc(crc32(0L, Z_NULL, 0), data, size));
}

uint32_t checksumAt(uint32_t number, const uint8_t* data, size_t size) {
  uint8_t place[4];
  put32(place, number);
  uLong crc = crc32(crc32(0L, Z_NULL, 0), place, sizeof place);
  return static_cast<uint32_t>(continueCrc(crc, data, size));
}

}  // namespace velmor::table::format
