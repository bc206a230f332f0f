#pragma once
// The redo log of one table (name.adt-log): the commit point of every post.
//
// A post appends one record holding the new bytes of every 512-byte unit it changes,
// with a sequence number and a checksum, and syncs the log once: from then on the post
// is durable. Its writer then writes the units in place without syncing and marks the
// record applied. The data files are synced, and the log emptied, at a checkpoint.
//
// A record committed but not marked applied means its writer died while writing in
// place: whoever next reads or writes replays it. After a power loss the files may lack
// any write since the last checkpoint, so the first handle to open the table replays
// every record since then. Replaying writes the same bytes again, so it is harmless
// when they are already there; records are replayed whole and in order, and a torn
// record at the end (its sync never returned) is ignored.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "file.h"

namespace velmor::table {

// `tableId` below is the key every record carries: the table's id bound to its file, so
// that a log never replays into other files than its own.
class RedoLog {
 public:
  // Opens the log; when absent, NotFound, or with `create` a new one (the folder synced).
  static Result<std::unique_ptr<RedoLog>> open(const std::string& path, bool create);

  struct Change {
    int file;  // 0 data, 1 memo, 2 index
    uint64_t offset;
    const uint8_t* data;
    size_t size;  // at most one unit
  };
  // Appends the post as one record and syncs the log: the post is then durable. On
  // failure the log is as before and the post did not happen.
  Status commit(uint64_t tableId, const std::vector<Change>& changes);
  // The last committed post is in place in every file.
  void markApplied();

  // Reads the header: true when a committed post is not known to be in place.
  bool behind(uint64_t tableId);
  // True when the log holds posts since the last checkpoint.
  bool holdsPosts(uint64_t tableId);
  // Writes committed posts in place: those not marked applied, or with `all` every one
  // since the last checkpoint. Files are not synced.
  Status replay(uint64_t tableId, std::array<File*, 3> files, bool all);
  // Syncs the files, then empties the log. Under the table's write lock.
  Status checkpoint(uint64_t tableId, std::array<File*, 3> files);
  // A checkpoint is due: enough posts or bytes since the last one.
  bool checkpointDue() const;

  // Where the log stood when a handle last loaded its view of the table: the last post
  // it holds and where that post's record ends. Not `known` when the log could not say.
  struct Mark {
    bool known = false;
    uint64_t seq = 0;
    uint64_t end = 0;
  };
  // As of the header last read or written (under the table's write byte).
  Mark mark() const;
  struct Unit {
    int file;  // as in Change
    uint64_t offset;
    size_t size;
  };
  // The units written by the posts after `since`, up to the last committed one, and the
  // mark after them. False when the log cannot tell: checkpointed past `since`, another
  // log or key, a torn header, a record that fails its checks. Under the write byte.
  bool unitsSince(uint64_t tableId, const Mark& since, std::vector<Unit>& units, Mark& now);

 private:
  struct Header {
    uint64_t tableId = 0;
    uint64_t base = 1;       // sequence number of the first record
    uint64_t committed = 0;  // of the last committed record; base - 1 when none
    uint64_t applied = 0;    // of the last record known to be in place
    uint64_t end = 0;        // where the next record goes
  };
  RedoLog(std::unique_ptr<File> file, std::string path);
  // False when the header is absent, torn or of another table: `header_` is then empty.
  bool readHeader(uint64_t tableId);
  Status writeHeader(const Header& h);
  void resetHeader(uint64_t tableId);

  std::unique_ptr<File> file_;
  std::string path_;
  std::string name_;
  Header header_;
  bool headerValid_ = false;
  bool torn_ = false;  // the header failed its checksum
  uint64_t size_ = 0;  // the log file's length, grown in steps
};

}  // namespace velmor::table
