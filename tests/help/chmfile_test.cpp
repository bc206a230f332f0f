// Reading a .chm that chmcmd compiled: its files, project settings and objects.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "help/chmfile.h"

using velmor::help::ChmFile;

// The listed file names start with a slash, while contentsFile and defaultTopic are given without
// one.
TEST(ChmFile, ListsTheCompiledFilesAndProjectSettings) {
  auto file = ChmFile::open(FIXTURE_CHM);
  ASSERT_TRUE(file.has_value());
  EXPECT_TRUE(file->files().contains("/start.htm"));
  EXPECT_TRUE(file->files().contains("/pages/second.htm"));
  EXPECT_TRUE(file->files().contains("/pages/third.htm"));
  EXPECT_TRUE(file->files().contains("/toc.hhc"));
  EXPECT_EQ(file->contentsFile(), "toc.hhc");
  EXPECT_EQ(file->defaultTopic(), "start.htm");
  EXPECT_EQ(file->title(), "Fixture Help");
}

// read returns the whole page, checked up to its closing html tag, and an empty optional for a
// path the file does not hold.
TEST(ChmFile, ReadsAPageWholeAndNothingForAMissingOne) {
  auto file = ChmFile::open(FIXTURE_CHM);
  ASSERT_TRUE(file.has_value());
  const auto page = file->read("/pages/second.htm");
  ASSERT_TRUE(page.has_value());
  EXPECT_TRUE(page->contains("Text of the second page."));
  EXPECT_TRUE(page->trimmed().endsWith("</html>"));
  EXPECT_FALSE(file->read("/pages/none.htm").has_value());
}

// open must return an empty optional for each case: no bytes, plain text, a copy cut after 64
// bytes, a missing path and a folder.
TEST(ChmFile, RefusesFilesThatAreNotCompiledHelp) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // A truncated copy of a real file keeps its header but loses its directory.
  QFile real(FIXTURE_CHM);
  ASSERT_TRUE(real.open(QIODevice::ReadOnly));
  const QByteArray head = real.read(64);
  const Case cases[] = {
      {"empty.chm", QByteArray()},
      {"text.chm", QByteArray("this is not a help file\n")},
      {"truncated.chm", head},
  };
  for (const Case& c : cases) {
    const QString path = dir.filePath(c.name);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.bytes);
    out.close();
    EXPECT_FALSE(ChmFile::open(path).has_value()) << c.name;
  }
  EXPECT_FALSE(ChmFile::open(dir.filePath("missing.chm")).has_value());
  EXPECT_FALSE(ChmFile::open(dir.path()).has_value()) << "a folder";
}
