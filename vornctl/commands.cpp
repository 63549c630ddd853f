// The table of vornctl's commands with their help texts.
#include "vornctl/cli.h"

// The table is a function-local static, built once on the first call and kept for the whole run.
// This is why findCommand can return pointers into it.
const std::vector<CommandSpec>& commandTable() {
    // Each entry holds the command name that findCommand matches, the one-line synopsis listed by
    // programHelp, the full help text and the function that runs the command. The synopses are
    // padded with spaces so their descriptions start in one column. The clock and upload synopses
    // are longer than that column and run past it. Entries are listed by programHelp in this
    // order. The help texts describe behaviour that the run functions carry out; none of it is
    // checked here, so a changed option must be changed in both places.
    static const std::vector<CommandSpec> table = {
        {"ports", "ports                         the serial devices found, one a line",
         "usage: vornctl ports\n"
         "Lists the serial devices found, one a line, with the USB vendor:product and product name\n"
         "where the system tells them.\n",
         runPorts},
        {"info", "info                          the board's identity: model, firmware, target text",
         "usage: vornctl [--port PATH | --tcp HOST:PORT] [--baud N] [--json] info\n"
         "Reads the identity line that starts the board's configuration listing (\"conf\") and prints\n"
         "its model, firmware version and identity line; with --json one JSON object {\"model\",\n"
         "\"firmware\", \"target\"}. Without --baud the boards' default speeds are tried, 115200 then\n"
         "9600 baud.\n",
         runInfo},
        {"send", "send TEXT...                  send command lines, print the reply lines",
         "usage: vornctl [--port PATH | --tcp HOST:PORT] send [--wait MS] TEXT...\n"
         "Sends each TEXT as a command line and prints the board's reply lines until it has been\n"
         "quiet for a while (--wait: how long to wait for a first reply, default 1000 ms).\n",
         runSend},
        {"config", "config get|put|diff|set ...   the board's configuration",
         "usage: vornctl [--port PATH | --tcp HOST:PORT] config SUBCOMMAND ...\n"
         "  config get [-o FILE] [--factory]  the configuration as a configuration file (stdout by\n"
         "                                    default; \".txt\" is added to a FILE without extension);\n"
         "                                    --factory first resets the board to its factory\n"
         "                                    values (\"z;conf\")\n"
         "  config put FILE [--dry-run]       download a configuration file (the board is identified\n"
         "                                    first, or named by --model); --dry-run prints the\n"
         "                                    lines it would send and sends nothing\n"
         "  config diff FILE                  compare board and file: one line per difference,\n"
         "                                    exit 1 when they differ (--json: one JSON object)\n"
         "  config set ID=VALUE...            change single parameters; a value that would run\n"
         "                                    another board command is refused, nothing is sent\n",
         runConfig},
        {"clock", "clock set [--minus-hour | --aligned]   set the board's clock",
         "usage: vornctl [--port PATH | --tcp HOST:PORT] clock set [--minus-hour | --aligned]\n"
         "Sets the board's clock to the PC's local time (\"ti=hhmmss dt=yymmdd\"). The board answers\n"
         "nothing; when it reports its clock (a \"ti=\" line) within 1.5 s, that line is checked against\n"
         "the time set and printed, otherwise the command says the clock was not read back.\n"
         "--minus-hour sets it one hour back; --aligned sends the time the moment the next whole\n"
         "second begins.\n",
         runClock},
        {"flash", "flash IMAGE                   firmware download (boot loader or ROM monitor)",
         "usage: vornctl [--port PATH | --tcp HOST:PORT] [--model L [--firmware N]] [--json] flash IMAGE\n"
         "Downloads a firmware image (.hex for models E and F, .bin for model S) through the\n"
         "board's boot loader, or a .binb image for model S through the processor's ROM monitor.\n"
         "The board is identified first (its configuration listing, or --model); an image for\n"
         "another board is refused before anything is sent. A .binb image is not checked against\n"
         "the board; an empty one or one larger than the flash is refused. --json: one object\n"
         "{\"image\", \"via\", \"ok\", \"bytes\"} (\"pages\" for the ROM monitor).\n",
         runFlash},
        {"upload", "upload NAME [-o FILE] [--resume] [--fast] [--binary]   read a data file",
         "usage: vornctl [--port PATH | --tcp HOST:PORT] upload NAME [-o FILE] [--resume] [--fast] [--binary]\n"
         "Reads the data file NAME from the board's memory card into FILE (default: NAME in the\n"
         "current folder). --resume appends what follows the file's last time stamp; --fast runs\n"
         "the upload at 115200 baud (a board that does not confirm the end with \"ok\" may stay at\n"
         "115200: a warning, not a failure); --binary uses the board's binary form.\n"
         "The file is replaced only when the board ended the upload; otherwise the records stay\n"
         "in FILE.part and the command fails.\n",
         runUpload},
        {"card", "card put FILE NAME             write a file to the memory card",
         "usage: vornctl [--port PATH | --tcp HOST:PORT] card put FILE NAME\n"
         "Writes the PC file FILE into the file NAME on the board's memory card (\"fd\"). A NAME\n"
         "that could run another board command (';', control characters, a leading '+' or '!') or\n"
         "leave the card's folder ('/', '\\', '..') is refused before anything is sent.\n",
         runCard},
    };
    // Callers get a reference to the static table, never a copy, so addresses of entries stay
    // stable.
    return table;
}

// Searches linearly and matches the name exactly, including case. For example, "Info" or "port"
// finds nothing and returns nullptr, which the caller must handle as an unknown command.
const CommandSpec* findCommand(const std::string& name) {
    for (const auto& entry : commandTable())
        if (name == entry.name) return &entry;
    return nullptr;
}

// Builds the full help text in this order: the global options, then one synopsis line per command
// in table order, then the exit statuses.
std::string programHelp() {
    // This is only text. The ranges stated here for --baud, --model and --firmware are enforced
    // separately in parseGlobalOptions, so changing one means changing the other.
    std::string text = "usage: vornctl [--port PATH | --tcp HOST:PORT] [--baud N] [--quiet] [--json] COMMAND ...\n"
                       "The board from the command line.\n\n"
                       "options:\n"
                       "  --port PATH      the serial device of the board (e.g. /dev/ttyUSB0)\n"
                       "  --tcp HOST:PORT  a board behind a TCP/IP gateway\n"
                       "  --baud N         the line speed (default: 115200, or 9600 where the board answers there)\n"
                       "  --model L        the board's model (E, F, S or 2): config put and flash do not ask it\n"
                       "  --firmware N     with --model: its firmware version (default 1404)\n"
                       "  --quiet          no progress and no messages unless the command fails\n"
                       "  --json           info, config diff and flash print one JSON object\n"
                       "  --help           this text; COMMAND --help describes a command\n"
                       "  --version        the program's version\n\n"
                       "commands:\n";
    // Each synopsis is indented two spaces, like the option lines above it.
    for (const auto& entry : commandTable()) text += std::string("  ") + entry.synopsis + "\n";
    // These numbers are fixed text and are not derived from the exit constants the commands
    // return.
    text += "\nexit status: 0 done, 1 the board or the transfer failed, 2 usage error\n";
    return text;
}
