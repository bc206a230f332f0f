// Key encoding for the B-tree indexes.
#include "keys.h"

#include "text.h"

namespace velmor::table {

// The number of key bytes a field takes: a character field its declared width, the integer,
// autoinc, date and time kinds 4, a logical 1, and a memo none.
size_t keyFieldWidth(const FieldDef& field) {
  switch (field.type) {
    case FieldType::Character: return static_cast<size_t>(field.width);
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Date:
    case FieldType::Time: return 4;
    case FieldType::Logical: return 1;
    case FieldType::Memo: return 0;
  }
  return 0;
}

namespace {

// Flipping the top bit puts the signed range in unsigned order, so the big-endian bytes compare as
// the numbers do. For example, -1 becomes 0x7FFFFFFF and 0 becomes 0x80000000, so -1 sorts first.
void appendOrderedInt(std::string& key, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v) ^ 0x80000000u;
  for (int shift = 24; shift >= 0; shift -= 8) key.push_back(static_cast<char>(u >> shift));
}

// Dates key on their day number and times on their milliseconds. Every other kind uses the
// integer.
int32_t numberOf(const FieldDef& field, const Value& value) {
  switch (field.type) {
    case FieldType::Date: return value.date().day;
    case FieldType::Time: return value.time().msecs;
    default: return value.integer();
  }
}

}  // namespace

void appendKeyField(std::string& key, const FieldDef& field, const Value& value, bool partial) {
  switch (field.type) {
    case FieldType::Character:
      appendTextKey(key, value.text(), static_cast<size_t>(field.width), partial);
      return;
    case FieldType::Logical: key.push_back(value.logical() ? 1 : 0); return;
    case FieldType::Memo: return;
    default: appendOrderedInt(key, numberOf(field, value)); return;
  }
}

void appendSlot(std::string& key, RowId row) {
  for (int shift = 24; shift >= 0; shift -= 8) key.push_back(static_cast<char>(row >> shift));
}

// Reads back the slot that appendSlot put at the end of a full key: the last four bytes, most
// significant first.
RowId slotOfKey(const std::string& key) {
  RowId row = 0;
  for (size_t i = key.size() - 4; i < key.size(); ++i)
    row = (row << 8) | static_cast<unsigned char>(key[i]);
  return row;
}

}  // namespace velmor::table
