// Opening the board's port: a port the user may not open names the group that grants it.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>

#include "core/without_root.h"
#include "platform/pty_pair.h"
#include "vornctl/board_connection.h"

namespace {

TEST(VornctlPort, APortWithoutPermissionNamesTheGroupOwningTheNode) {
    auto pty = PtyPair::open();
    ASSERT_TRUE(pty);
    const std::string path = pty->slavePath();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const struct group* g = ::getgrgid(st.st_gid);
    const std::string group = g ? std::string(g->gr_name) : std::to_string(st.st_gid);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);

    for (bool quiet : {false, true}) {
        const std::optional<std::string> report = runWithoutRoot([&] {
            GlobalOptions options;
            options.port = path;
            options.quiet = quiet;
            ConsoleOutput console(quiet);
            std::string text;
            {
                BoardConnection connection(options, console);
                text = connection.open() ? "opened\n" : "closed\n";
            }
            for (const std::string& m : console.messages()) text += m + "\n";
            return text;
        });
        if (!report) GTEST_SKIP() << "this root cannot become another user";
        EXPECT_EQ(report->rfind("closed\n", 0), 0u) << *report;
        EXPECT_NE(report->find("No permission to open " + path + ": add the user to the group " + group +
                               " (sudo usermod -aG " + group + " USER) and log in again\n"),
                  std::string::npos)
            << *report;
    }
    ::chmod(path.c_str(), st.st_mode & 07777);
}

}  // namespace
