/*
 * Checks how DataFormats turns cell values into text and back for each ColumnKind, and how the
 * Charset helpers encode and decode text. format and parse share the settings of one DataFormats
 * object. Its defaults give month-first dates without leading zeros. The test that changes
 * monthFirst or leadingZerosInDate sets those fields before calling either method.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include "exchange/charset.h"
#include "exchange/dataformats.h"

using namespace velmor::exchange;

// Each case pairs a cell with the kind it is written as. A null QVariant gives empty text even for
// a Boolean column, and Memo text keeps its CR LF untouched.
TEST(DataFormats, WritesEachKindInTheFixedForms) {
  const DataFormats f;
  struct Case {
    QVariant cell;
    ColumnKind kind;
    QString text;
  };
  const std::vector<Case> cases = {
      {QDate(2024, 3, 5), ColumnKind::Date, "3/5/2024"},   // month first, no leading zeros
      {QDate(2024, 11, 25), ColumnKind::Date, "11/25/2024"},
      {QTime(9, 5, 7), ColumnKind::Time, "09:05:07"},
      {true, ColumnKind::Boolean, "True"},
      {false, ColumnKind::Boolean, "False"},
      {-1234, ColumnKind::Integer, "-1234"},
      {QVariant(), ColumnKind::Boolean, ""},
      {QString("a\r\nb"), ColumnKind::Memo, "a\r\nb"},
  };
  // Streaming the expected text names the failing case in the gtest message.
  for (const Case& c : cases) EXPECT_EQ(f.format(c.cell, c.kind), c.text) << c.text.toStdString();
}

// Parsing accepts more than formatting writes: leading zeros, a two-digit year read as 2024, a
// thousands separator, and Boolean words in any case with blanks around them. Empty text yields a
// null QVariant, while a Text column keeps its blanks.
TEST(DataFormats, ReadsWhatItWritesAndTheUsualVariants) {
  const DataFormats f;
  EXPECT_EQ(f.parse("3/5/2024", ColumnKind::Date).toDate(), QDate(2024, 3, 5));
  EXPECT_EQ(f.parse("03/05/2024", ColumnKind::Date).toDate(), QDate(2024, 3, 5));
  EXPECT_EQ(f.parse("3/5/24", ColumnKind::Date).toDate(), QDate(2024, 3, 5));
  EXPECT_EQ(f.parse("9:05", ColumnKind::Time).toTime(), QTime(9, 5));
  EXPECT_EQ(f.parse("1,234", ColumnKind::Integer).toInt(), 1234);
  EXPECT_EQ(f.parse("true", ColumnKind::Boolean).toBool(), true);
  EXPECT_EQ(f.parse(" False ", ColumnKind::Boolean).toBool(), false);
  EXPECT_TRUE(f.parse("", ColumnKind::Integer).isNull());
  EXPECT_EQ(f.parse("  kept  ", ColumnKind::Text).toString(), "  kept  ");
}

// Each text must throw ExchangeError, and the error text must quote the offending input. The
// refused cases are a word that is not a Boolean, an impossible day, an ISO-style date, an hour
// past 23, and an integer beyond the range of int.
TEST(DataFormats, RefusesTextThatIsNotOfTheKind) {
  const DataFormats f;
  const std::vector<std::pair<QString, ColumnKind>> bad = {
      {"yes please", ColumnKind::Boolean}, {"12a", ColumnKind::Integer}, {"2/30/2024", ColumnKind::Date},
      {"2024-03-05", ColumnKind::Date},    {"25:00", ColumnKind::Time},  {"99999999999", ColumnKind::Integer}};
  for (const auto& [text, kind] : bad) {
    try {
      f.parse(text, kind);
      ADD_FAILURE() << text.toStdString() << " was accepted";
    } catch (const ExchangeError& e) {
      EXPECT_NE(e.text().find(text.toStdString()), std::string::npos) << e.text();
    }
  }
}

// Both settings are plain fields changed after construction, so f is not const here. The day-first
// form written must parse back to the same date.
TEST(DataFormats, DayFirstWithLeadingZeros) {
  DataFormats f;
  f.monthFirst = false;
  f.leadingZerosInDate = true;
  EXPECT_EQ(f.format(QDate(2024, 3, 5), ColumnKind::Date), "05/03/2024");
  EXPECT_EQ(f.parse("05/03/2024", ColumnKind::Date).toDate(), QDate(2024, 3, 5));
}

// Code page 1252 holds each non-ASCII character of the test string in a single byte, so the round
// trip is exact. A character it lacks is written as a question mark, and UTF-8 round-trips the
// same text.
TEST(Charset, AnsiIsCodePage1252BothWays) {
  const QString text = QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC 5 \xE2\x80\x9Cq\xE2\x80\x9D");
  const QByteArray ansi = encodeText(text, Charset::Ansi);
  EXPECT_EQ(ansi, QByteArray("Caf\xE9 \x80 5 \x93q\x94"));
  EXPECT_EQ(decodeText(ansi, Charset::Ansi), text);
  EXPECT_EQ(encodeText(QString::fromUtf8("\xE4\xB8\xAD"), Charset::Ansi), QByteArray("?"));
  EXPECT_EQ(decodeText(encodeText(text, Charset::Utf8), Charset::Utf8), text);
}
