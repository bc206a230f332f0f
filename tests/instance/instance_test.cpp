// The single running copy, with two real processes: the helper program started twice.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <optional>

#include "instance/singleinstance.h"

// GoogleTest prints QStrings as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace velmor {
namespace {

TEST(SingleInstanceKey, SameProgramFileAndUserShareOneName) {
  const QString key = SingleInstance::keyFor("/opt/velmor/velmorcall", "ann");
  struct Case {
    const char* path;
    const char* user;
    bool same;
  };
  for (const Case& c : std::vector<Case>{{"/opt/velmor/velmorcall", "ann", true},
                                         {"/OPT/Velmor/VELMORCALL", "ann", true},
                                         {"/opt/velmor/velmorcall", "bob", false},
                                         {"/home/ann/velmorcall", "ann", false},
                                         {"/opt/velmor/velmordatabck", "ann", false}}) {
    SCOPED_TRACE(std::string(c.path) + " " + c.user);
    EXPECT_EQ(SingleInstance::keyFor(c.path, c.user) == key, c.same);
  }
  // A path of any length gives a short name that a local socket accepts.
  const QString longKey = SingleInstance::keyFor(QString(400, u'x') + " dir/prog", "ann");
  EXPECT_LT(longKey.size(), 60);
  EXPECT_TRUE(QRegularExpression("^[a-z0-9-]+$").match(longKey).hasMatch());
}

// The folder for the names follows the runtime folder only where that is private to
// the user; otherwise a private folder of the user's own under /tmp.
TEST(SingleInstanceFolder, OnlyAPrivateFolderOfTheUserHoldsTheNames) {
  QTemporaryDir dir;
  const QString privateFolder = dir.filePath("private");
  const QString openFolder = dir.filePath("open");
  const QString link = dir.filePath("link");
  ASSERT_TRUE(QDir().mkdir(privateFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  ASSERT_TRUE(QDir().mkdir(openFolder));
  ASSERT_TRUE(QFile::setPermissions(openFolder, QFile::permissions(openFolder) | QFile::WriteOther |
                                                    QFile::ReadOther | QFile::ExeOther));
  ASSERT_TRUE(QFile::link(privateFolder, link));
  const QString own = QStringLiteral("/tmp/velmor-%1").arg(geteuid());

  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  struct Case {
    const char* name;
    std::optional<QString> runtime;  // nullopt: not set
    QString expected;
  };
  for (const Case& c : std::vector<Case>{{"private runtime folder", privateFolder, privateFolder},
                                         {"runtime folder open to others", openFolder, own},
                                         {"runtime folder through a link", link, own},
                                         {"relative runtime folder", QString("run"), own},
                                         {"missing runtime folder", dir.filePath("none"), own},
                                         {"no runtime folder", std::nullopt, own}}) {
    SCOPED_TRACE(c.name);
    if (c.runtime)
      qputenv("XDG_RUNTIME_DIR", c.runtime->toLocal8Bit());
    else
      qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstance::namesFolder(), c.expected);
  }
  qputenv("XDG_RUNTIME_DIR", saved);

  // The user's own folder is made private and stays so.
  struct stat info;
  ASSERT_EQ(lstat(own.toLocal8Bit().constData(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_uid, geteuid());
  EXPECT_EQ(info.st_mode & 077, 0u);
}

// Starts copies of the helper program with their own runtime folder, where the local
// socket and the lock file live, and a temporary folder of their own.
class TwoCopies : public ::testing::Test {
 protected:
  std::unique_ptr<QProcess> start(const QString& program, const QStringList& args = {},
                                  const std::map<QString, std::optional<QString>>& settings = {}) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("TMPDIR", tmp.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const auto& [name, value] : settings) {
      if (value)
        env.insert(name, *value);
      else
        env.remove(name);
    }
    process->setProcessEnvironment(env);
    process->start(program, args);
    EXPECT_TRUE(process->waitForStarted(10000));
    return process;
  }
  static QString helper() { return QCoreApplication::applicationDirPath() + "/instance_helper"; }

  // The next line the process prints, or "" when none comes in time.
  static QString nextLine(QProcess& process) {
    while (!process.canReadLine())
      if (!process.waitForReadyRead(10000)) return QString();
    return QString::fromUtf8(process.readLine()).trimmed();
  }
  static void stop(QProcess& process) {
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(10000));
  }

  QTemporaryDir runtime;
  QTemporaryDir tmp;
};

// Two starts that see different temporary folders still meet: the names do not live
// there. Also without a runtime folder, through the user's own folder under /tmp.
TEST_F(TwoCopies, SecondStartWithAnotherTemporaryFolderFindsTheFirst) {
  QTemporaryDir otherTmp;
  for (const bool withRuntime : {true, false}) {
    SCOPED_TRACE(withRuntime ? "runtime folder" : "no runtime folder");
    std::map<QString, std::optional<QString>> settings;
    if (!withRuntime) settings["XDG_RUNTIME_DIR"] = std::nullopt;
    auto first = start(helper(), {}, settings);
    ASSERT_EQ(nextLine(*first), "first");
    settings["TMPDIR"] = otherTmp.path();
    auto second = start(helper(), {}, settings);
    EXPECT_EQ(nextLine(*second), "second");
    EXPECT_TRUE(second->waitForFinished(10000));
    stop(*first);
  }
}

TEST_F(TwoCopies, SecondStartBringsTheFirstToTheFrontAndEnds) {
  auto first = start(helper());
  ASSERT_EQ(nextLine(*first), "first");

  auto second = start(helper());
  EXPECT_EQ(nextLine(*second), "second");
  EXPECT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(second->exitCode(), 0);

  // The minimized window of the first copy is restored and activated.
  QStringList seen{nextLine(*first), nextLine(*first)};
  seen.sort();
  EXPECT_EQ(seen, QStringList({"active", "restored"}));
  EXPECT_EQ(first->state(), QProcess::Running);
  stop(*first);
}

TEST_F(TwoCopies, OtherUserOrOtherProgramFileRunsItsOwnCopy) {
  const QString copy = tmp.filePath("other_helper");
  ASSERT_TRUE(QFile::copy(helper(), copy));
  QFile::setPermissions(copy, QFile::permissions(helper()));

  auto first = start(helper(), {"ann"});
  ASSERT_EQ(nextLine(*first), "first");
  auto otherUser = start(helper(), {"bob"});
  EXPECT_EQ(nextLine(*otherUser), "first");
  auto otherFile = start(copy, {"ann"});
  EXPECT_EQ(nextLine(*otherFile), "first");
  for (QProcess* p : {first.get(), otherUser.get(), otherFile.get()}) stop(*p);
}

TEST_F(TwoCopies, CopyThatCrashedDoesNotBlockTheNextStart) {
  auto crashed = start(helper());
  ASSERT_EQ(nextLine(*crashed), "first");
  crashed->kill();  // leaves its socket file behind
  ASSERT_TRUE(crashed->waitForFinished(10000));

  auto next = start(helper());
  EXPECT_EQ(nextLine(*next), "first");
  auto another = start(helper());
  EXPECT_EQ(nextLine(*another), "second");
  EXPECT_TRUE(another->waitForFinished(10000));
  stop(*next);
}

}  // namespace
}  // namespace velmor
