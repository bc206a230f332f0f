/*
 * Tests writeText and readDelimitedText, which turn a Sheet into delimited or fixed-width bytes
 * and read such bytes back into SourceRecords. The writer takes a Sheet, TextOptions and a third
 * argument passed empty here; the reader takes the bytes and TextOptions. Several tests feed the
 * writer's output straight into the reader, so the two must agree on qualifiers, separators, line
 * endings and title lines.
 */
#include <gtest/gtest.h>

#include "exchange/delimitedtext.h"

using namespace velmor::exchange;

namespace {

// Default TextOptions with a double-quote qualifier. The other defaults stay, as the expected
// bytes show: a Tab separator and CR LF between records.
TextOptions quotedTabs() {
  TextOptions o;
  o.qualifier = '"';
  return o;
}

// A Text column of width 10, an Integer and a Boolean. The first name holds quotes to show their
// doubling. The second row's empty text and null integer show how empty values are written.
Sheet twoColumns() {
  Sheet s;
  s.columns = {{"Name", ColumnKind::Text, 10}, {"Count", ColumnKind::Integer, 0}, {"Ok", ColumnKind::Boolean, 0}};
  s.rows = {{QString("Ann \"A\" Lee"), 3, true}, {QString(), QVariant(), false}};
  return s;
}

}  // namespace

// With a qualifier only Text cells are wrapped, so the empty name becomes two quotes while 3 and
// True stay bare. Every quote inside a value is doubled.
TEST(DelimitedText, QualifiesTextOnlyAndDoublesTheQualifier) {
  EXPECT_EQ(writeText(twoColumns(), quotedTabs(), {}),
            QByteArray("\"Ann \"\"A\"\" Lee\"\t3\tTrue\r\n\"\"\t\tFalse\r\n"));
  TextOptions bare;  // the export's defaults: Tab, no qualifier, CR LF, no title line
  // Without a qualifier the first name is still quoted because it contains a quote, but the empty
  // name is written as nothing.
  EXPECT_EQ(writeText(twoColumns(), bare, {}), QByteArray("\"Ann \"\"A\"\" Lee\"\t3\tTrue\r\n\t\tFalse\r\n"));
}

// Without a qualifier, quoting is forced by a quote, the separator, a CR or an LF in the value. A
// leading blank alone leaves it bare.
TEST(DelimitedText, WithoutAQualifierValuesThatWouldSplitTheirRecordOrHoldAQuoteAreQuoted) {
  Sheet s;
  s.columns = {{"A", ColumnKind::Text, 0}, {"B", ColumnKind::Memo, 0}};
  s.rows = {{QString("say \"hi\""), QString("two\r\nlines")}, {QString("a\tb"), QString("cr\ronly")},
            {QString("plain"), QString(" lead")}};
  EXPECT_EQ(writeText(s, TextOptions{}, {}),
            QByteArray("\"say \"\"hi\"\"\"\t\"two\r\nlines\"\r\n\"a\tb\"\t\"cr\ronly\"\r\nplain\t lead\r\n"));
}

