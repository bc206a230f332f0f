/*
 * Tests ini::PropertyStorage, which holds values for the keys of one section, together with
 * ini::IniFileObject, which loads those values from a file or saves them to it once the storage is
 * linked. Loading keeps held values that the file lacks; saving writes the values and Version=0
 * while leaving the rest of the file as it was.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/errors.h"
#include "inifile/propertystorage.h"

using namespace velmor;

namespace {

class PropertyStorageTest : public testing::Test {
 protected:
  void SetUp() override { file = dir.filePath("ads.ini"); }

  void put(const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QByteArray contents() const {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir dir;
  QString file;
  // Holds the value of velmorcalls in section Databases; each test gets a new one with its
  // fixture.
  ini::PropertyStorage iniprop{"Databases", {"velmorcalls"}};
};

TEST_F(PropertyStorageTest, MissingFileOrKeyKeepsTheHeldValue) {
  iniprop.setValue("velmorcalls", "/held;A");
  ini::IniFileObject missing(dir.filePath("none.ini"));
  missing.link(&iniprop);
  missing.loadAll();
  EXPECT_EQ(iniprop.value("velmorcalls"), "/held;A");

  put("[Databases]\nVersion=0\n");
  ini::IniFileObject noKey(file);
  noKey.link(&iniprop);
  noKey.loadAll();
  EXPECT_EQ(iniprop.value("velmorcalls"), "/held;A");
}

TEST_F(PropertyStorageTest, LoadTakesTheStoredValueWhateverTheVersion) {
  put("[databases]\nVELMORCALLS=/srv/calls;A\nVersion=7\n");
  ini::IniFileObject ini(file);
  ini.link(&iniprop);
  ini.loadAll();
  EXPECT_EQ(iniprop.value("velmorcalls"), "/srv/calls;A");
}

TEST_F(PropertyStorageTest, SaveWritesTheValuesThenTheVersionAndKeepsTheRest) {
  put("[Other]\r\na=1\r\n\r\n[Databases]\r\nVersion=3\r\n");
  ini::IniFileObject ini(file);
  ini.link(&iniprop);
  iniprop.setValue("velmorcalls", "/srv/calls;A");
  ini.saveAll();
  // Version=3 is rewritten in place as 0, and velmorcalls follows it in the file's CRLF endings,
  // while [Other] stays untouched.
  EXPECT_EQ(contents(), "[Other]\r\na=1\r\n\r\n[Databases]\r\nVersion=0\r\nvelmorcalls=/srv/calls;A\r\n");

  ini::IniFileObject fresh(dir.filePath("new.ini"));
  ini::PropertyStorage empty("Databases", {"velmorcalls"});
  fresh.link(&empty);
  fresh.saveAll();
  QFile created(dir.filePath("new.ini"));
  ASSERT_TRUE(created.open(QIODevice::ReadOnly));
  // In a new file the keys come first and Version last, with LF endings, and a value never set is
  // written empty.
  EXPECT_EQ(created.readAll(), "[Databases]\nvelmorcalls=\nVersion=0\n");
}

TEST_F(PropertyStorageTest, SaveOnAReadOnlyFileRaises) {
  put("[Databases]\nvelmorcalls=/a;A\n");
  // Only the owner's read bit is left, so the save has to throw and keep the old bytes.
  QFile::setPermissions(file, QFile::ReadOwner);
  ini::IniFileObject ini(file);
  ini.link(&iniprop);
  iniprop.setValue("velmorcalls", "/b;A");
  EXPECT_THROW(ini.saveAll(), FileWriteError);
  EXPECT_EQ(contents(), "[Databases]\nvelmorcalls=/a;A\n");
}

}  // namespace
