// Benchmark: writing ".dbg" and ".hex" of a large firmware (200 generated C files linked for an
// atmega2560 with stabs) against "avr-objdump -G" plus "avr-objcopy -O ihex" on the same ELF.
//
//   bench_chipmake_image [work folder] [rounds]
//
// The firmware is built once with chipmake into the work folder (default /tmp/vorn_bench_fw)
// and reused by later runs. Each round times (wall clock, and processor time of this process
// and its children, which a loaded machine disturbs less), with the median reported:
//   - in process: the image processing alone (load, .dbg, .hex);
//   - as a process: this program started again to do only the image processing;
//   - the binutils: avr-objdump -G and avr-objcopy -O ihex, each started once.
#include "process_image.h"
#include "run_program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

// Declared so that posix_spawn can hand the child this process's environment.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Number of generated modules; with main.c on top, 201 files are compiled.
constexpr int kFiles = 200;

// Starts a program with its output thrown away and waits for it; returns its exit status.
int runQuiet(std::vector<std::string> argv) {
    std::vector<char*> args;
    // The pointers point into the by-value argv, which lives until the child has been spawned.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output goes to /dev/null; standard error still reaches the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    // posix_spawn does no PATH search, so args[0] must be a full path, as every caller passes.
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // Returns -1 both when spawning fails and when the child ends without a normal exit, e.g. by a
    // signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes m000.c to m199.c, each with a struct, a table of three, a volatile counter, a 240-byte
// PROGMEM pattern and four functions that use them. It then writes main.c, which declares all 800
// functions and calls each through a volatile sink.
void generate(const fs::path& dir) {
    for (int f = 0; f < kFiles; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "m%03d.c", f);
        std::ofstream out(dir / name);
        out << "#include <stdint.h>\n#include <avr/pgmspace.h>\n";
        out << "struct rec" << f << " { int16_t a; uint8_t b[4]; int32_t c; char *p; };\n";
        out << "struct rec" << f << " table" << f << "[3];\n";
        out << "volatile uint16_t count" << f << " = " << f << ";\n";
        out << "const uint8_t pattern" << f << "[240] PROGMEM = {";
        // Pattern values are (i*7 + f) mod 256, e.g. f = 3, i = 40 gives 27; the last value gets
        // no comma.
        for (int i = 0; i < 240; ++i) out << (i * 7 + f) % 256 << (i < 239 ? "," : "");
        out << "};\n";
        for (int fn = 0; fn < 4; ++fn) {
            out << "int16_t work" << f << "_" << fn << "(int16_t x, uint8_t y) {\n"
                << "  int16_t s = x;\n"
                << "  for (uint8_t i = 0; i < y; ++i) {\n"
                << "    s += pgm_read_byte(&pattern" << f << "[i]) * " << fn + 1 << ";\n"
                << "    table" << f << "[i % 3].a ^= s;\n"
                << "    table" << f << "[i % 3].c += s >> 2;\n"
                << "  }\n"
                << "  count" << f << " += s;\n"
                << "  return s;\n}\n";
        }
    }
    std::ofstream main(dir / "main.c");
    main << "#include <stdint.h>\n";
    for (int f = 0; f < kFiles; ++f)
        for (int fn = 0; fn < 4; ++fn) main << "int16_t work" << f << "_" << fn << "(int16_t, uint8_t);\n";
    main << "volatile int16_t sink;\nint main(void) {\n";
    for (int f = 0; f < kFiles; ++f)
        for (int fn = 0; fn < 4; ++fn) main << "  sink += work" << f << "_" << fn << "(sink, " << fn + 1 << ");\n";
    main << "  for (;;) {}\n}\n";
}

bool build(const fs::path& dir) {
    // Any existing fw.elf skips generating and building, so after changing kFiles or the generated
    // sources the work folder must be emptied.
    if (fs::exists(dir / "fw.elf")) return true;
    fs::create_directories(dir);
    generate(dir);
    // Compiled with -g inside the work folder, so the relative file names resolve there and the
    // objects are there for the link below.
    std::vector<std::string> compile{CHIPMAKE_PATH, "-c", "-g", "-Os", "-mmcu=atmega2560", "main.c"};
    for (int f = 0; f < kFiles; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "m%03d.c", f);
        compile.push_back(name);
    }
    std::printf("building %d files with chipmake in %s ...\n", kFiles + 1, dir.c_str());
    auto r = vorn::buildtools::runProgram(compile, dir.string());
    if (r.status != 0) {
        std::printf("compile failed:\n%s\n", r.output.c_str());
        return false;
    }
    std::vector<std::string> link{CHIPMAKE_PATH, "-mmcu=atmega2560", "-o", "fw", "main.o"};
    for (int f = 0; f < kFiles; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "m%03d.o", f);
        link.push_back(name);
    }
    r = vorn::buildtools::runProgram(link, dir.string());
    std::printf("%s", r.output.c_str());
    return r.status == 0;
}