// Whatever a value holds, a file written with or without the qualifier reads back to
// the same texts with the import's default qualifier.
TEST(DelimitedText, ValuesRoundTripThroughOurOwnReader) {
  // The values mix leading and trailing quotes, a lone quote, separators, line breaks, blanks and
  // non-ASCII text. The second column prefixes an x, so each value is also tried in mid-field.
  const QStringList values = {"\"Big\" Jim", "Jim \"Big\"", " \"lead\"", "\"", "a\tb", "two\r\nlines", "cr\ronly",
                              "  blanks  ", QString::fromUtf8("Zo\xC3\xAB \xC3\xA9t\xC3\xA9"), "\"\"", "end\""};
  Sheet s;
  s.columns = {{"A", ColumnKind::Text, 0}, {"B", ColumnKind::Memo, 0}};
  for (const QString& v : values) s.rows.push_back({v, QString("x") + v});
  // The same sheet is written both with and without a qualifier, but it is always read with
  // quotedTabs.
  for (const TextOptions& written : {TextOptions{}, quotedTabs()}) {
    SCOPED_TRACE(written.qualifier.isNull() ? "no qualifier" : "qualifier");
    const SourceRecords r = readDelimitedText(writeText(s, written, {}), quotedTabs());
    ASSERT_EQ(r.records.size(), static_cast<size_t>(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
      EXPECT_EQ(r.records[static_cast<size_t>(i)], QStringList({values[i], "x" + values[i]})) << values[i].toStdString();
  }
}

// With titleLine the column names form the first line; splitting on CR keeps just that line.
TEST(DelimitedText, TitleLineAndFixedWidth) {
  TextOptions o;
  o.titleLine = true;
  o.separator = ';';
  EXPECT_EQ(writeText(twoColumns(), o, {}).split('\r').front(), QByteArray("Name;Count;Ok"));
  // Fixed width pads or cuts each value to its column's width, with no separator and no quoting.
  // Name keeps its declared 10, which cuts the first name. The two zero-width columns come out 5
  // wide, which fits both the name Count and the value False.
  o.fixedWidth = true;
  const QList<QByteArray> lines = writeText(twoColumns(), o, {}).split('\n');
  EXPECT_EQ(lines[0], QByteArray("Name      CountOk   \r"));
  EXPECT_EQ(lines[1], QByteArray("Ann \"A\" Le3    True \r"));
}

// A qualified value may hold the separator, doubled quotes and CR LF. An empty line yields no
// record, and the last record needs no line ending. Without a title line, columns are named Field1
// onward, as many as the widest record has.
TEST(DelimitedText, ReadsQualifiedValuesWithSeparatorsAndLineBreaks) {
  const QByteArray file = "\"a\tb\"\t\"say \"\"hi\"\"\"\tplain\r\n"
                          "\"two\r\nlines\"\t\t\r\n"
                          "\r\n"
                          "last\tno end";
  const SourceRecords r = readDelimitedText(file, quotedTabs());
  ASSERT_EQ(r.records.size(), 3u);
  EXPECT_EQ(r.records[0], QStringList({"a\tb", "say \"hi\"", "plain"}));
  EXPECT_EQ(r.records[1], QStringList({"two\r\nlines", "", ""}));
  EXPECT_EQ(r.records[2], QStringList({"last", "no end"}));
  EXPECT_EQ(r.columnNames, QStringList({"Field1", "Field2", "Field3"}));
}

// keepBlanks is true by default, keeping the blanks around an unqualified value and inside a
// qualified one. When it is false, both are trimmed.
TEST(DelimitedText, TitleLineNamesTheColumnsAndBlanksAreKeptOrCut) {
  TextOptions o = quotedTabs();
  o.titleLine = true;
  const QByteArray file = "FName\tFCompany\r\n  Ann  \t\" Co \"\r\n";
  SourceRecords r = readDelimitedText(file, o);
  EXPECT_EQ(r.columnNames, QStringList({"FName", "FCompany"}));
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_EQ(r.records[0], QStringList({"  Ann  ", " Co "}));
  o.keepBlanks = false;
  r = readDelimitedText(file, o);
  EXPECT_EQ(r.records[0], QStringList({"Ann", "Co"}));
}

// A lone quote and a null memo go through the writer and reader; the null comes back as empty
// text.
TEST(DelimitedText, WhatItWritesItReadsBack) {
  Sheet s;
  s.columns = {{"Text", ColumnKind::Text, 0}, {"Memo", ColumnKind::Memo, 0}};
  s.rows = {{QString("x\ty"), QString("l1\r\nl2")}, {QString("\""), QString()}};
  const SourceRecords r = readDelimitedText(writeText(s, quotedTabs(), {}), quotedTabs());
  ASSERT_EQ(r.records.size(), 2u);
  EXPECT_EQ(r.records[0], QStringList({"x\ty", "l1\r\nl2"}));
  EXPECT_EQ(r.records[1], QStringList({"\"", ""}));
}

// Bytes that include zero bytes are refused as binary. A qualifier still open at the end of the
// file is an error, not a partial record.
TEST(DelimitedText, RefusesBinaryAndAnOpenQuote) {
  EXPECT_THROW(readDelimitedText(QByteArray("PK\x03\x04\0\0", 6), quotedTabs()), ExchangeError);
  EXPECT_THROW(readDelimitedText("\"never closed\r\n", quotedTabs()), ExchangeError);
}

// A byte-order mark says the file is UTF-8 whichever character set was chosen, and it
// is not part of the first value or of the first column's name.
TEST(DelimitedText, AByteOrderMarkIsDroppedAndReadsTheFileAsUtf8) {
  const QByteArray file = "\xEF\xBB\xBF" "FName\tFCompany\r\nZo\xC3\xAB\tCo\r\n";
  for (const Charset charset : {Charset::Ansi, Charset::Utf8}) {
    TextOptions o = quotedTabs();
    o.charset = charset;
    o.titleLine = true;
    SourceRecords r = readDelimitedText(file, o);
    EXPECT_EQ(r.columnNames, QStringList({"FName", "FCompany"}));
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.records[0], QStringList({QString::fromUtf8("Zo\xC3\xAB"), "Co"}));
    // Without a title line the header becomes the first of two records, and its first value still
    // lacks the mark.
    o.titleLine = false;
    r = readDelimitedText(file, o);
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[0].front(), "FName");
  }
}

