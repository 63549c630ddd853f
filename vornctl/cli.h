// vornctl's shared pieces: the global options, the exit codes and the table of commands.
//
// vornctl_main.cpp parses the global options (global_options.cpp), finds the command in
// commandTable() (commands.cpp) and runs it with the remaining arguments. Each command lives in a
// file of its own (cmd_*.cpp) and talks to the board through BoardConnection
// (board_connection.h); messages go to standard error through ConsoleOutput, results to
// standard output.
#pragma once

#include <string>
#include <vector>

inline constexpr int kExitOk = 0;      // done
inline constexpr int kExitFailed = 1;  // the board or the transfer failed (message on stderr)
inline constexpr int kExitUsage = 2;   // the command line was wrong

struct GlobalOptions {
    std::string port;     // device path (--port)
    std::string tcpHost;  // --tcp HOST:PORT
    int tcpPort = 0;
    int baud = 0;  // 0: the boards' default speeds are tried (115200, then 9600)
    bool baudGiven = false;
    char model = 0;    // --model E|F|S|2: the board's model, so it is not asked (0: ask)
    int firmware = 0;  // --firmware N: its firmware version (0: the program's own)
    bool quiet = false;
    bool json = false;
    bool help = false;
    bool version = false;
    std::string command;
    std::vector<std::string> args;  // what follows the command
};

// Parses argv (without argv[0]). Returns false with a reason in error on a usage error.
bool parseGlobalOptions(const std::vector<std::string>& argv, GlobalOptions& options, std::string& error);

// "HOST:PORT" split; false when the port is not a number in 1..65535 or the host is empty.
bool parseHostPort(const std::string& text, std::string& host, int& port);

class ConsoleOutput;

struct CommandSpec {
    const char* name;
    const char* synopsis;  // one line for the program's help
    const char* help;      // the command's --help text
    int (*run)(const GlobalOptions& options, ConsoleOutput& console);
};

const std::vector<CommandSpec>& commandTable();
const CommandSpec* findCommand(const std::string& name);

// The program's help text (all commands).
std::string programHelp();

// True when args hold "--help" or "-h" (before a "--").
bool wantsHelp(const std::vector<std::string>& args);

int runPorts(const GlobalOptions& options, ConsoleOutput& console);
int runInfo(const GlobalOptions& options, ConsoleOutput& console);
int runSend(const GlobalOptions& options, ConsoleOutput& console);
int runConfig(const GlobalOptions& options, ConsoleOutput& console);
int runFlash(const GlobalOptions& options, ConsoleOutput& console);
int runUpload(const GlobalOptions& options, ConsoleOutput& console);
int runClock(const GlobalOptions& options, ConsoleOutput& console);
int runCard(const GlobalOptions& options, ConsoleOutput& console);
