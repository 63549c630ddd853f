/*
 * Maps each board model to what it has: its parse letter, identity line, starting baud, the boot
 * loader it runs and the parameter-template column it reads. The loader descriptions are constants
 * with static lifetime, so callers can keep the references that loaderFor returns.
 */
#include "board_model.h"

#include <array>

namespace vorn::boardsim {

bool parseModel(std::string_view text, Model& model) {
    // Only one character is accepted; "SS" or an empty string fails and leaves model unchanged.
    if (text.size() != 1) return false;
    switch (text[0]) {
    case 'E':
    case 'e':
        model = Model::E;
        return true;
    case 'F':
    case 'f':
        model = Model::F;
        return true;
    case 'S':
    case 's':
        model = Model::S;
        return true;
    case '2':
        model = Model::Two;
        return true;
    default:
        return false;
    }
}

std::string identityLine(Model model, int firmwareVersion, std::string_view product) {
    std::string line(product);
    line += ' ';
    if (model != Model::Two) {
        // The enum's underlying value is its letter, so the cast prints 'E', 'F' or 'S' directly.
        line += static_cast<char>(model);
        line += ' ';
    }
    line += 'v';
    line += std::to_string(firmwareVersion);
    return line;
}

int defaultBaud(Model model) { return model == Model::S ? 115200 : 9600; }

bool isSupportedBaud(int baud) {
    // Checked by a linear scan; any speed missing from this list is refused, for example 12345.
    static constexpr std::array<int, 12> kBauds{300,   600,   1200,  2400,  4800,  9600,
                                                14400, 19200, 28800, 38400, 57600, 115200};
    for (int b : kBauds)
        if (b == baud) return true;
    return false;
}

namespace {
// Fields in order: letter, banner, bytes per block, block count, baud and block protocol; the
// application area is blockSize times blockCount, 128*252 bytes here.
constexpr LoaderKind kLoaderTwo{'2', "download", 128, 252, 9600, false};
constexpr LoaderKind kLoaderEOld{'E', "Download", 128, 248, 9600, false};
constexpr LoaderKind kLoaderE{'E', "Download E", 128, 248, 115200, false};
constexpr LoaderKind kLoaderF{'F', "Download F", 256, 248, 115200, false};
// The model S loader takes sequential blocks of 256 bytes; its flash holds 1024 of them.
constexpr LoaderKind kLoaderS{'S', "Download S7", 256, 1024, 115200, true};
}  // namespace

const LoaderKind& loaderFor(Model model, bool slowLoader) {
    switch (model) {
    case Model::Two:
        return kLoaderTwo;
    case Model::E:
        // Only model E picks its loader by slowLoader; the flag is ignored for the other models.
        return slowLoader ? kLoaderEOld : kLoaderE;
    case Model::F:
        return kLoaderF;
    case Model::S:
        break;
    }
    // Model S leaves the switch, and so does any value outside the enum; both get the S loader.
    return kLoaderS;
}

Column availabilityColumn(Model model) {
    switch (model) {
    case Model::E:
        return Column::E;
    case Model::F:
        return Column::F;
    case Model::S:
    case Model::Two:
        break;
    }
    // Model 2 shares the S column, so templates need no column of their own for it.
    return Column::S;
}

}  // namespace vorn::boardsim