// With the default Ansi set, the first row's text is encodable, while the Notes of record 2 and
// the Name of record 3 are not. So count is 2, and the first is named by its 1-based record and
// its column name. Under UTF-8 nothing is unwritable.
TEST(DelimitedText, ValuesThatTheCharacterSetCannotHoldAreCountedAndTheFirstNamed) {
  Sheet s;
  s.columns = {{"Name", ColumnKind::Text, 0}, {"Notes", ColumnKind::Memo, 0}, {"Count", ColumnKind::Integer, 0}};
  s.rows = {{QString::fromUtf8("Zo\xC3\xAB \xE2\x82\xAC ?"), QString("plain"), 1},
            {QString("Ann"), QString::fromUtf8("\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1"), 2},
            {QString::fromUtf8("\xE4\xB8\xAD"), QString(), 3}};
  TextOptions o;
  const UnwritableValues ansi = unwritableValues(s, o, {});
  EXPECT_EQ(ansi.count, 2);
  EXPECT_EQ(ansi.firstRecord, 2);
  EXPECT_EQ(ansi.firstColumn, "Notes");
  o.charset = Charset::Utf8;
  EXPECT_EQ(unwritableValues(s, o, {}).count, 0);
}

// The two common line endings read alike whichever of them was chosen.
TEST(DelimitedText, CrLfAndLfFilesReadAlikeWithEitherRecordSeparator) {
  // Both a CR LF file and a bare LF file are read under each chosen recordSeparator. A CR LF
  // inside a qualified value stays part of the value either way.
  for (const char* chosen : {"\r\n", "\n"}) {
    SCOPED_TRACE(chosen);
    TextOptions o = quotedTabs();
    o.recordSeparator = chosen;
    for (const QByteArray file : {QByteArray("Ann\tCo\r\nBob\t\"two\r\nlines\"\r\n"),
                                  QByteArray("Ann\tCo\nBob\t\"two\r\nlines\"\n")}) {
      const SourceRecords r = readDelimitedText(file, o);
      ASSERT_EQ(r.records.size(), 2u);
      EXPECT_EQ(r.records[0], QStringList({"Ann", "Co"}));
      EXPECT_EQ(r.records[1], QStringList({"Bob", "two\r\nlines"}));
    }
  }
}
