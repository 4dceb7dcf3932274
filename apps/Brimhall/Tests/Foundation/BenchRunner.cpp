// Measures what ProcessTimeout adds to starting a tool: runs /bin/true through it and through a bare
// posix_spawn + waitpid, alternating batches, and prints the medians and their ratio.
#include "Runner/ProcessTimeout.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Gives the wall time of one run in microseconds. A tool that can't be started ends the program,
// so no bogus sample is kept.
double bareSpawn(const char* path) {
    const auto start = Clock::now();
    char* argv[] = {const_cast<char*>(path), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0) {
        fprintf(stderr, "cannot start %s\n", path);
        exit(1);
    }
    int status;
    // Waiting for the child keeps zombies from piling up over the rounds and makes the span end
    // where the runner's does, after the tool has ended.
    waitpid(pid, &status, 0);
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double throughRunner(const QString& path) {
    const auto start = Clock::now();
    const ProcessTimeout::Result r = ProcessTimeout::run(path, {}, 10.0);
    // A run that failed would add a misleading time, so it stops the benchmark instead.
    if (r.exitCode != 0) {
        fprintf(stderr, "run failed: %s\n", qPrintable(r.stderrText));
        exit(1);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Sorts its own copy, so the caller's samples keep their order. An even count takes the upper
// middle: 400 samples give index 200. The vector must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number; raising that to 1 keeps median from indexing an
    // empty vector.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 400;
    const char* tool = "/bin/true";
    const QString toolPath = QString::fromUtf8(tool);
    for (int i = 0; i < 20; ++i) { // warm up caches and the loader
        bareSpawn(tool);
        throughRunner(toolPath);
    }
    std::vector<double> bare, runner;
    for (int i = 0; i < rounds; ++i) {
        bare.push_back(bareSpawn(tool));
        runner.push_back(throughRunner(toolPath));
    }
    const double b = median(bare), r = median(runner);
    printf("runs per side:            %d\n", rounds);
    printf("posix_spawn + waitpid:    %.1f us (median)\n", b);
    printf("ProcessTimeout::run:      %.1f us (median)\n", r);
    printf("ratio:                    %.2f (target <= 1.50)\n", r / b);
    return 0;
}
