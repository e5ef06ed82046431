// Runs a command once and reports its wall time and peak resident memory.
//
//   run_timer REPORT COMMAND [ARG...]
//
// REPORT gets one line: the wall time in seconds, from just before the
// command is started to the end of the wait; the child's peak resident set in KiB (ru_maxrss,
// the figure GNU time prints as %M); its exit status, 128 + the signal
// number when a signal ended it; and its CPU time in seconds, user and
// system, which other work on a busy machine disturbs less than the wall
// time. The timer's exit status is the child's.
// Being a small program, it keeps the cost of starting the command low and
// lends the child hardly any memory of its own, unlike a start from Python,
// whose pages would count in the child's peak.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <ctime>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: run_timer REPORT COMMAND [ARG...]\n");
    return 2;
  }
  std::FILE* report = std::fopen(argv[1], "we");  // closed on exec
  if (report == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = 0;
  int error = posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ);
  if (error != 0) {
    std::fprintf(stderr, "%s: %s\n", argv[2], std::strerror(error));
    return 127;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) {
    std::perror("wait4");
    return 2;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  double seconds = static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::fprintf(report, "%.9f %ld %d %.6f\n", seconds, usage.ru_maxrss, code, cpu);
  std::fclose(report);
  return code;
}
