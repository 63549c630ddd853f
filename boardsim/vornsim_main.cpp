// vornsim: the VornLog board simulator (see sim_options.cpp for its command line).
#include "sim_options.h"
#include "sim_runner.h"

#include <cstdio>

#include "platform/program_files.h"

// answerInfoOption sees the whole argv, program name included, and exits 0 when it answers. A
// parse error goes to stderr with status 2, and otherwise the run loop's result becomes the exit
// status.
int main(int argc, char** argv) {
    using namespace vorn::boardsim;
    if (answerInfoOption(std::vector<std::string>(argv, argv + argc), "vornsim", simHelpText(), stdout)) return 0;
    std::vector<std::string> args(argv + 1, argv + argc);
    SimOptions options;
    std::string error;
    if (!parseSimOptions(args, options, error)) {
        std::fprintf(stderr, "vornsim: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(simHelpText().c_str(), stdout);
        return 0;
    }
    return runSimulator(options);
}
