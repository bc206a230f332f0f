/*
 * Starts the engine helper program as a child process whose standard input and output are pipes,
 * and builds the memo text the helper's posts write, so that tests can check rows against it. The
 * constructor forks and execs the helper. The test then reads the child's output line by line from
 * a buffer that is filled by polling the pipe. It can also close the child's input, kill the child
 * or wait for it. The destructor closes the input, kills and reaps a child not yet waited for, and
 * closes the output pipe.
 */
#pragma once
// The engine helper program run as a second process, with a pipe each way.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace velmor::table::testing {

// The memo of version `version` of row `seq` as the helper's "post" writes it.
inline std::string helperMemo(int seq, int version) {
  std::string unit = std::to_string(seq) + ":" + std::to_string(version) + ";";
  std::string memo;
  // The memo is built from whole units, so it can run past `length`. For example, seq 2 and
  // version 1 give (74 + 101) % 1500 = 175, and the 4-byte unit "2:1;" is repeated 44 times,
  // giving 176 bytes. Seq 0 and version 0 give an empty memo.
  size_t length = static_cast<size_t>((seq * 37 + version * 101) % 1500);
  while (memo.size() < length) memo += unit;
  return memo;
}

class HelperProcess {
 public:
  explicit HelperProcess(std::vector<std::string> args) {
    int in[2], out[2];
    // If either pipe fails, no child is started and the pid and both descriptors stay -1.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      std::vector<char*> argv;
      std::string program = ENGINE_HELPER;
      argv.push_back(program.data());
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
  }
  ~HelperProcess() {
    closeInput();
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    if (fromChild_ >= 0) ::close(fromChild_);
  }
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  // The next line the helper wrote; empty after `timeoutMs` or at its end.
  std::string readLine(int timeoutMs = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      auto nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count());
      // Returns empty once the deadline passes, or when fill() finds the pipe closed or failing.
      if (left <= 0 || !fill(left)) return {};
    }
  }
  // Every complete line written until the helper ended.
  std::vector<std::string> remainingLines() {
    // Reads until the child's output ends, or until 5 seconds pass with nothing new.
    while (fill(5000)) {
    }
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = buffer_.find('\n', start)) != std::string::npos; start = nl + 1)
      lines.push_back(buffer_.substr(start, nl - start));
    buffer_.clear();
    return lines;
  }
  void closeInput() {
    if (toChild_ >= 0) ::close(toChild_);
    toChild_ = -1;
  }
  void kill() { ::kill(pid_, SIGKILL); }
  int wait() {
    int status = 0;
    if (!reaped_) ::waitpid(pid_, &status, 0);
    reaped_ = true;
    // A child ended by a signal, such as kill(), gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  bool fill(int timeoutMs) {
    pollfd p{fromChild_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    char chunk[4096];
    ssize_t n = ::read(fromChild_, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  bool reaped_ = false;
  std::string buffer_;
};

}  // namespace velmor::table::testing
