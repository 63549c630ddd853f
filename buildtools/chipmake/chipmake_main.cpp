// chipmake: the avr-gcc driver used by the boards' make files.
#include "driver.h"

extern char** environ;

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return vorn::chipmake::runChipmake(args, vorn::chipmake::defaultSettings(environ));
}
