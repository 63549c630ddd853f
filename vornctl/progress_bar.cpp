/*
 * Draws a one-line progress display on standard error. progressText builds the text from counts
 * and elapsed time, update redraws it in place at most every 100 ms, and finish erases it. A
 * process-wide flag tells lineShown whether any bar's line is on screen. The destructor calls
 * finish, so no line outlives its bar.
 */
#include "vornctl/progress_bar.h"

#include <atomic>
#include <cstdio>

#include "platform/console.h"

namespace {
std::atomic<bool> shown{false};
}  // namespace

bool ProgressBar::lineShown() { return shown.load(); }

std::string progressText(std::int64_t done, std::int64_t total, std::int64_t elapsedMs, const char* unit) {
    char buffer[160];
    std::string text;
    // Units per second, 0 while no time has passed: 500 done after 1000 ms gives 500.
    const std::int64_t rate = elapsedMs > 0 ? done * 1000 / elapsedMs : 0;
    if (total > 0) {
        // This local, not the file's flag of the same name, clamps done into 0..total, so 1500 of
        // 1000 draws as 1000.
        const std::int64_t shown = done < 0 ? 0 : done > total ? total : done;
        const int percent = static_cast<int>(shown * 100 / total);
        constexpr int kWidth = 30;
        const int filled = static_cast<int>(shown * kWidth / total);
        text = "[" + std::string(static_cast<std::size_t>(filled), '#') +
               std::string(static_cast<std::size_t>(kWidth - filled), '.') + "]";
        std::snprintf(buffer, sizeof buffer, " %3d%%", percent);
        text += buffer;
        if (rate > 0) {
            // Seconds left at this rate: (1000 - 500) / 500 = 1, printed as 0:01.
            const std::int64_t left = (total - shown) / rate;
            std::snprintf(buffer, sizeof buffer, "  %lld %s/s  %lld:%02lld left", static_cast<long long>(rate), unit,
                          static_cast<long long>(left / 60), static_cast<long long>(left % 60));
            text += buffer;
        }
    } else {
        std::snprintf(buffer, sizeof buffer, "%lld %s", static_cast<long long>(done), unit);
        text = buffer;
        if (rate > 0) {
            std::snprintf(buffer, sizeof buffer, "  %lld %s/s", static_cast<long long>(rate), unit);
            text += buffer;
        }
    }
    return text;
}

bool ProgressBar::stderrIsTerminal() { return standardErrorIsTerminal(); }

ProgressBar::ProgressBar(bool enabled, std::int64_t total, const char* unit)
    : enabled_(enabled), total_(total), unit_(unit), start_(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(std::int64_t done) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    // The first draw and an update that reaches the total are never skipped, so the final state
    // always shows.
    if (drawn_ && now - lastDraw_ < std::chrono::milliseconds(100) && done < total_) return;
    lastDraw_ = now;
    drawn_ = true;
    shown = true;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_).count();
    // ESC [K erases whatever a longer earlier text left on the line.
    std::fprintf(stderr, "\r%s\033[K", progressText(done, total_, elapsed, unit_).c_str());
    std::fflush(stderr);
}

void ProgressBar::finish() {
    if (!drawn_) return;
    drawn_ = false;
    shown = false;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
}
