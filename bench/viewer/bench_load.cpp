// Full load of a generated data file against the floor of reading it (wc -l), DuckDB's CSV reader
// (when bench/viewer/setup_duckdb.sh installed it: build/bench-tools/duckdb, or VORN_DUCKDB_DIR)
// and a pandas script (when pandas is installed), with each one's peak memory. Each way runs in a
// child process so that its peak resident size is its own; the best of --runs runs is shown.
//   bench_viewer_load [--lines N] [--file PATH] [--runs N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "datagen.h"
#include "loader.h"

// Handed to posix_spawn so each child inherits this process's environment, including
// VORN_DUCKDB_DIR once setenv below has set it.
extern char** environ;

using namespace vorn::viewer;
using Clock = std::chrono::steady_clock;

namespace {

// One child's outcome. ok is false when the spawn failed or the child did not exit normally with
// status 0. After a failed spawn, the figures stay zero.
struct RunResult {
    bool ok = false;
    double seconds = 0;     // wall time
    double cpuSeconds = 0;  // user + system time: the fairer figure on a shared machine
    // Taken from wait4's ru_maxrss, which Linux reports in KiB, and covering that child alone.
    long peakKiB = 0;
};

// Starts argv (no shell), output to /dev/null; returns wall time and the child's peak RSS.
RunResult runChild(const std::vector<std::string>& args, bool quiet = true) {
    // The pointers borrow the strings in args, so args must outlive the spawn. The closing nullptr
    // ends the argument list as posix_spawn requires.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Only fd 1 goes to /dev/null, so the child's stdout stays out of the table while its stderr
    // still shows.
    if (quiet) posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    RunResult r;
    pid_t pid = 0;
    // The clock starts before posix_spawn, so wall time includes creating the process.
    auto t0 = Clock::now();
    // posix_spawn does not search PATH, so argv[0] must be a full path such as /usr/bin/wc. If the
    // spawn fails, r comes back with ok false and zero figures.
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&fa);
        return r;
    }
    int status = 0;
    struct rusage ru {};
    // Blocks until this child exits and fills ru with that child's resource use.
    wait4(pid, &status, 0, &ru);
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.peakKiB = ru.ru_maxrss;
    // Seconds and microseconds are summed separately. For example, utime 1.7 s and stime 0.4 s
    // give (1 + 0) + (700000 + 400000) / 1e6 = 2.1 s.
    r.cpuSeconds =
        double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    // A child killed by a signal counts as a failure, just like a nonzero exit.
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&fa);
    return r;
}

// Runs args up to runs times and keeps the run with the least CPU time. The first failing run is
// returned at once so its ok false reaches the caller. With runs <= 0, the result has ok false.
RunResult best(const std::vector<std::string>& args, int runs) {
    RunResult b;
    for (int i = 0; i < runs; ++i) {
        RunResult r = runChild(args);
        if (!r.ok) return r;
        // !b.ok picks the first successful run. Wall time and peak are those of the lowest-CPU
        // run, not separate minima.
        if (!b.ok || r.cpuSeconds < b.cpuSeconds) b = r;
    }
    return b;
}

