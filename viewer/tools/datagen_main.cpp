// vorn_datagen: writes a data file in any accepted form, for examples, tests and benchmarks.
//   vorn_datagen [--lines N] [--form ymd|dmy|mdy|time] [--ms] [--continuation N] [--no-names]
//                [--columns N] [--sep C] [--step MS] [--mixed] [--seed N] FILE
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "datagen.h"

using namespace vorn::viewer;

namespace {

// Accepts only a whole base-10 number: "12x" stops at 'x' and "" parses nothing, so both fail, and
// so does a value outside long long.
bool toInt(const char* s, long long& v) {
    auto [p, ec] = std::from_chars(s, s + std::strlen(s), v);
    return ec == std::errc() && *p == '\0';
}

// Returns 1 so every caller can return it straight away as the exit status.
int usage() {
    std::fprintf(stderr,
                 "usage: vorn_datagen [--lines N] [--form ymd|dmy|mdy|time] [--ms] [--continuation N]\n"
                 "                    [--no-names] [--columns N] [--sep C] [--step MS] [--mixed] [--seed N] FILE\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    GenOptions o;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves `i` onto the next argument, but only if there is one, and parses it into `v`.
        auto number = [&](long long& v) { return i + 1 < argc && toInt(argv[++i], v); };
        long long v = 0;
        // A failed parse or a value out of range makes this branch miss. The later branches test
        // other option names, so the argument ends at usage(): "--columns 25" exits with 1.
        if (a == "--lines" && number(v) && v >= 0) o.lines = v;
        else if (a == "--continuation" && number(v) && v >= 0)
            o.continuationEvery = int(v);
        else if (a == "--columns" && number(v) && v >= 1 && v <= 20)
            o.columns = int(v);
        else if (a == "--step" && number(v) && v >= 1)
            o.stepMs = v;
        else if (a == "--seed" && number(v))
            o.seed = std::uint32_t(v);
        else if (a == "--ms")
            o.milliseconds = true;
        else if (a == "--no-names")
            o.names = false;
        else if (a == "--mixed")
            o.mixed = true;
        else if (a == "--sep" && i + 1 < argc && std::strlen(argv[i + 1]) == 1)
            o.separator = argv[++i][0];
        else if (a == "--sep" && i + 1 < argc && std::string(argv[i + 1]) == "tab") {
            // A one-character argument was already taken literally by the branch above. The word
            // "tab" stands for the tab character, and `i` skips the argument this branch consumed.
            o.separator = '\t';
            ++i;
        } else if (a == "--form" && i + 1 < argc) {
            // Any form other than the four listed ends with usage().
            std::string f = argv[++i];
            if (f == "ymd") o.form = StampForm::YearFirst;
            else if (f == "dmy")
                o.form = StampForm::DayFirst;
            else if (f == "mdy")
                o.form = StampForm::MonthFirst;
            else if (f == "time")
                o.form = StampForm::TimeOnly;
            else
                return usage();
        } else if (!a.empty() && a[0] != '-' && path.empty())
            path = a;
        else
            return usage();
    }
    // A second plain argument already ended in usage() inside the loop; this rejects a call with
    // no file at all.
    if (path.empty()) return usage();
    std::string error;
    // writeDataFile fills `error` when it fails; the message goes to stderr and the exit status is
    // 1.
    if (!writeDataFile(path, o, &error)) {
        std::fprintf(stderr, "vorn_datagen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
