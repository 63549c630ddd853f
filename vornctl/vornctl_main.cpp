// vornctl: the board from the command line. Parses the global options and runs one command.
#include <cstdio>
#include <string>
#include <vector>

#include "vornctl/cli.h"
#include "vornctl/console_output.h"
#include "platform/program_files.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    GlobalOptions options;
    std::string error;
    if (!parseGlobalOptions(args, options, error)) {
        std::fprintf(stderr, "vornctl: %s\n%s", error.c_str(), programHelp().c_str());
        return kExitUsage;
    }
    // --version and --help are answered before the command is checked, so they work with no
    // command given.
    if (options.version) {
        std::printf("vornctl %s\n", suiteVersion());
        return kExitOk;
    }
    if (options.help) {
        std::fputs(programHelp().c_str(), stdout);
        return kExitOk;
    }
    if (options.command.empty()) {
        std::fprintf(stderr, "vornctl: no command given\n%s", programHelp().c_str());
        return kExitUsage;
    }
    const CommandSpec* command = findCommand(options.command);
    if (!command) {
        std::fprintf(stderr, "vornctl: unknown command \"%s\"\n%s", options.command.c_str(), programHelp().c_str());
        return kExitUsage;
    }
    // A command's own help is printed before it runs, so it needs no port or board.
    if (wantsHelp(options.args)) {
        std::fputs(command->help, stdout);
        return kExitOk;
    }
    ConsoleOutput console(options.quiet);
    const int status = command->run(options, console);
    // A usage status from the command itself repeats that command's help on standard error. A
    // failure shows the messages the console held back, which the tests expect even with --quiet.
    if (status == kExitUsage) std::fputs(command->help, stderr);
    if (status == kExitFailed) console.showHeldBack();
    return status;
}