// Sorts a copy and returns the element at size/2, which is the upper middle for an even count,
// e.g. {3,1,2,4} gives 3; needs at least one element.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Processor time (user + system) of this process and of its ended children, in ms.
double cpuMs() {
    timespec self{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &self);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return self.tv_sec * 1000.0 + self.tv_nsec / 1e6 + ms(children.ru_utime) + ms(children.ru_stime);
}

// One measurement in milliseconds: wall clock and processor time.
struct Sample {
    double wall, cpu;
};

// Runs f once between two pairs of clock readings; the processor time includes any child that
// ended inside f.
template <typename F> Sample measure(F f) {
    double c0 = cpuMs();
    auto t0 = Clock::now();
    f();
    return {std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), cpuMs() - c0};
}

}  // namespace

int main(int argc, char** argv) {
    // Re-entry used by the own-process rounds: runs only the image processing of the given base
    // path and exits 0 on success.
    if (argc == 3 && std::string(argv[1]) == "--image-only") {
        std::string console;
        return vorn::chipmake::processImage(argv[2], false, console).ok ? 0 : 1;
    }
    fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/vorn_bench_fw");
    // 15 rounds by default; a non-numeric count gives 0 through atoi.
    int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    if (!build(dir)) return 1;
    std::string base = (dir / "fw").string();
    std::string elf = base + ".elf";
    std::printf("ELF %s: %ju bytes\n", elf.c_str(), static_cast<std::uintmax_t>(fs::file_size(elf)));

    std::vector<Sample> inProcess, asProcess, objdump, objcopy, binutils;
    // The running binary's own path, so the own-process rounds start exactly this program.
    std::string self = fs::read_symlink("/proc/self/exe").string();
    for (int r = 0; r < rounds; ++r) {
        inProcess.push_back(measure([&] {
            std::string console;
            // Any failed round aborts the whole benchmark rather than skewing the medians.
            if (!vorn::chipmake::processImage(base, false, console).ok) std::abort();
        }));
        asProcess.push_back(measure([&] {
            if (runQuiet({self, "--image-only", base}) != 0) std::abort();
        }));
        Sample dump = measure([&] {
            if (runQuiet({"/usr/bin/avr-objdump", "-G", elf}) != 0) std::abort();
        });
        Sample copy = measure([&] {
            // The reference hex gets its own name, so it does not overwrite the fw.hex that
            // chipmake writes.
            if (runQuiet({"/usr/bin/avr-objcopy", "-O", "ihex", elf, base + "_ref.hex"}) != 0) std::abort();
        });
        objdump.push_back(dump);
        objcopy.push_back(copy);
        // The binutils row sums both tools per round, so its median is a median of sums, not a sum
        // of medians.
        binutils.push_back({dump.wall + copy.wall, dump.cpu + copy.cpu});
    }
    // Both lambdas pick one field from each sample and return the median of those values.
    auto wall = [](std::vector<Sample> v) {
        std::vector<double> x;
        for (auto& s : v) x.push_back(s.wall);
        return median(x);
    };
    auto cpu = [](std::vector<Sample> v) {
        std::vector<double> x;
        for (auto& s : v) x.push_back(s.cpu);
        return median(x);
    };
    // The sizes are read from the files that chipmake's rounds left behind.
    std::printf("sizes: .dbg %ju bytes, .hex %ju bytes\n", static_cast<std::uintmax_t>(fs::file_size(base + ".dbg")),
                static_cast<std::uintmax_t>(fs::file_size(base + ".hex")));
    std::printf("median of %d rounds                     wall ms   cpu ms\n", rounds);
    auto row = [&](const char* what, const std::vector<Sample>& v) {
        std::printf("  %-36s %8.2f %8.2f\n", what, wall(v), cpu(v));
    };
    row("chipmake .dbg + .hex, in process", inProcess);
    row("chipmake .dbg + .hex, own process", asProcess);
    row("avr-objdump -G", objdump);
    row("avr-objcopy -O ihex", objcopy);
    row("avr-objdump -G + avr-objcopy", binutils);
    // A ratio below 1 means chipmake took less than the two tools together.
    std::printf("  ratio in process / binutils          %8.2f %8.2f\n", wall(inProcess) / wall(binutils),
                cpu(inProcess) / cpu(binutils));
    std::printf("  ratio own process / binutils         %8.2f %8.2f\n", wall(asProcess) / wall(binutils),
                cpu(asProcess) / cpu(binutils));
    return 0;
}
