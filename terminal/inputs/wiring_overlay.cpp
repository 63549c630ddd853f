// Overlay marks of wiring settings on a board picture.
#include "inputs/wiring_overlay.h"

#include "inputs/wiring_options.h"

namespace {

// Text before the first blank, or the whole value when there is none.
std::string firstWord(std::string_view value) {
    const auto blank = value.find(' ');
    return std::string(value.substr(0, blank));
}

// Empty when the value has no blank.
std::string_view restAfterFirstWord(std::string_view value) {
    const auto blank = value.find(' ');
    return blank == std::string_view::npos ? std::string_view() : value.substr(blank + 1);
}

}  // namespace

std::vector<OverlayMark> overlayMarks(OverlayState& state, int ch, char q, int code, std::string_view value, int s,
                                      int x0, char model) {
    std::vector<OverlayMark> marks;
    // Line thickness: 1 at s 1, 2 at s 3, else s / 2 (s 20 gives 10, s 2 gives 1).
    const int t = s == 1 ? 1 : s == 3 ? 2 : s / 2;
    // Only channels 0-15 have a conflict entry.
    ConflictEntry* conflict =
        ch >= 0 && ch < kConflictChannels ? &state.conflicts[static_cast<std::size_t>(ch)] : nullptr;
    // Boxes are drawn with thickness t and are red unless told otherwise.
    auto box = [&](int x, int y, int w, int h, std::uint32_t color = kMarkRed) {
        marks.push_back({OverlayMark::Box, x, y, w, h, t, color, {}});
    };
    // Labels always have thickness 1.
    auto label = [&](int x, int y, std::string text, std::uint32_t color = kMarkRed) {
        marks.push_back({OverlayMark::Label, x, y, 0, 0, 1, color, std::move(text)});
    };
    // A bar is t wide and spans y0 to y1.
    auto bar = [&](int x, int y0, int y1, std::uint32_t color) {
        marks.push_back({OverlayMark::Bar, x, y0, t, y1 - y0, t, color, {}});
    };
    // Column of the channel's jumper: channels 8 and up sit 2 s further right, and qualifiers d
    // and 2 sit a further 4 s and 8 s right. Example: ch 9, q '2', s 3, x0 10 gives 42 + 10 + 216
    // - 1 + 6 + 24 = 297.
    int X = s * 14 + x0 + ch * 8 * s - 1;
    if (ch >= 8) X += 2 * s;
    if (q == 'd') X += 4 * s;
    if (q == '2') X += 8 * s;

    switch (code) {
    case kOverlayClearConflicts:
        state.conflicts = {};
        break;
    case kOverlayClearResistor:
        state.resistor = false;
        break;
    case 'g':
    case 'f': {
        // Gain and f jumpers exist only for channels 0-7; a gain of "-" draws nothing.
        if (ch >= 8 || (code == 'g' && value == "-")) break;
        const int row = code == 'g' ? 12 : 26;
        const int bx = 24 * s + x0 + 8 * s * ch - 1;
        box(bx, row * s - 1, 7 * s + 1, 3 * s + 1);
        const int ly = code == 'g' ? 7 : 21;
        // At scale 1 the label stands at the fixed column x0 + 94, not above its box.
        if (s == 1) label(x0 + 94, ly, std::string(value));
        else
            label(bx, ly * s - 1, std::string(value));
        break;
    }
    case 'b': {
        // Channels 0-7 have their resistor network at column 29, channels 8 and up at column 76.
        const int R = x0 + s * (ch < 8 ? 29 : 76) + s - 1;
        const std::string word = firstWord(value);
        // "5V" is looked for only after the first word and only in upper case.
        const bool to5V = restAfterFirstWord(value).find("5V") != std::string_view::npos;
        if (conflict) {
            // The first word (the resistor value) is recorded, capped at 19 characters; kind 1
            // means to 5V, 0 otherwise.
            conflict->setting = word.substr(0, 19);
            conflict->kind = to5V ? 1 : 0;
        }
        if (s == 1) label(R + 4, 35, "L9-1 " + word);
        else
            label(R + 4 * s, 45 * s - 1, "L9-1 " + word);
        // The to-5V position is drawn 4 s further right.
        const int shift = to5V ? 4 * s : 0;
        box(R + shift, 50 * s - 1, 35 * s + 1, 3 * s + 1);
        bar(R + shift + s / 2 - t / 2 + (to5V ? 31 * s + 1 : 3 * s + 1), 50 * s - 1, 53 * s, kMarkRed);
        state.resistor = true;
        break;
    }
    case 'c':
        label(X, s == 1 ? 50 : 50 * s - 1, std::string(value));
        box(X, 46 * s - 1, 7 * s + 1, 3 * s + 1);
        break;
    case 'x':
        label(X, s == 1 ? 70 : 70 * s - 1, std::string(value));
        // "D" adds a green bar at the box's left edge for even channels and at its right edge for
        // odd ones.
        if (value == "D") bar(ch % 2 == 0 ? X + 2 * t : X + 7 * s + 1 - 2 * t, 66 * s - 1, 69 * s, kMarkGreen);
        box(X, 66 * s - 1, 7 * s + 1, 3 * s + 1);
        break;
    case 'y': {
        const std::string word = firstWord(value);
        // An empty, "-" or "open" first word draws and records nothing.
        if (word.empty() || word == "-" || word == "open") break;
        // The kind is read from the text after the first word, or from the whole value when there
        // is none: "10k to GND" reads "to GND", kind 1.
        const int k = pullKind(restAfterFirstWord(value).empty() ? value : restAfterFirstWord(value));
        // Setting "1" makes pulled channels of a group compare by kind alone; d-qualified pulls
        // leave the table as it is.
        if (q != 'd' && conflict) {
            conflict->setting = "1";
            conflict->kind = k;
        }
        label(X, s == 1 ? 42 : 60 * s - 1, word);
        box(X, 56 * s - 1, 7 * s + 1, 3 * s + 1);
        // Pulled channels also mark the group jumper of their four-channel block, 4 s lower for
        // GND than for 5V.
        if (k != 0) box(71 * s + x0 + 4 * s * (ch / 4) - 1, 28 * s - 1 + (k == 1 ? 4 * s : 0), 3 * s + 1, 7 * s + 1);
        break;
    }
    case kOverlayClose: {
        // Model S and channels 12 and up get no closing mark.
        if (model == 'S' || ch >= 12) break;
        int x = 18 * s + x0 + 8 * s * ch - 1;
        if (ch >= 7) x += 3 * s;
        // A b item since the last resistor clear gives a red "close"; otherwise a green "open".
        // The flag is then reset for the next channel.
        if (state.resistor) {
            label(x, s == 1 ? 62 : 62 * s - 1, "close");
            box(x, 66 * s - 1, 7 * s + 1, 3 * s + 1, kMarkRed);
        } else {
            label(x, s == 1 ? 62 : 62 * s - 1, "open");
            box(x, 66 * s - 1, 7 * s + 1, 3 * s + 1, kMarkGreen);
        }
        state.resistor = false;
        break;
    }
    // The end item (199) and unknown codes draw nothing.
    default:
        break;
    }
    return marks;
}
