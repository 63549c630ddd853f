// VornTerm's settings file: any file loaded, or any values set, then saved. What is saved must
// read back equal, and the values the program keeps while it runs survive a round through the
// table.
#include <cstdint>
#include <sstream>
#include <string>

#include "core/settings.h"
#include "fuzz_support.h"

using namespace vorn::fuzz;

namespace {

// Equal when all seven listed fields match.
bool sameCopies(const SettingsCopies& a, const SettingsCopies& b) {
    return a.language == b.language && a.comText == b.comText && a.baudText == b.baudText &&
           a.currentBaud == b.currentBaud && a.phoneText == b.phoneText && a.logMode == b.logMode &&
           a.targetText == b.targetText;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Statics, so each path is built once per process and every input overwrites the same files.
    static const std::string path = scratchPath("VornTerm.ini");
    static const std::string readBackPath = scratchPath("ReadBack.ini");
    FuzzInput in(data, size);
    const bool asFile = in.flag();

    Settings settings = settingsMake(path);
    if (asFile) {
        writeWholeFile(path, in.rest());
        // Loading must succeed whatever bytes the file holds.
        FUZZ_CHECK(settingsLoad(settings) == 1);
    } else {
        // key index, then the value up to the next line feed
        while (!in.empty()) {
            // An index equal to entries.size() uses the value itself as the key. For example, with
            // 10 entries, byte 10 or byte 21 (21 % 11 = 10) does this.
            const std::size_t index = in.byte() % (settings.entries.size() + 1);
            const std::string value = in.line(700);
            const std::string key = index < settings.entries.size() ? settings.entries[index].key : value;
            // Each pass takes at least the index byte, so the loop ends.
            settingSet(settings, key, value);
        }
    }
    for (const auto& e : settings.entries) {
        // Whatever was loaded or set, each value stays within kValueMax and holds no line break,
        // so no value can split into several lines when saved.
        FUZZ_CHECK(e.value.size() <= Settings::kValueMax);
        FUZZ_CHECK(e.value.find_first_of("\r\n") == std::string::npos);
    }
    // These are called only to run them on any values; their results are unused.
    windowSizeFromSettings(settings);
    debugFlag(settings);
    armcdtMode(settings);
    const SettingsCopies copies = settingsTakeCopies(settings);
    startupBaudText(copies.baudText, 'S');

    // Saving to a second path keeps the loaded file intact; readBack is loaded from this copy.
    settings.path = readBackPath;
    std::ostringstream err;
    FUZZ_CHECK(settingsSave(settings, err) == 1);
    Settings readBack = settingsMake(readBackPath);
    FUZZ_CHECK(settingsLoad(readBack) == 1);
    // The entries are compared by index, so both tables must hold them in the same order.
    FUZZ_CHECK(readBack.entries.size() == settings.entries.size());
    for (std::size_t i = 0; i < settings.entries.size(); ++i) {
        if (readBack.entries[i].value != settings.entries[i].value)
            std::fprintf(stderr, "%s: saved \"%s\", read back \"%s\"\n", settings.entries[i].key.c_str(),
                         settings.entries[i].value.c_str(), readBack.entries[i].value.c_str());
        FUZZ_CHECK(readBack.entries[i].value == settings.entries[i].value);
    }

    // Starting from fresh defaults, putting the copies in and taking them out again must give the
    // same copies.
    Settings again = settingsMake();
    settingsPutCopies(again, copies);
    FUZZ_CHECK(sameCopies(settingsTakeCopies(again), copies));
    return 0;
}
