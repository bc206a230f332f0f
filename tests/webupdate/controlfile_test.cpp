// Reading the update-control file: what it announces, and every way it is refused.
#include <gtest/gtest.h>

#include "webupdate/controlfile.h"

using namespace velmor::webupdate;

namespace {

const QUrl kBase("http://updates.test/updates/velmorcallsupdate.INF");
// A 64-byte signature written as base64 and a 32-byte digest written as hex, the forms an entry
// carries.
const QByteArray kSignature = QByteArray(64, 'S').toBase64();
const QByteArray kDigest = QByteArray(32, '\xab').toHex();

QByteArray withEntry(const QByteArray& entry) {
  return "[update]\nsignature=WebUpdate\n[prog]\n" + entry;
}

// A complete entry of six lines in the default formats, dd/mm/yyyy and hh:nn.
const QByteArray kGoodEntry =
    "url=files/prog\ndate=14/12/2026\ntime=09:30\nsize=12\nsha256=" + kDigest + "\ned25519=" + kSignature + "\n";

}  // namespace

// Accepts CRLF endings, section names and keys in any case, blanks around '=', and ';' or '#'
// comment lines; the value is split at the first '=', so the description keeps "= newest".
TEST(ControlFile, ReadsTheAnnouncedFiles) {
  const QByteArray text =
      "; the maker's update information\r\n"
      "[Update]\r\n"
      "Signature = WebUpdate\r\n"
      "\r\n"
      "[velmorcall]\r\n"
      "URL=files/velmorcall-1.81\r\n"
      "Date=01/02/2026\r\n"
      "Time=17:05\r\n"
      "Size=2345678\r\n"
      "SHA256=" + kDigest + "\r\nED25519=" + kSignature + "\r\n"
      "description=Call log program = newest\r\n"
      "# comment\r\n"
      "[velmordatabck]\n"
      "url=https://mirror.test/b/velmordatabck\n"
      "date=31/12/2025\ntime=00:00\nsize=0\nsha256=" + kDigest + "\ned25519=" + kSignature + "\n";
  const auto files = parseControlFile(text, kBase, UpdateSettings{});
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "velmorcall");
  EXPECT_EQ(files[0].url, QUrl("http://updates.test/updates/files/velmorcall-1.81"));
  // Dates are read day first: 01/02/2026 at 17:05 is 1 February, taken as UTC.
  EXPECT_EQ(files[0].published, QDateTime(QDate(2026, 2, 1), QTime(17, 5), Qt::UTC));
  EXPECT_EQ(files[0].size, 2345678);
  EXPECT_EQ(files[0].signature, QByteArray(64, 'S'));
  EXPECT_EQ(files[0].sha256, QByteArray(32, '\xab'));
  EXPECT_EQ(files[0].description, "Call log program = newest");
  EXPECT_EQ(files[1].name, "velmordatabck");
  // An absolute https address is kept as given instead of being resolved against the base.
  EXPECT_EQ(files[1].url, QUrl("https://mirror.test/b/velmordatabck"));
  EXPECT_EQ(files[1].size, 0);
}

TEST(ControlFile, TakesDatesInTheFormatsOfTheSettings) {
  UpdateSettings settings;
  settings.dateFormat = "yyyy/mm/dd";
  settings.dateSeparator = '-';
  settings.timeFormat = "hh:nn";
  settings.timeSeparator = '.';
  const QByteArray text = withEntry("url=p\ndate=2026-12-14\ntime=09.30\nsize=1\nsha256=" + kDigest + "\ned25519=" + kSignature);
  const auto files = parseControlFile(text, kBase, settings);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].published, QDateTime(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC));
  EXPECT_THROW(parseControlFile(withEntry(kGoodEntry), kBase, settings), ControlFileError);
}