// Body of the child mode. It loads with empty sinks and prints a line that runChild sends to
// /dev/null; only the exit code reports success to the parent.
int childLoad(const char* path) {
    Loader l{LoaderSinks{}};
    auto t0 = Clock::now();
    bool ok = l.fullLoad(path);
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("%lld lines in %.3f s\n", (long long)l.state().lineCount, s);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly this argument shape re-enters as the child, which is how main times the loader in
    // its own process.
    if (argc == 3 && std::strcmp(argv[1], "--child-load") == 0) return childLoad(argv[2]);
    long long lines = 1000000;
    int runs = 3;
    std::string path;
    // Options are read in name/value pairs. A trailing name without a value is ignored, and an
    // unknown name is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--lines")) lines = std::atoll(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--file"))
            path = argv[i + 1];
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::atoi(argv[i + 1]);
    }
    // The default name carries the line count, so a later run with the same --lines reuses the
    // file.
    if (path.empty()) path = "/tmp/vorn-bench-" + std::to_string(lines) + ".adc";
    struct stat st {};
    // The file is generated only when stat fails. An existing file is used as is, whatever --lines
    // says.
    if (::stat(path.c_str(), &st) != 0) {
        GenOptions o;
        o.lines = lines;
        o.columns = 4;
        std::printf("generating %s ...\n", path.c_str());
        if (!writeDataFile(path, o)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        ::stat(path.c_str(), &st);
    }
    std::printf("file %s: %.1f MB\n", path.c_str(), st.st_size / 1e6);

    // The path of this binary, used to start it again in child mode. readlink does not add a NUL,
    // hence the size - 1 and the terminator set below.
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = '\0';

    // Reading the file once first means no timed run is the one that brings it in from disk.
    runChild({"/usr/bin/cat", path});  // warm the page cache
    RunResult load = best({self, "--child-load", path}, runs);
    RunResult wc = best({"/usr/bin/wc", "-l", path}, runs);
    std::printf("                wall        cpu      peak\n");
    std::printf("full load : %8.3f s %8.3f s %7.1f MiB %s\n", load.seconds, load.cpuSeconds, load.peakKiB / 1024.0,
                load.ok ? "" : "FAILED");
    // The ratios say how many times the wc -l floor the full load takes, in wall and in CPU time.
    std::printf("wc -l     : %8.3f s %8.3f s %7.1f MiB   load / wc: wall %.1f, cpu %.1f\n", wc.seconds, wc.cpuSeconds,
                wc.peakKiB / 1024.0, load.seconds / wc.seconds, load.cpuSeconds / wc.cpuSeconds);
    // Stays "?" when /proc/loadavg cannot be opened and becomes empty if the read fails. fgets
    // keeps the newline, so the printf adds none.
    char loadavg[128] = "?";
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(loadavg, sizeof loadavg, f)) loadavg[0] = '\0';
        std::fclose(f);
    }
    std::printf("load average: %s", loadavg);
    // A set, non-empty VORN_DUCKDB_DIR wins; otherwise the build tree's bench-tools/duckdb is
    // used.
    std::string duck = std::getenv("VORN_DUCKDB_DIR") ? std::getenv("VORN_DUCKDB_DIR") : "";
    if (duck.empty()) duck = std::string(VORN_BENCH_BUILD_DIR) + "/bench-tools/duckdb";
    struct stat dst {};
    // DuckDB counts as installed only when the node-api package exists under that directory.
    if (::stat((duck + "/node_modules/@duckdb/node-api").c_str(), &dst) == 0) {
        ::setenv("VORN_DUCKDB_DIR", duck.c_str(), 1);
        const std::vector<std::string> args{"/usr/bin/node", std::string(VORN_BENCH_DIR) + "/duckdb_load.mjs", path};
        // The first run is kept apart and shown only as "first run"; the best of runs after it is
        // the warm figure compared with the full load.
        RunResult cold = runChild(args);
        RunResult warm = best(args, runs);
        std::printf(
            "duckdb    : %8.3f s %8.3f s %7.1f MiB   duckdb / load: wall %.2f, cpu %.2f (first run %.3f s) %s\n",
            warm.seconds, warm.cpuSeconds, warm.peakKiB / 1024.0, warm.seconds / load.seconds,
            warm.cpuSeconds / load.cpuSeconds, cold.seconds, warm.ok ? "" : "FAILED");
    } else {
        std::printf("duckdb    : not installed (bash bench/viewer/setup_duckdb.sh)\n");
    }
    // pandas counts as present when python3 can import it with exit status 0.
    const bool hasPandas = runChild({"/usr/bin/python3", "-c", "import pandas"}).ok;
    if (!hasPandas) std::printf("pandas    : not installed for /usr/bin/python3\n");
    // VORN_BENCH_NO_PANDAS skips the run even when pandas is present. pandas runs once, not best
    // of runs.
    if (hasPandas && std::getenv("VORN_BENCH_NO_PANDAS") == nullptr) {
        RunResult pandas = runChild({"/usr/bin/python3", std::string(VORN_BENCH_DIR) + "/pandas_load.py", path});
        std::printf("pandas    : %8.3f s %8.3f s %7.1f MiB   pandas / load: wall %.1f, cpu %.1f %s\n", pandas.seconds,
                    pandas.cpuSeconds, pandas.peakKiB / 1024.0, pandas.seconds / load.seconds,
                    pandas.cpuSeconds / load.cpuSeconds, pandas.ok ? "" : "FAILED");
    }
    // Only the full load decides the exit status.
    return load.ok ? 0 : 1;
}
