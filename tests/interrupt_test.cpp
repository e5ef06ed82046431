// Ctrl-C and SIGTERM end a run between two records: the output is a
// complete document of the records before, the summary says so, and the
// exit status is 130.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "poiconv_runner.h"
#include "test_util.h"

namespace poi {
namespace {

#ifndef _WIN32

// Whether the process has its handler for `signal` in place and waits in
// read() on its standard input, as Linux tells in /proc.
bool WaitsForInput(pid_t pid, int signal) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream status(proc + "/status");
  std::string line;
  bool caught = false;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      caught = (mask >> (signal - 1)) & 1u;
    }
  }
  // "0 0x0 ..." : the number of the call and its first argument, the file.
  std::ifstream syscall(proc + "/syscall");
  long number = -1;
  std::string fd;
  syscall >> number >> fd;
  return caught && number == SYS_read && fd == "0x0";
}

struct Interrupted {
  int status;
  std::string err;
};

constexpr int kLines = 3000;

// The CSV lines written into the pipe: more than the 64 KiB that poiconv
// looks at before it reads the first record.
std::string Lines() {
  std::string lines;
  for (int i = 0; i < kLines; ++i) lines += "Name " + std::to_string(i) + ",r,1,2,P,C,S,H\r\n";
  return lines;
}

// Runs poiconv on CSV lines from a pipe that stays open, and sends the
// signal once it waits for more.
Interrupted InterruptReading(const test::TempDir& dir, const std::string& output, int signal) {
  int pipeIn[2], pipeErr[2];
  if (::pipe(pipeIn) != 0 || ::pipe(pipeErr) != 0) return {-1, "pipe"};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeIn[0], STDIN_FILENO);
    ::dup2(pipeErr[1], STDERR_FILENO);
    ::close(pipeIn[1]);
    ::close(pipeErr[0]);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::execl(POICONV_PATH, "poiconv", "--from", "csv", "-", output.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The reading end stays open here too, to see when poiconv has taken
  // every byte.
  ::close(pipeErr[1]);
  const std::string lines = Lines();
  if (::write(pipeIn[1], lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) return {-1, "write"};
  // Every byte taken and the program blocked in reading: it waits for the
  // next line. However long that takes on a busy machine; a program that
  // never gets there fails by ctest's timeout.
  for (;;) {
    int pending = 0;
    if (::ioctl(pipeIn[0], FIONREAD, &pending) == 0 && pending == 0 && WaitsForInput(pid, signal)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ::kill(pid, signal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(pipeIn[0]);
  ::close(pipeIn[1]);
  std::string err;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeErr[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeErr[0]);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), err};
}

TEST(Interrupt, EndsTheRunWithACompleteDocument) {
  for (int signal : {SIGINT, SIGTERM}) {
    for (const char* output : {"out.gpx", "out.geojson", "out.kml", "out.csv.gz"}) {
      test::TempDir dir;
      const Interrupted r = InterruptReading(dir, output, signal);
      EXPECT_EQ(r.status, 130) << output << ": " << r.err;
      const std::string n = std::to_string(kLines);
      EXPECT_EQ(r.err, "poiconv: " + n + " Datensätze gelesen, 0 gefiltert, " + n + " geschrieben, abgebrochen\n")
          << output;
      // Read back: a cut-off document would not parse.
      const test::Result back = test::RunPoiconv(dir, {"--to", "asc", output, "-"});
      EXPECT_EQ(back.status, 0) << output << ": " << back.err;
      EXPECT_EQ(std::count(back.out.begin(), back.out.end(), '\n'), kLines) << output;
    }
  }
}

#endif

}  // namespace
}  // namespace poi
