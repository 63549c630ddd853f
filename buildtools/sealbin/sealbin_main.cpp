// sealbin: stamps a firmware image with its board's check value.
#include "seal_image.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::string console;
    int status = vorn::sealbin::runSealbin(std::vector<std::string>(argv, argv + argc), console);
    std::fwrite(console.data(), 1, console.size(), stdout);
    if (std::fflush(stdout) != 0 && status == 0) status = 1;
    return status;
}
