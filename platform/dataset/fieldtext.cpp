// Text forms of field values.
#include "dataset/fieldtext.h"

#include "core/errors.h"
#include "dataset/settings.h"

namespace velmor::data {

using table::FieldType;
using table::Value;

QDate toQDate(table::Date date) {
  // A day number of zero or less is read as no date and gives a null QDate.
  if (date.day <= 0) return {};
  int y, m, d;
  table::ymdFromDate(date, y, m, d);
  return QDate(y, m, d);
}

table::Date fromQDate(const QDate& date) {
  // An invalid QDate becomes a default-constructed table::Date.
  if (!date.isValid()) return {};
  return table::dateFromYmd(date.year(), date.month(), date.day());
}

QTime toQTime(table::Time time) { return QTime::fromMSecsSinceStartOfDay(time.msecs); }

table::Time fromQTime(const QTime& time) { return table::Time{time.msecsSinceStartOfDay()}; }

// Null reads as empty text for every type. Dates follow the client's short date format; times
// always use hh:mm:ss, so milliseconds are not shown.
QString displayText(const table::FieldDef& def, const Value& value) {
  if (value.isNull()) return {};
  switch (def.type) {
    case FieldType::Character:
    case FieldType::Memo:
      return QString::fromStdString(value.text());
    case FieldType::Integer:
    case FieldType::AutoInc:
      return QString::number(value.integer());
    case FieldType::Logical:
      return value.logical() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
      return ClientSettings::instance().formatDate(toQDate(value.date()));
    case FieldType::Time:
      return toQTime(value.time()).toString(QStringLiteral("hh:mm:ss"));
  }
  return {};
}

namespace {

[[noreturn]] void notValid(const QString& text, const char* what) {
  throw DatabaseError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)).toStdString());
}

QTime parseTime(const QString& text) {
  // The formats are tried in order: "9:05" fails h:mm:ss and matches h:mm as 09:05:00, and
  // "9:05:07.250" matches only the third format.
  for (const char* format : {"h:mm:ss", "h:mm", "h:mm:ss.zzz"}) {
    const QTime t = QTime::fromString(text, QLatin1String(format));
    if (t.isValid()) return t;
  }
  return {};
}

}  // namespace

Value valueFromText(const table::FieldDef& def, const QString& text) {
  const QString trimmed = text.trimmed();
  // Character and memo text is stored untrimmed: only a truly empty text becomes null, so a single
  // blank is stored as text.
  if (def.type == FieldType::Character || def.type == FieldType::Memo) {
    if (text.isEmpty()) return {};
    return Value(text.toStdString());
  }
  // For other types, text of blanks only clears the field.
  if (trimmed.isEmpty()) return {};
  switch (def.type) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
      bool ok = false;
      const int n = trimmed.toInt(&ok);
      // The message quotes the untrimmed text: " 12a" raises "' 12a' is not a valid integer
      // value".
      if (!ok) notValid(text, "integer value");
      return Value(static_cast<int32_t>(n));
    }
    case FieldType::Logical: {
      const QString t = trimmed.toLower();
      if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("y")) return Value(true);
      if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("n")) return Value(false);
      // notValid never returns, so this case cannot fall through to Date.
      notValid(text, "boolean value");
    }
    case FieldType::Date: {
      const QDate d = ClientSettings::instance().parseDate(trimmed);
      if (!d.isValid()) notValid(text, "date");
      return Value(fromQDate(d));
    }
    case FieldType::Time: {
      const QTime t = parseTime(trimmed);
      if (!t.isValid()) notValid(text, "time");
      return Value(fromQTime(t));
    }
    default:
      return {};
  }
}

std::string cutToWidth(const table::FieldDef& def, std::string text) {
  return table::storedText(def, std::move(text));
}

QString readBackText(const table::FieldDef& def, const QString& text) {
  // Only character fields are cut and stripped; memo and other texts come back as given.
  if (def.type != FieldType::Character) return text;
  std::string kept = cutToWidth(def, text.toStdString());
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  return QString::fromStdString(kept);
}

bool holdsWhole(const table::FieldDef& def, const QString& text) {
  // Text for any other type always counts as whole; for character fields the table's own width
  // rule decides.
  return def.type != FieldType::Character || table::holdsText(def, text.toStdString());
}

bool fitsType(FieldType type, const Value& value) {
  const auto& v = value.storage();
  // Null fits every field type.
  if (std::holds_alternative<std::monostate>(v)) return true;
  switch (type) {
    case FieldType::Character:
    case FieldType::Memo:
      return std::holds_alternative<std::string>(v);
    case FieldType::Integer:
    case FieldType::AutoInc:
      return std::holds_alternative<int32_t>(v);
    case FieldType::Logical:
      return std::holds_alternative<bool>(v);
    case FieldType::Date:
      return std::holds_alternative<table::Date>(v);
    case FieldType::Time:
      return std::holds_alternative<table::Time>(v);
  }
  return false;
}

}  // namespace velmor::data
