// The checksum every file of a table uses (CRC-32, as zlib computes it).
#include "format.h"

#include <zlib.h>

namespace velmor::table::format {

uint32_t checksum(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    uInt n = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
    crc = crc32(crc, data, n);
    data += n;
    size -= n;
  }
  return static_cast<uint32_t>(crc);
}

uint32_t checksumAt(uint32_t number, const uint8_t* data, size_t size) {
  uint8_t place[4];
  put32(place, number);
  uLong crc = crc32(crc32(0L, Z_NULL, 0), place, sizeof place);
  while (size > 0) {
    uInt n = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
    crc = crc32(crc, data, n);
    data += n;
    size -= n;
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace velmor::table::format
