/*
 * Sorts chipmake's words into a CommandLine in one pass and builds the processor option for
 * avr-gcc. Words without a leading dash become sources, and C sources too when isCSource accepts
 * them. "-c" and "-S" raise the mode counters, "-mmcu=" sets the processor, words from older make
 * files are dropped, other "-l" words join the sources, and every remaining dash word goes to the
 * options.
 */
#include "command_line.h"

#include "path_names.h"

#include <array>
#include <cctype>
#include <string_view>

namespace vorn::chipmake {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Exact words are tested before prefixes, so a bare "-l" is dropped here, while "-lm" fails both
// lists and becomes a library source.
bool ignoredWord(std::string_view w) {
    static constexpr std::array<std::string_view, 6> words{"-A", "-e", "-l", "-Wa-g", "-Mavr_mega", "-m"};
    static constexpr std::array<std::string_view, 5> prefixes{
        "-bfunc_lit:", "-bdata:", "-beeprom:", "-dram_end:", "-dhwstk_size:"};
    for (std::string_view x : words)
        if (w == x) return true;
    for (std::string_view p : prefixes)
        if (startsWith(w, p)) return true;
    return false;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    bool outputSet = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& w = args[i];
        // Empty words are skipped, so they reach neither the sources nor the options.
        if (w.empty()) continue;
        if (w[0] != '-') {
            cl.sources.push_back(w);
            if (isCSource(w)) cl.cSources.push_back(w);
            // Only the first input names the output, and only when no "-o" came before it; a later
            // "-o" still overrides, because its assignment is unconditional.
            if (!outputSet) {
                cl.outputName = w;
                outputSet = true;
            }
        } else if (w == "-c") {
            ++cl.compile;
            ++cl.assemble;
        } else if (w == "-S") {
            ++cl.compile;
        } else if (w == "-o") {
            // A trailing "-o" stops parsing and returns what was read so far, with the error set.
            if (i + 1 >= args.size()) {
                cl.error = "-o without a name";
                return cl;
            }
            cl.outputName = args[++i];
            outputSet = true;
        } else if (startsWith(w, "-mmcu=")) {
            cl.processor = w.substr(6);
        } else if (w == "-v") {
            // The first "-v" stays chipmake's own; from the second on, each one is also passed to
            // avr-gcc.
            if (cl.verbose++ > 0) cl.options.push_back(w);
        } else if (ignoredWord(w)) {
            // accepted for compatibility with older make files
        } else if (startsWith(w, "-l")) {
            cl.sources.push_back(w);
        } else {
            cl.options.push_back(w);
        }
    }
    return cl;
}

std::string mmcuOption(const CommandLine& cl) {
    std::string option = "-mmcu=";
    // The char is cast to unsigned char first because std::tolower is undefined for negative
    // values other than EOF.
    for (char c : cl.processor) option += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return option;
}

}  // namespace vorn::chipmake
