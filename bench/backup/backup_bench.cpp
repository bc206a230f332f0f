// Times a backup of a data folder of about 200 MB (tables with many rows, their memo and
// index files) against `zip -1 -r` of the same files, and a restore of that archive over
// the folder against `unzip -o`. Prints one line per operation:
//   op=NAME ours_ms=X zip_ms=Y ratio=R
// Usage: backup_bench [work folder] [megabytes]  (default: a temporary folder, 200)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "backup/archive.h"

namespace {

// Number of runs per timing; medianMs sorts them and takes index 1 of the 3.
constexpr int kRuns = 3;

const char* const kWords[] = {"call",    "customer", "invoice", "support", "order",  "returned",
                              "message", "please",   "phone",   "pending", "update", "service",
                              "account", "billing",  "shipped", "question", "the",   "and",
                              "about",   "follow",   "monday",  "friday",  "quote",  "repair"};
const char* const kNames[] = {"Adams", "Baker", "Clarke", "Dunmore", "Ellis", "Fowler", "Grant",
                              "Hughes", "Irving", "Jansen", "Keller", "Lowry", "Moreno", "Nash"};

QByteArray words(QRandomGenerator& random, int count) {
  QByteArray text;
  for (int i = 0; i < count; ++i) {
    text += kWords[random.bounded(int(std::size(kWords)))];
    // Every twelfth word (index 11, 23 and so on) ends a sentence with a full stop and CR LF; the
    // others are followed by a blank.
    text += i % 12 == 11 ? ".\r\n" : " ";
  }
  return text;
}

QByteArray padded(QByteArray value, int width) {
  // Cuts or pads with blanks to exactly width bytes: "Nash" at width 10 gives "Nash" and six
  // blanks.
  value.truncate(width);
  return value + QByteArray(width - value.size(), ' ');
}

// Fixed-width rows of names, companies, phone numbers, dates and short texts, as a
// table file holds them; a memo file of text blocks; an index file of sorted keys.
void writeTable(const QString& folder, const QString& name, qint64 tableBytes, qint64 memoBytes,
                QRandomGenerator& random) {
  QFile table(folder + '/' + name + ".adt");
  table.open(QIODevice::WriteOnly);
  table.write(QByteArray(1024, '\0'));  // header and field descriptors
  QByteArray rows;
  // Rows are built until the written bytes plus the buffer reach tableBytes, so the file ends at
  // most one row past the target.
  for (qint64 row = 0; table.size() + rows.size() < tableBytes; ++row) {
    rows += char(0);  // row flags
    rows += QByteArray::number(row).rightJustified(8, '0');
    rows += padded(kNames[random.bounded(int(std::size(kNames)))], 30);
    rows += padded(QByteArray(kNames[random.bounded(int(std::size(kNames)))]) + " Ltd", 40);
    rows += QByteArray::number(random.bounded(200, 999)) + '-' +
            QByteArray::number(random.bounded(1000000, 9999999));
    rows += QByteArray::number(2450000 + random.bounded(9000));
    rows += padded(words(random, 6), 60);
    rows += padded(random.bounded(3) ? "Open" : "Completed", 10);
    quint32 memoBlock = random.generate();
    rows += QByteArray(reinterpret_cast<const char*>(&memoBlock), 4);
    // The buffer is flushed once it passes 1 MiB, which keeps memory low for large tables.
    if (rows.size() > (1 << 20)) {
      table.write(rows);
      rows.clear();
    }
  }
  table.write(rows);
  // A table given no memo size also gets no index file, as with old/calls.
  if (memoBytes <= 0) return;
  QFile memo(folder + '/' + name + ".adm");
  memo.open(QIODevice::WriteOnly);
  while (memo.size() < memoBytes) {
    QByteArray block = words(random, random.bounded(20, 120));
    // Each block is padded up to a multiple of 512 bytes; for example, 700 bytes becomes 1024.
    memo.write(padded(block, int((block.size() + 511) / 512 * 512)));
  }
  QFile index(folder + '/' + name + ".adi");
  index.open(QIODevice::WriteOnly);
  // Keys cycle through the names with a running 8-digit number until the index is a sixth of the
  // table's target size.
  for (qint64 key = 0; index.size() < tableBytes / 6; ++key) {
    index.write(padded(kNames[key % std::size(kNames)], 30) + QByteArray::number(key).rightJustified(8, '0'));
  }
}

void makeDataFolder(const QString& folder, qint64 megabytes) {
  QDir().mkpath(folder + "/old");
  // A fixed seed makes every run generate the same content.
  QRandomGenerator random(1234);
  const qint64 mb = 1 << 20;
  // Shares of the requested size: calls gets 55% for the table and 20% for the memo, name gets 8%
  // and 3%, and old/calls gets 5%. For 200 MB, calls.adt is about 110 MiB. The nine small tables
  // have fixed sizes.
  writeTable(folder, "calls", megabytes * mb * 55 / 100, megabytes * mb * 20 / 100, random);
  writeTable(folder, "name", megabytes * mb * 8 / 100, megabytes * mb * 3 / 100, random);
  for (const char* small : {"regs", "resp", "task", "stat", "users", "folu", "sys", "areac", "nomask"}) {
    writeTable(folder, small, 64 * 1024, 16 * 1024, random);
  }
  writeTable(folder + "/old", "calls", megabytes * mb * 5 / 100, 0, random);
  QFile ini(folder + "/ads.ini");
  ini.open(QIODevice::WriteOnly);
  // The alias line ends in ";A", like the entry that StripAliasSuffix trims.
  ini.write("[Databases]\r\nvelmorcalls=" + folder.toUtf8() + ";A\r\nVersion=0\r\n");
}

qint64 folderBytes(const QString& folder) {
  qint64 total = 0;
  // Sums the sizes of the files that backupEntries lists for the folder.
  for (const QString& name : velmor::backup::backupEntries(folder, {})) total += QFileInfo(folder + '/' + name).size();
  return total;
}

double medianMs(const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer timer;
    timer.start();
    run();
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void runTool(const QString& program, const QStringList& arguments, const QString& folder) {
  QProcess tool;
  tool.setWorkingDirectory(folder);
  tool.start(program, arguments);
  // waitForFinished(-1) waits without a limit. A failure to start or a non-zero exit ends the
  // whole benchmark with status 1.
  if (!tool.waitForFinished(-1) || tool.exitCode() != 0) {
    std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), tool.readAllStandardError().constData());
    std::exit(1);
  }
}

