#pragma once
// Index keys: byte strings that order like the field values under memcmp. Character
// fields are their case-folded UTF-8 cut to the width in bytes and padded with blanks
// (text.h), so keys order without regard to case in every script; integers, dates and times are big-endian with
// the sign bit flipped; logicals are one byte. A full key ends in the big-endian slot
// number, which keeps equal values distinct and in stored order.
#include <string>
#include <vector>

#include "table.h"

namespace velmor::table {

size_t keyFieldWidth(const FieldDef& field);  // 0 for a memo field (not indexable)

// Appends one field's key bytes. `partial`: the last value of a seek key, whose text is
// not padded so that it also finds longer values it begins.
void appendKeyField(std::string& key, const FieldDef& field, const Value& value, bool partial);
void appendSlot(std::string& key, RowId row);
RowId slotOfKey(const std::string& key);

}  // namespace velmor::table