// Each case must throw ControlFileError whose text contains the given part, often with the line
// number where the rule broke.
TEST(ControlFile, RefusesAFileThatBreaksARule) {
  struct Case {
    const char* what;
    QByteArray text;
    const char* errorPart;
  };
  const Case cases[] = {
      {"empty", "", "no [update] section"},
      {"a web page", "<html><body>Not Found</body></html>", "line 1: expected"},
      {"binary", QByteArray("[update]\nsignature=WebUpdate\n\0\x01", 30), "not text"},
      {"no mark", "[update]\n[prog]\n" + kGoodEntry, "line 1: [update] does not carry"},
      {"another mark", "[update]\nsignature=webupdate\n", "does not carry the signature \"WebUpdate\""},
      {"value before a section", "signature=WebUpdate\n[update]\n", "line 1: a value before"},
      {"bad section line", "[update\nsignature=WebUpdate\n", "line 1: a section name"},
      {"section twice", withEntry(kGoodEntry) + "[PROG]\n" + kGoodEntry, "line 10: section [PROG] appears twice"},
      {"key twice", withEntry(kGoodEntry + "size=13\n"), "line 10: \"size\" appears twice"},
      {"folder in name", "[update]\nsignature=WebUpdate\n[../prog]\n" + kGoodEntry, "line 3: \"../prog\" is not a plain"},
      {"hidden name", "[update]\nsignature=WebUpdate\n[.profile]\n" + kGoodEntry, "not a plain file name"},
      {"no url", withEntry("date=14/12/2026\ntime=09:30\nsize=12\nsha256=" + kDigest + "\ned25519=" + kSignature), "[prog] has no \"url\""},
      {"file address", withEntry("url=file:///etc/passwd\ndate=14/12/2026\ntime=09:30\nsize=12\nsha256=" + kDigest + "\ned25519=" + kSignature), "not http or https"},
      {"ftp address", withEntry("url=ftp://h/p\ndate=14/12/2026\ntime=09:30\nsize=12\nsha256=" + kDigest + "\ned25519=" + kSignature), "not http or https"},
      {"month first", withEntry("url=p\ndate=12/14/2026\ntime=09:30\nsize=12\nsha256=" + kDigest + "\ned25519=" + kSignature), "date not in the form dd/mm/yyyy"},
      {"time with seconds", withEntry("url=p\ndate=14/12/2026\ntime=09:30:00\nsize=12\nsha256=" + kDigest + "\ned25519=" + kSignature), "time not in the form hh:nn"},
      {"negative size", withEntry("url=p\ndate=14/12/2026\ntime=09:30\nsize=-1\nsha256=" + kDigest + "\ned25519=" + kSignature), "size that is not a number"},
      {"size with unit", withEntry("url=p\ndate=14/12/2026\ntime=09:30\nsize=12kB\nsha256=" + kDigest + "\ned25519=" + kSignature), "size that is not a number"},
      {"short signature", withEntry("url=p\ndate=14/12/2026\ntime=09:30\nsize=12\nsha256=" + kDigest + "\ned25519=" + QByteArray(63, 'S').toBase64()), "no valid Ed25519 signature"},
      {"signature not base64", withEntry("url=p\ndate=14/12/2026\ntime=09:30\nsize=12\nsha256=" + kDigest + "\ned25519=**not base64**"), "no valid Ed25519 signature"},
      {"no digest", withEntry("url=p\ndate=14/12/2026\ntime=09:30\nsize=12\ned25519=" + kSignature), "[prog] has no \"sha256\""},
      {"short digest", withEntry("url=p\ndate=14/12/2026\ntime=09:30\nsize=12\nsha256=abcd\ned25519=" + kSignature), "no valid SHA-256 digest"},
      {"too long", "[update]\nsignature=WebUpdate\n" + QByteArray(kMaxControlFileSize, ';'), "too long"},
  };
  for (const Case& c : cases) {
    try {
      parseControlFile(c.text, kBase, UpdateSettings{});
      // Reached only when parsing returns normally, which counts as a failure of the case.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const ControlFileError& e) {
      EXPECT_NE(e.text().find(c.errorPart), std::string::npos) << c.what << ": " << e.text();
    }
  }
}

// The statement binds name, date, size and digest: changing any one changes what is signed.
TEST(ControlFile, SignedStatementCoversNameDateSizeAndDigest) {
  // The statement is a fixed first line then name, the time in ISO form with Z, the size and the
  // hex digest, one per line; each later block changes one of these and must change the statement.
  AnnouncedFile file;
  file.name = "velmorcall";
  file.published = QDateTime(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC);
  file.size = 12;
  file.sha256 = QByteArray(32, '\x01');
  const QByteArray statement = signedStatement(file);
  EXPECT_EQ(statement, "velmor-update-1\nname=velmorcall\npublished=2026-12-14T09:30Z\nsize=12\nsha256=" +
                           QByteArray(32, '\x01').toHex() + "\n");
  AnnouncedFile other = file;
  other.name = "velmorcall.chm";
  EXPECT_NE(signedStatement(other), statement);
  other = file;
  other.published = other.published.addSecs(60);
  EXPECT_NE(signedStatement(other), statement);
  other = file;
  other.size = 13;
  EXPECT_NE(signedStatement(other), statement);
  other = file;
  other.sha256[0] = 2;
  EXPECT_NE(signedStatement(other), statement);
}

// Accepted names are letters, digits, dots, dashes and underscores not starting with a dot; empty
// names, dot names, either slash, a blank and non-ASCII letters are refused.
TEST(ControlFile, PlainFileNames) {
  for (const char* name : {"velmorcall", "velmorcall.chm", "ads_1-2.ini", "1.txt"})
    EXPECT_TRUE(isPlainFileName(name)) << name;
  for (const char* name : {"", ".", "..", ".hidden", "a/b", "a\\b", "/abs", "a b", "dir/", "n\xc3\xa4me"})
    EXPECT_FALSE(isPlainFileName(QString::fromUtf8(name))) << name;
}
