#pragma once
// How field values read as text and convert from text, shared by fields and view
// readers. Internal to the data-set layer.
#include <QDate>
#include <QString>
#include <QTime>
#include <string>

#include "table/table.h"

namespace velmor::data {

QDate toQDate(table::Date date);        // null QDate for day 0
table::Date fromQDate(const QDate& date);
QTime toQTime(table::Time time);
table::Time fromQTime(const QTime& time);

// The text a field shows (see Field::asString).
QString displayText(const table::FieldDef& def, const table::Value& value);
// A value of the field's type read from `text`; "" gives Null. Raises
// velmor::DatabaseError for a text that does not convert.
table::Value valueFromText(const table::FieldDef& def, const QString& text);
// `text` cut to what a character field keeps: its width in characters (in UTF-8 bytes
// for a field of an older table that still counts bytes), never inside a character.
std::string cutToWidth(const table::FieldDef& def, std::string text);
// `text` as a field of this definition reads it back once stored: a character field's
// text cut to its width and without trailing blanks; other types' texts unchanged.
QString readBackText(const table::FieldDef& def, const QString& text);
// True when a field of this definition keeps `text` whole (other types: always).
bool holdsWhole(const table::FieldDef& def, const QString& text);
// True when `value` may be stored in a field of this type (Null always may).
bool fitsType(table::FieldType type, const table::Value& value);

}  // namespace velmor::data
