// Loading configuration files (run by hand): time and peak memory of loadConfigurationFile on a
// file of 10 MB of line feeds (no configuration line: the table must stay as it was) and on a
// saved configuration of every record repeated to about 10 MB.
//
//   build/bench/config/bench_config_file [folder]     (default: the system's temporary folder)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "config/config_file.h"
#include "config/parameter_table.h"
#include "core/term_output.h"

namespace {

class QuietOutput : public TermOutput {
public:
    void termPutChar(char) override {}
    void termFlush() override {}
    void termMessage(std::string_view line) override { last = std::string(line); }
    void logWrite(char, std::string_view) override {}
    std::string last;
};

double cpuMs() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

long peakKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Writes `total` bytes made of `piece` repeated, in chunks (the writer holds no whole file).
void writeRepeated(const std::string& path, const std::string& piece, std::size_t total) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::string chunk;
    while (chunk.size() < 65536) chunk += piece;
    for (std::size_t written = 0; written < total; written += chunk.size())
        std::fwrite(chunk.data(), 1, std::min(chunk.size(), total - written), f);
    std::fclose(f);
}

void run(const char* what, const std::string& path) {
    ParameterTable table;
    parseConfigurationLine(table, "ad=5 as=1");
    QuietOutput out;
    Catalogue texts;
    const long before = peakKiB();
    const double cpuStart = cpuMs();
    const auto start = std::chrono::steady_clock::now();
    const int result = loadConfigurationFile(table, path, out, texts);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuMs() - cpuStart;
    const long after = peakKiB();
    std::printf("%-30s %7.1f ms (CPU %6.1f ms)   peak RSS %6.1f MB (+%.1f MB)   result %d, ad=%s   \"%s\"\n", what, ms,
                cpu, after / 1024.0, (after - before) / 1024.0, result,
                parameterValue(table, "ad").value_or("?").c_str(), out.last.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    const std::string feeds = (folder / "bench_config_feeds.txt").string();
    const std::string listing = (folder / "bench_config_listing.txt").string();
    constexpr std::size_t kTenMB = 10u * 1024u * 1024u;
    writeRepeated(feeds, "\n", kTenMB);
    writeRepeated(listing, "ad=100ms as=1 a3=k*0.25+20,1<100>900 m3=go ; wt 5\n", kTenMB);
    std::printf("start: peak RSS %.1f MB\n", peakKiB() / 1024.0);
    run("10 MB of line feeds", feeds);
    run("10 MB of configuration lines", listing);
    std::filesystem::remove(feeds);
    std::filesystem::remove(listing);
    return 0;
}
