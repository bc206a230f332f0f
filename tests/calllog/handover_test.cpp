// The hand-over to velmordatabck, done by velmorcall in a process of its own that runs
// from a program folder of the test's making: velmordatabck there is a stand-in that
// writes down its arguments, and another stand-in lies in the current folder and on
// the search path, where it must not be found.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "callsfixture.h"

namespace {

// A shell script that writes each of its arguments on a line of `record`.
void writeStandIn(const QString& path, const QString& record) {
  QFile script(path);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toUtf8() + "'\n");
  script.close();
  script.setPermissions(script.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

QString readWhenThere(const QString& path, int waitMs) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < waitMs) {
    QFile f(path);
    if (f.exists() && f.size() > 0 && f.open(QIODevice::ReadOnly)) return QString::fromUtf8(f.readAll());
    QThread::msleep(20);
  }
  return "<not started>";
}

}  // namespace

class HandOverTest : public CallsTest {
 protected:
  void SetUp() override {
    CallsTest::SetUp();
    programs_ = dir_.path() + "/programs";
    elsewhere_ = dir_.path() + "/elsewhere";
    QDir().mkpath(programs_);
    QDir().mkpath(elsewhere_);
    const QString velmorcall = programs_ + "/velmorcall";
    ASSERT_TRUE(QFile::copy(HANDOVER_PROGRAM, velmorcall));
    QFile(velmorcall).setPermissions(QFile(HANDOVER_PROGRAM).permissions());
    writeStandIn(elsewhere_ + "/velmordatabck", elsewhere_ + "/planted-ran");
    addRow({{"Dcnumber", int32_t(1)}, {"Dctype", "C"}, {"DStatus", "Open"}, {"DCompany", "Before"}});
  }

  // Runs velmorcall from the other folder (also first on the search path), chooses the
  // item; returns what it printed on its standard output.
  QString run(const QStringList& args, int* exitCode) {
    QProcess velmorcall;
    velmorcall.setWorkingDirectory(elsewhere_);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", elsewhere_ + ":" + env.value("PATH"));
    velmorcall.setProcessEnvironment(env);
    velmorcall.start(programs_ + "/velmorcall", QStringList{folder_} + args);
    EXPECT_TRUE(velmorcall.waitForFinished(60000));
    *exitCode = velmorcall.exitCode();
    return QString::fromUtf8(velmorcall.readAllStandardOutput());
  }

  QString programs_;
  QString elsewhere_;
};

TEST_F(HandOverTest, BackupAndRestoreStartTheProgramBesideVelmorcallAndEnd) {
  struct Case {
    const char* name;
    const char* item;
    bool standIn;
    const char* arguments;  // as velmordatabck got them, one a line
  } cases[] = {{"backup", "backup", true, "B\n"},
               {"restore", "restore", true, "R\n"},
               {"no velmordatabck beside velmorcall", "backup", false, "<not started>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString record = programs_ + "/ran-with";
    QFile::remove(record);
    QFile::remove(programs_ + "/velmordatabck");
    if (c.standIn) writeStandIn(programs_ + "/velmordatabck", record);
    int exitCode = -1;
    const QString printed = run({c.item}, &exitCode);
    EXPECT_EQ(exitCode, 0) << printed.toStdString();
    EXPECT_EQ(printed, "ended\n") << "velmorcall ended and said nothing";
    EXPECT_EQ(readWhenThere(record, c.standIn ? 10000 : 500), c.arguments);
    EXPECT_FALSE(QFile::exists(elsewhere_ + "/planted-ran")) << "the program in the current folder ran";
  }
}

TEST_F(HandOverTest, AChangedCallIsStoredBeforeTheHandOver) {
  writeStandIn(programs_ + "/velmordatabck", programs_ + "/ran-with");
  int exitCode = -1;
  const QString printed = run({"backup", "--type", "Typed"}, &exitCode);
  EXPECT_EQ(printed, "ended\n");
  EXPECT_EQ(readWhenThere(programs_ + "/ran-with", 10000), "B\n");
  EXPECT_EQ(storedCalls()[0].text("DCompany"), "BeforeTyped");
}

TEST_F(HandOverTest, APostThatFailsStartsNothingAndKeepsVelmorcall) {
  writeStandIn(programs_ + "/velmordatabck", programs_ + "/ran-with");
  int exitCode = -1;
  const QString printed = run({"restore", "--type", "Typed", "--refuse-post"}, &exitCode);
  EXPECT_EQ(exitCode, 3);
  EXPECT_EQ(printed, "box refused\nstill open\n");
  EXPECT_EQ(readWhenThere(programs_ + "/ran-with", 500), "<not started>");
  EXPECT_EQ(storedCalls()[0].text("DCompany"), "Before");
}
