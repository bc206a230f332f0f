/*
 * Checks three writers that turn a Sheet into text: writeSqlScript, writeHtml and writeLdif. Each
 * takes the Sheet, a second argument passed empty, and its own table name, title or layout. The
 * shared sheet has a name with an apostrophe and a comma and another with quotes and semicolons,
 * so each writer's quoting and escaping shows in its output.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include "exchange/htmltable.h"
#include "exchange/ldif.h"
#include "exchange/sqlscript.h"

using namespace velmor::exchange;

namespace {

// The second row's name holds an apostrophe, semicolons and a double dash, and its other two cells
// are null.
Sheet people() {
  Sheet s;
  s.columns = {{"FName", ColumnKind::Text, 40}, {"N", ColumnKind::Integer, 0}, {"FNotes", ColumnKind::Memo, 0}};
  s.rows = {{QString("O'Brien, Pat"), 7, QString("a\r\nb")}, {QString("x'); DROP TABLE t; --"), QVariant(), QVariant()}};
  return s;
}

}  // namespace

// Column kinds map to SQL types: the width-40 Text becomes VARCHAR(40), Memo becomes TEXT,
// Boolean, Date and Time become their own types. Identifiers are double-quoted, apostrophes are
// doubled, nulls are written as NULL, and the inserts sit between BEGIN and COMMIT. The memo's CR
// LF is split between two literals joined with ||.
TEST(SqlScript, CreatesTheTableThenInsertsQuotingEveryValueAndIdentifier) {
  Sheet s = people();
  s.columns.push_back({"Ok", ColumnKind::Boolean, 0});
  s.columns.push_back({"Day", ColumnKind::Date, 0});
  s.columns.push_back({"At", ColumnKind::Time, 0});
  s.rows[0].insert(s.rows[0].end(), {true, QDate(2024, 3, 5), QTime(13, 5, 9)});
  s.rows[1].insert(s.rows[1].end(), {false, QVariant(), QVariant()});
  const QString script = QString::fromUtf8(writeSqlScript(s, {}, "name"));
  EXPECT_EQ(script,
            "CREATE TABLE \"name\" (\n  \"FName\" VARCHAR(40),\n  \"N\" INTEGER,\n  \"FNotes\" TEXT,\n"
            "  \"Ok\" BOOLEAN,\n  \"Day\" DATE,\n  \"At\" TIME\n);\nBEGIN;\n"
            "INSERT INTO \"name\" (\"FName\", \"N\", \"FNotes\", \"Ok\", \"Day\", \"At\") VALUES "
            "('O''Brien, Pat', 7, 'a\r' || '\nb', TRUE, '2024-03-05', '13:05:09');\n"
            "INSERT INTO \"name\" (\"FName\", \"N\", \"FNotes\", \"Ok\", \"Day\", \"At\") VALUES "
            "('x''); DROP TABLE t; --', NULL, NULL, FALSE, NULL, NULL);\nCOMMIT;\n");
}

// The title's angle brackets are escaped, and memo line breaks become <br>. The apostrophe is left
// as it is.
TEST(Html, EscapesValuesAndBreaksMemoLines) {
  const QString html = QString::fromUtf8(writeHtml(people(), {}, "Callers <list>"));
  EXPECT_TRUE(html.contains("<title>Callers &lt;list&gt;</title>"));
  EXPECT_TRUE(html.contains("<th>FName</th><th>N</th><th>FNotes</th>"));
  EXPECT_TRUE(html.contains("<td>O'Brien, Pat</td><td>7</td><td>a<br>b</td>"));
}

// Each dn is cn plus a uid numbered by row from 1, under baseDn, with commas and semicolons in cn
// backslash-escaped. Values with a line break, a leading blank or non-ASCII text, dn included, are
// written base64 after a double colon. layout.attributes matches column names without regard to
// case and sends two columns to description; an equal value for the same attribute is written
// once. A blank name leaves only the uid in the dn, and cn and sn take the uid.
TEST(Ldif, EntriesNamedUniquelyWithUnsafeValuesInBase64AndRepeatedValuesOnce) {
  Sheet s = people();
  s.columns.push_back({"Street2", ColumnKind::Text, 0});
  s.rows[0].push_back(QString("a\r\nb"));  // the same as its notes, but for case and blanks: once
  s.rows[1].push_back(QString("Elm  St"));
  s.rows.push_back({QString::fromUtf8("Zo\xC3\xAB"), 1, QString(" lead"), QString()});
  s.rows.push_back({QString("O'Brien, Pat"), 2, QVariant(), QVariant()});
  s.rows.push_back({QString(" "), 3, QVariant(), QVariant()});
  LdifLayout layout;
  layout.baseDn = "ou=People";
  layout.attributes = {{"fnotes", "description"}, {"STREET2", "description"}};
  const QString ldif = QString::fromUtf8(writeLdif(s, {}, layout));
  const QString classes = "objectClass: top\nobjectClass: person\nobjectClass: organizationalPerson\n"
                          "objectClass: inetOrgPerson\n";
  const QString notes = "description:: " + QString::fromLatin1(QByteArray("a\r\nb").toBase64()) + "\n";
  EXPECT_TRUE(ldif.startsWith("dn: cn=O'Brien\\, Pat+uid=1,ou=People\n" + classes +
                              "cn: O'Brien, Pat\nsn: O'Brien, Pat\nuid: 1\n" + notes + "\n"))
      << ldif.toStdString();
  EXPECT_TRUE(ldif.contains("dn: cn=x')\\; DROP TABLE t\\; --+uid=2,ou=People\n" + classes +
                            "cn: x'); DROP TABLE t; --\nsn: x'); DROP TABLE t; --\nuid: 2\ndescription: Elm  St\n\n"));
  EXPECT_TRUE(ldif.contains("dn:: " + QString::fromLatin1(QString::fromUtf8("cn=Zo\xC3\xAB+uid=3,ou=People").toUtf8().toBase64())));
  EXPECT_TRUE(ldif.contains("description:: " + QString::fromLatin1(QByteArray(" lead").toBase64())));
  EXPECT_TRUE(ldif.contains("dn: cn=O'Brien\\, Pat+uid=4,ou=People\n"));  // the same name, another entry
  EXPECT_TRUE(ldif.contains("dn: uid=5,ou=People\n" + classes + "cn: 5\nsn: 5\nuid: 5\n\n"));  // no name
  EXPECT_FALSE(ldif.contains("version:"));
  EXPECT_FALSE(ldif.contains("N: "));  // a column the layout does not name stays out
}
