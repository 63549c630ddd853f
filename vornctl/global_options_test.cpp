// vornctl's global options and its JSON strings.
#include <gtest/gtest.h>

#include "vornctl/cli.h"
#include "vornctl/json_text.h"

namespace {

// Each case gives an argv, whether parsing should succeed and, for success, the expected port,
// host, TCP port, baud, command and command arguments.
TEST(VornctlOptions, GlobalOptionsStopAtTheCommand) {
    const struct {
        std::vector<std::string> argv;
        bool ok;
        std::string port, host;
        int tcpPort, baud;
        std::string command;
        std::vector<std::string> args;
    } cases[] = {
        {{"--port", "/dev/ttyUSB0", "info"}, true, "/dev/ttyUSB0", "", 0, 0, "info", {}},
        {{"--tcp", "gw.local:2000", "--baud", "9600", "send", "--port", "x"},
         true,
         "",
         "gw.local",
         2000,
         9600,
         "send",
         {"--port", "x"}},
        {{"--tcp", "[::1]:23", "info"}, true, "", "[::1]", 23, 0, "info", {}},
        {{"--tcp", "host:0", "info"}, false, "", "", 0, 0, "", {}},
        {{"--tcp", "host:70000", "info"}, false, "", "", 0, 0, "", {}},
        {{"--tcp", ":23", "info"}, false, "", "", 0, 0, "", {}},
        {{"--baud", "9600x", "info"}, false, "", "", 0, 0, "", {}},
        {{"--baud", "200", "info"}, false, "", "", 0, 0, "", {}},
        {{"--port"}, false, "", "", 0, 0, "", {}},
        {{"-x"}, false, "", "", 0, 0, "", {}},
    };
    for (const auto& c : cases) {
        // Labels a failure with its first one or two arguments, so the failing row can be found.
        SCOPED_TRACE(c.argv.front() + " " + (c.argv.size() > 1 ? c.argv[1] : ""));
        GlobalOptions options;
        std::string error;
        ASSERT_EQ(parseGlobalOptions(c.argv, options, error), c.ok) << error;
        // A failed parse only has to leave a non-empty error message; its other fields are not
        // checked.
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options.port, c.port);
        EXPECT_EQ(options.tcpHost, c.host);
        EXPECT_EQ(options.tcpPort, c.tcpPort);
        // Baud stays 0 when --baud is not given, as in the first case.
        EXPECT_EQ(options.baud, c.baud);
        EXPECT_EQ(options.command, c.command);
        EXPECT_EQ(options.args, c.args);
    }
}

TEST(VornctlOptions, HelpIsAskedOnlyBeforeADoubleDash) {
    EXPECT_TRUE(wantsHelp({"get", "--help"}));
    EXPECT_TRUE(wantsHelp({"-h"}));
    EXPECT_FALSE(wantsHelp({"--", "--help"}));
    EXPECT_FALSE(wantsHelp({"a=--help"}));
}

TEST(VornctlJson, StringsEscapeQuotesControlAndHighBytes) {
    EXPECT_EQ(jsonString("VornLog S v1404"), "\"VornLog S v1404\"");
    EXPECT_EQ(jsonString("a\"b\\c\n\t\x01"), "\"a\\\"b\\\\c\\n\\t\\u0001\"");
    EXPECT_EQ(jsonString("\xe9t\xe9"), "\"\\u00e9t\\u00e9\"");
}

}  // namespace
