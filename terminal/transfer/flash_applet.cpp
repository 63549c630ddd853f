#include "transfer/flash_applet.h"

#include <array>

namespace {

// Stand-in until the assembled applet is built in: a single "bx lr" (return at once), then zeros.
constexpr std::array<unsigned char, kFlashAppletSize> makeApplet() {
    std::array<unsigned char, kFlashAppletSize> bytes{};
    bytes[0] = 0x1E;
    bytes[1] = 0xFF;
    bytes[2] = 0x2F;
    bytes[3] = 0xE1;
    return bytes;
}

constexpr std::array<unsigned char, kFlashAppletSize> kApplet = makeApplet();

}  // namespace

const unsigned char* flashAppletBytes() { return kApplet.data(); }
std::size_t flashAppletSize() { return kApplet.size(); }
