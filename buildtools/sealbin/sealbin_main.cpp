// sealbin: stamps a firmware image with its board's check value.
#include "seal_image.h"

#include <cstdio>

#include "platform/program_files.h"

int main(int argc, char** argv) {
    const char* const help =
        "usage: sealbin <file in> <file out> <memsize hex words> <crc hex>\n"
        "       sealbin --help | --version\n"
        "Stamps a firmware image so that its checksum matches its board's check value.\n"
        "memsize is the image size in 16-bit words and crc the board's check value, both in hex.\n";
    // When answerInfoOption returns true it has already answered the request, so the program ends
    // with status 0 and runSealbin never sees the arguments.
    if (answerInfoOption(std::vector<std::string>(argv, argv + argc), "sealbin", help, stdout)) return 0;
    std::string console;
    int status = vorn::sealbin::runSealbin(std::vector<std::string>(argv, argv + argc), console);
    // runSealbin collects all of its messages in console, and they are written out in one piece
    // once it returns.
    std::fwrite(console.data(), 1, console.size(), stdout);
    // A failed flush turns a success into status 1, so output that never arrived is not reported
    // as done; an existing failure status is kept as it is.
    if (std::fflush(stdout) != 0 && status == 0) status = 1;
    return status;
}
