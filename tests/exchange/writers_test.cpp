#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include "exchange/htmltable.h"
#include "exchange/ldif.h"
#include "exchange/sqlscript.h"

using namespace velmor::exchange;

namespace {

Sheet people() {
  Sheet s;
  s.columns = {{"FName", ColumnKind::Text, 40}, {"N", ColumnKind::Integer, 0}, {"FNotes", ColumnKind::Memo, 0}};
  s.rows = {{QString("O'Brien, Pat"), 7, QString("a\r\nb")}, {QString("x'); DROP TABLE t; --"), QVariant(), QVariant()}};
  return s;
}

}  // namespace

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
            "('O''Brien, Pat', 7, 'a\r\nb', TRUE, '2024-03-05', '13:05:09');\n"
            "INSERT INTO \"name\" (\"FName\", \"N\", \"FNotes\", \"Ok\", \"Day\", \"At\") VALUES "
            "('x''); DROP TABLE t; --', NULL, NULL, FALSE, NULL, NULL);\nCOMMIT;\n");
}

TEST(Html, EscapesValuesAndBreaksMemoLines) {
  const QString html = QString::fromUtf8(writeHtml(people(), {}, "Callers <list>"));
  EXPECT_TRUE(html.contains("<title>Callers &lt;list&gt;</title>"));
  EXPECT_TRUE(html.contains("<th>FName</th><th>N</th><th>FNotes</th>"));
  EXPECT_TRUE(html.contains("<td>O'Brien, Pat</td><td>7</td><td>a<br>b</td>"));
}

TEST(Ldif, EntriesNamedByAColumnWithUnsafeValuesInBase64) {
  Sheet s = people();
  s.rows.push_back({QString::fromUtf8("Zo\xC3\xAB"), 1, QString(" lead")});
  const QString ldif = QString::fromUtf8(writeLdif(s, {}, 0));
  EXPECT_TRUE(ldif.startsWith("version: 1\n\ndn: cn=O'Brien\\, Pat\nFName: O'Brien, Pat\nN: 7\nFNotes:: " +
                              QString::fromLatin1(QByteArray("a\r\nb").toBase64()) + "\n\n"));
  EXPECT_TRUE(ldif.contains("dn: cn=x')\\; DROP TABLE t\\; --\nFName: x'); DROP TABLE t; --\n\n"));
  EXPECT_TRUE(ldif.contains("dn:: " + QString::fromLatin1(QString::fromUtf8("cn=Zo\xC3\xAB").toUtf8().toBase64())));
  EXPECT_TRUE(ldif.contains("FNotes:: " + QString::fromLatin1(QByteArray(" lead").toBase64())));
}
