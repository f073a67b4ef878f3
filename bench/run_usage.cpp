// run_usage OUT PROGRAM [ARGS...]: runs PROGRAM with its output thrown away and writes to OUT its wall time, user
// and system time (seconds, to the microsecond) and peak memory (kB): "wall user system peak". It is started by
// posix_spawn from this small process, so that no copy of a larger parent is counted in its peak. Exits with the
// program's status (1 when it could not be started). Built by the benchmark scripts that use it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <ctime>

extern char** environ;

namespace {
double Seconds(timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: run_usage OUT PROGRAM [ARGS...]\n");
    return 1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid;
  if (posix_spawn(&pid, argv[2], &actions, nullptr, argv + 2, environ) != 0) {
    perror("run_usage");
    return 1;
  }
  int status = 0;
  rusage usage;
  if (wait4(pid, &status, 0, &usage) < 0) {
    perror("run_usage");
    return 1;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  FILE* out = fopen(argv[1], "w");
  if (out == nullptr) {
    perror("run_usage");
    return 1;
  }
  const double wall =
      static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
  fprintf(out, "%.3f %.6f %.6f %ld\n", wall, Seconds(usage.ru_utime), Seconds(usage.ru_stime), usage.ru_maxrss);
  fclose(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
