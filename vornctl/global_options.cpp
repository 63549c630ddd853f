// Parsing of vornctl's global options (those before the command).
#include <cctype>
#include <charconv>

#include "vornctl/cli.h"

namespace {

// Accepts only a complete decimal int. Empty text, trailing characters such as "9600x", a leading
// '+' or a value out of int range all fail.
bool parseNumber(const std::string& text, int& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && at == end;
}

}  // namespace

bool parseHostPort(const std::string& text, std::string& host, int& port) {
    // Splits at the last colon, so "[::1]:23" gives the host "[::1]", brackets kept, and port 23.
    // A missing colon or an empty host fails, and the port must be between 1 and 65535.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    return parseNumber(text.substr(colon + 1), port) && port >= 1 && port <= 65535;
}

bool parseGlobalOptions(const std::vector<std::string>& argv, GlobalOptions& options, std::string& error) {
    std::size_t i = 0;
    // Takes the next argument as the option's value and moves i past it. If the option is the last
    // argument, it sets error and fails.
    auto value = [&](const std::string& name, std::string& out) {
        if (i + 1 >= argv.size()) {
            error = name + " needs a value";
            return false;
        }
        out = argv[++i];
        return true;
    };
    for (; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        std::string v;
        if (a == "--port" || a == "-p") {
            if (!value(a, v)) return false;
            options.port = v;
        } else if (a == "--tcp") {
            if (!value(a, v)) return false;
            if (!parseHostPort(v, options.tcpHost, options.tcpPort)) {
                error = "--tcp wants HOST:PORT, got \"" + v + "\"";
                return false;
            }
        } else if (a == "--baud" || a == "-b") {
            if (!value(a, v)) return false;
            if (!parseNumber(v, options.baud) || options.baud < 300 || options.baud > 115200) {
                error = "--baud wants a rate from 300 to 115200, got \"" + v + "\"";
                return false;
            }
            options.baudGiven = true;
        } else if (a == "--model") {
            if (!value(a, v)) return false;
            // One letter, case-insensitive, so "s" becomes 'S'. Any longer or empty value maps to
            // 0 and is refused.
            const char letter = v.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(v[0]))) : 0;
            if (letter != 'E' && letter != 'F' && letter != 'S' && letter != '2') {
                error = "--model wants E, F, S or 2, got \"" + v + "\"";
                return false;
            }
            options.model = letter;
        } else if (a == "--firmware") {
            if (!value(a, v)) return false;
            if (!parseNumber(v, options.firmware) || options.firmware < 400 || options.firmware > 2999) {
                error = "--firmware wants a version from 400 to 2999, got \"" + v + "\"";
                return false;
            }
        } else if (a == "--quiet" || a == "-q") {
            options.quiet = true;
        } else if (a == "--json") {
            options.json = true;
        } else if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--version") {
            options.version = true;
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else {
            // The first word that is not an option is the command. Every later argument goes to
            // the command unparsed, so in "send --port x" the command receives "--port" and "x".
            options.command = a;
            options.args.assign(argv.begin() + static_cast<long>(i) + 1, argv.end());
            break;
        }
    }
    // Checked after the loop, so --firmware may come before or after --model. A value of 0 means
    // --firmware was not given; the 400 to 2999 range above never leaves 0.
    if (options.firmware != 0 && options.model == 0) {
        error = "--firmware goes with --model";
        return false;
    }
    if (!options.port.empty() && !options.tcpHost.empty()) {
        error = "give either --port or --tcp, not both";
        return false;
    }
    return true;
}

// Looks for a help flag only up to "--", so a text after it that reads "--help" is sent rather
// than treated as a request for help. Only whole arguments match, so "a=--help" does not count.
bool wantsHelp(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        if (a == "--") return false;
        if (a == "--help" || a == "-h") return true;
    }
    return false;
}