void report(const char* op, double ours, double theirs) {
  // A ratio above 1 means our code took longer than the tool.
  std::printf("op=%s ours_ms=%.0f zip_ms=%.0f ratio=%.2f\n", op, ours, theirs, ours / theirs);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir temporary;
  const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
  // A non-numeric size parses as 0, which leaves the calls, name and old tables with only their
  // header block and no memo or index.
  const qint64 megabytes = argc > 2 ? QByteArray(argv[2]).toLongLong() : 200;
  const QString data = work + "/data";
  // Removes any earlier data folder, so the content depends only on the seed and the size.
  QDir(data).removeRecursively();
  makeDataFolder(data, megabytes);
  std::printf("data folder: %s, %.1f MB in %lld files\n", qPrintable(data),
              double(folderBytes(data)) / (1 << 20),
              static_cast<long long>(velmor::backup::backupEntries(data, {}).size()));

  const QString ours = work + "/ours.zip";
  const QString theirs = work + "/theirs.zip";
  const double backupOurs = medianMs([&] { velmor::backup::writeBackup(data, ours, {}, {}); });
  const double backupZip = medianMs([&] {
    // The old archive is removed first, because zip adds to an existing archive instead of writing
    // a new one.
    QFile::remove(theirs);
    runTool("zip", {"-1", "-r", "-q", theirs, "."}, data);
  });
  std::printf("archive sizes: ours %.1f MB, zip %.1f MB\n", double(QFileInfo(ours).size()) / (1 << 20),
              double(QFileInfo(theirs).size()) / (1 << 20));
  report("backup", backupOurs, backupZip);

  // Both restore the same archive over a full copy of the folder, replacing every file.
  const QString target = work + "/restored";
  const double restoreOurs = medianMs([&] {
    velmor::backup::ArchiveReader reader;
    reader.open(ours);
    // Answering YesToAll to every prompt lets extraction replace files without stopping.
    reader.extractAll(target, [](const QString&) { return velmor::Answer::YesToAll; });
  });
  // unzip also extracts our archive, with -o overwriting without asking, so both restores work on
  // the same input.
  const double restoreZip = medianMs([&] { runTool("unzip", {"-o", "-q", ours, "-d", target}, work); });
  report("restore", restoreOurs, restoreZip);
  return 0;
}
