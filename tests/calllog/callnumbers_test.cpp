// Two workstations taking call numbers at the same moment, each in a process of its
// own on one data folder: the User record's lock lets one of them through at a time.
#include <QProcess>
#include <set>

#include "callsfixture.h"

namespace {

struct Outcome {
  std::vector<int> taken;
  QStringList failures;
};

Outcome readOutcome(QProcess& station) {
  Outcome outcome;
  for (const QByteArray& raw : station.readAllStandardOutput().split('\n')) {
    const QString line = QString::fromUtf8(raw);
    if (line.startsWith("taken ")) outcome.taken.push_back(line.mid(6).toInt());
    if (line.startsWith("failed ")) outcome.failures << line.mid(7);
  }
  return outcome;
}

// Starts the workstations, waits until each is ready, lets them all go at once, and
// gathers what each took (failures must be the users row's lock error, taking none).
std::vector<int> takeAtOnce(const QString& folder, int stations, int callsEach) {
  std::vector<std::unique_ptr<QProcess>> started;
  for (int i = 0; i < stations; ++i) {
    auto station = std::make_unique<QProcess>();
    station->start(TAKENUMBERS_PROGRAM, {folder, QString::number(callsEach)});
    EXPECT_TRUE(station->waitForStarted());
    EXPECT_TRUE(station->waitForReadyRead(30000)) << station->readAllStandardError().toStdString();
    EXPECT_EQ(station->readLine().trimmed(), "ready");
    started.push_back(std::move(station));
  }
  for (auto& station : started) station->write("go\n");
  std::vector<int> taken;
  for (auto& station : started) {
    EXPECT_TRUE(station->waitForFinished(120000));
    EXPECT_EQ(station->exitCode(), 0) << station->readAllStandardError().toStdString();
    const Outcome outcome = readOutcome(*station);
    EXPECT_EQ(int(outcome.taken.size() + outcome.failures.size()), callsEach);
    for (const QString& failure : outcome.failures) EXPECT_EQ(failure, "dbusers: Record locked by another user");
    taken.insert(taken.end(), outcome.taken.begin(), outcome.taken.end());
  }
  return taken;
}

}  // namespace

// A new data folder: no users row yet. Every workstation counts on the one that the
// first of them stores, so the numbers are 1, 2, 3, ... each given once.
TEST_F(CallsTest, EightWorkstationsOnAnEmptyUsersTableShareOneUserRecord) {
  constexpr int kStations = 8, kCallsEach = 6;
  const std::vector<int> taken = takeAtOnce(folder_, kStations, kCallsEach);
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(stored("users.adt").size(), 1u);
  std::set<int> distinct(taken.begin(), taken.end());
  EXPECT_EQ(distinct.size(), taken.size());
  EXPECT_EQ(*distinct.begin(), 1);
  EXPECT_EQ(*distinct.rbegin(), int(taken.size()));  // with no duplicate: no gap either
  EXPECT_EQ(storedLastNumber(), int(taken.size()));
  EXPECT_EQ(int(storedCalls().size()), int(taken.size()));
}

TEST_F(CallsTest, TwoWorkstationsTakingNumbersAtOnceNeverShareOne) {
  constexpr int kRounds = 3;
  constexpr int kCallsEach = 150;
  addUser("ann", 0);
  int takenSoFar = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int i = 0; i < 2; ++i) {
      auto station = std::make_unique<QProcess>();
      station->start(TAKENUMBERS_PROGRAM, {folder_, QString::number(kCallsEach)});
      ASSERT_TRUE(station->waitForStarted());
      ASSERT_TRUE(station->waitForReadyRead(30000)) << station->readAllStandardError().toStdString();
      ASSERT_EQ(station->readLine().trimmed(), "ready");
      stations.push_back(std::move(station));
    }
    for (auto& station : stations) station->write("go\n");
    std::vector<int> taken;
    for (auto& station : stations) {
      ASSERT_TRUE(station->waitForFinished(120000));
      EXPECT_EQ(station->exitCode(), 0) << station->readAllStandardError().toStdString();
      const Outcome outcome = readOutcome(*station);
      EXPECT_EQ(int(outcome.taken.size() + outcome.failures.size()), kCallsEach);
      for (const QString& failure : outcome.failures)
        EXPECT_EQ(failure, "dbusers: Record locked by another user");
      taken.insert(taken.end(), outcome.taken.begin(), outcome.taken.end());
    }
    // Every number given once, none skipped: a failure takes none.
    takenSoFar += int(taken.size());
    std::set<int> distinct(taken.begin(), taken.end());
    EXPECT_EQ(distinct.size(), taken.size());
    EXPECT_EQ(storedLastNumber(), takenSoFar);
    // Every call that got a number is stored, with it.
    std::multiset<int> storedNumbers;
    for (const Row& call : storedCalls()) storedNumbers.insert(call.number("Dcnumber"));
    EXPECT_EQ(int(storedNumbers.size()), takenSoFar);
    EXPECT_EQ(std::set<int>(storedNumbers.begin(), storedNumbers.end()).size(), storedNumbers.size());
    for (int n : taken) EXPECT_EQ(storedNumbers.count(n), 1u) << n;
  }
}
