// Board models of the simulator: the model letters E, F, S and 2, their identity lines, their
// default line speed and the boot loader each one carries (banner, block geometry, baud, protocol).
// Everything else in the simulator asks this module what a model has.
#pragma once

#include <string>
#include <string_view>

namespace vorn::boardsim {

enum class Model : char { E = 'E', F = 'F', S = 'S', Two = '2' };

// Parses "E", "F", "S" or "2" (either case); false for anything else.
bool parseModel(std::string_view text, Model& model);

// The identity line the board prints: "VornLog S v1404"; model 2 has no letter: "VornLog v1404".
std::string identityLine(Model model, int firmwareVersion, std::string_view product = "VornLog");

// Line speed the board starts with: 115200 for model S, 9600 for the others.
int defaultBaud(Model model);

// True for the speeds the board's serial port can run ("bi=" accepts only these).
bool isSupportedBaud(int baud);

// One boot loader: how it announces itself and how it takes the image.
struct LoaderKind {
    char modelLetter;
    const char* banner;  // the line printed after "dl"
    int blockSize;       // image bytes per block (a flash page)
    int blockCount;      // blocks of the application area
    int baud;            // line speed while the loader runs
    bool binaryBlocks;   // true: block protocol (model S); false: address-echo protocol
};

// The loader of a model. Model E has two loader generations: the older one ("Download",
// 9600 baud) when slowLoader is set, else the newer "Download E" at 115200 baud.
const LoaderKind& loaderFor(Model model, bool slowLoader);

// Which availability column of the parameter templates a model uses: model 2 uses the S column.
enum class Column { E, F, S };
Column availabilityColumn(Model model);

}  // namespace vorn::boardsim
