// The table of vornctl's commands with their help texts.
#include "vornctl/cli.h"

const std::vector<CommandSpec>& commandTable() {
    static const std::vector<CommandSpec> table = {
        {"ports", "ports                         the serial devices found, one a line",
         "usage: vornctl ports\n"
         "Lists the serial devices found, one a line, with the USB vendor:product and product name\n"
         "where the system tells them.\n",
         runPorts},
        {"info", "info                          the board's identity: model, firmware, target text",
         "usage: vornctl [--port PATH | --tcp HOST:PORT] [--json] info\n"
         "Asks the board who it is (\"ver\") and prints its model, firmware version and identity line;\n"
         "with --json one JSON object {\"model\", \"firmware\", \"target\"}.\n",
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
         "  config put FILE [--dry-run]       download a configuration file; --dry-run prints the\n"
         "                                    lines it would send and sends nothing\n"
         "  config diff FILE                  compare board and file: one line per difference,\n"
         "                                    exit 1 when they differ (--json: one JSON object)\n"
         "  config set ID=VALUE...            change single parameters; a value that would run\n"
         "                                    another board command is refused, nothing is sent\n",
         runConfig},
        {"clock", "clock set [--minus-hour | --aligned]   set the board's clock",
         "usage: vornctl [--port PATH | --tcp HOST:PORT] clock set [--minus-hour | --aligned]\n"
         "Sets the board's clock to the PC's local time (\"ti=hhmmss dt=yymmdd\"), then reads it\n"
         "back with \"ti\" and prints the board's answer. --minus-hour sets it one hour back;\n"
         "--aligned sends the time the moment the next whole second begins.\n",
         runClock},
        {"flash", "flash IMAGE                   firmware download through the boot loader",
         "usage: vornctl [--port PATH | --tcp HOST:PORT] flash IMAGE\n"
         "Downloads a firmware image (.hex for models E and F, .bin for model S) through the\n"
         "board's boot loader. An image for another board is refused before anything is sent.\n",
         runFlash},
        {"upload", "upload NAME [-o FILE] [--resume] [--fast] [--binary]   read a data file",
         "usage: vornctl [--port PATH | --tcp HOST:PORT] upload NAME [-o FILE] [--resume] [--fast] [--binary]\n"
         "Reads the data file NAME from the board's memory card into FILE (default: NAME in the\n"
         "current folder). --resume appends what follows the file's last time stamp; --fast runs\n"
         "the upload at 115200 baud; --binary uses the board's binary form.\n"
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
    return table;
}

const CommandSpec* findCommand(const std::string& name) {
    for (const auto& entry : commandTable())
        if (name == entry.name) return &entry;
    return nullptr;
}

std::string programHelp() {
    std::string text =
        "usage: vornctl [--port PATH | --tcp HOST:PORT] [--baud N] [--quiet] [--json] COMMAND ...\n"
        "The board from the command line.\n\n"
        "options:\n"
        "  --port PATH      the serial device of the board (e.g. /dev/ttyUSB0)\n"
        "  --tcp HOST:PORT  a board behind a TCP/IP gateway\n"
        "  --baud N         the line speed (default 115200)\n"
        "  --quiet          no progress and no messages unless the command fails\n"
        "  --json           info and config diff print one JSON object\n"
        "  --help           this text; COMMAND --help describes a command\n"
        "  --version        the program's version\n\n"
        "commands:\n";
    for (const auto& entry : commandTable()) text += std::string("  ") + entry.synopsis + "\n";
    text += "\nexit status: 0 done, 1 the board or the transfer failed, 2 usage error\n";
    return text;
}
