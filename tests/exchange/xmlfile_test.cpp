/*
 * Tests writeXml and readXml, which write a Sheet as XML under a RECORDS root and read such files
 * back into SourceRecords whose column names come from the field tags.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "exchange/xmlfile.h"

using namespace velmor::exchange;

// Dates are written in the month-first form. A column name that cannot be a tag reads back as
// Column3, after its position, and empty cells come back as empty strings.
TEST(XmlFile, WritesRecordsUnderTheChosenTagsAndReadsThemBack) {
  Sheet s;
  s.columns = {{"FName", ColumnKind::Text, 40}, {"When", ColumnKind::Date, 0}, {"bad name", ColumnKind::Text, 0}};
  s.rows = {{QString("A & <B>"), QDate(2024, 1, 2), QString("z")}, {QString(), QVariant(), QString()}};
  const QByteArray xml = writeXml(s, {});
  EXPECT_TRUE(xml.contains("<RECORDS>"));
  EXPECT_TRUE(xml.contains("<When>1/2/2024</When>"));
  const SourceRecords r = readXml(xml);
  EXPECT_EQ(r.columnNames, QStringList({"FName", "When", "Column3"}));
  ASSERT_EQ(r.records.size(), 2u);
  EXPECT_EQ(r.records[0], QStringList({"A & <B>", "1/2/2024", "z"}));
  EXPECT_EQ(r.records[1], QStringList({"", "", ""}));
}

// CR is written as a character reference because XML line-end handling would otherwise turn a raw
// CR into LF. Blanks and tabs are kept on reading.
TEST(XmlFile, LineBreaksAndBlanksComeBackAsTheyWere) {
  Sheet s;
  s.columns = {{"FNotes", ColumnKind::Memo, 0}};
  const QStringList values = {"two\r\nlines", "cr\ronly\r", "\r\n", "lf\nonly", " lead and trail ", "tab\there"};
  for (const QString& v : values) s.rows.push_back({v});
  const QByteArray xml = writeXml(s, {});
  EXPECT_TRUE(xml.contains("<FNotes>two&#13;\nlines</FNotes>")) << xml.constData();
  const SourceRecords r = readXml(xml);
  ASSERT_EQ(r.records.size(), static_cast<size_t>(values.size()));
  for (qsizetype i = 0; i < values.size(); ++i) EXPECT_EQ(r.records[static_cast<size_t>(i)].value(0), values[i]);
}

// Both ROW and RECORD count as records, while other elements are skipped. Columns are named in
// first-seen order, and a field missing from a record reads as empty.
TEST(XmlFile, ReadsRowTagsAndFieldsInAnyOrder) {
  const SourceRecords r = readXml(
      "<RECORDS><ROW><B>2</B><A>1</A></ROW><RECORD><A>3</A><C>4</C></RECORD><OTHER><A>9</A></OTHER></RECORDS>");
  EXPECT_EQ(r.columnNames, QStringList({"B", "A", "C"}));
  ASSERT_EQ(r.records.size(), 2u);
  EXPECT_EQ(r.records[0], QStringList({"2", "1", ""}));
  EXPECT_EQ(r.records[1], QStringList({"", "3", "4"}));
}

// Empty input, mismatched tags, plain text and a root other than RECORDS each throw ExchangeError.
TEST(XmlFile, RefusesFilesThatAreNotWellFormedOrHaveAnotherRoot) {
  const std::vector<QByteArray> bad = {"", "<RECORDS><RECORD><A>1</RECORD></RECORDS>", "just text",
                                       "<ROWS><RECORD/></ROWS>"};
  for (const QByteArray& file : bad) EXPECT_THROW(readXml(file), ExchangeError) << file.constData();
}
