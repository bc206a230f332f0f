// The single running copy, with two real processes: the helper program started twice.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "instance/singleinstance.h"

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

// Starts copies of the helper program with their own temporary folder, where the
// local socket and the lock file live.
class TwoCopies : public ::testing::Test {
 protected:
  std::unique_ptr<QProcess> start(const QString& program, const QStringList& args = {}) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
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

  QTemporaryDir tmp;
};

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
