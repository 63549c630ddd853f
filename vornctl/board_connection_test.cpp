// Opening the board's port: a port the user may not open names the group that grants it. Naming
// the board: its listing's identity line, found at whichever default speed the board runs at.
#include <gtest/gtest.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/without_root.h"
#include "platform/pty_pair.h"
#include "platform/serial_port.h"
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

// A board on the master side of a pseudo-terminal that hears only at its own speed. Both sides of
// a pseudo-terminal share one set of terminal settings, so the board reads the speed the program
// set. Bytes sent at another speed reach it as one garbled character in its command line; a line
// it cannot run is answered "?", and "conf" with its identity line and a listing.
class SpeedBoard {
public:
    SpeedBoard(PtyPair& pty, int baud) : pty_(pty), baud_(baud), thread_([this] { run(); }) {}
    ~SpeedBoard() {
        stop_ = true;
        thread_.join();
    }
    // The lines the board took in, each as it heard it.
    std::vector<std::string> heard() {
        std::lock_guard lock(mutex_);
        return heard_;
    }

private:
    void run() {
        std::string line;
        while (!stop_) {
            pollfd p{pty_.masterFd(), POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buffer[256];
            const ssize_t n = ::read(pty_.masterFd(), buffer, sizeof buffer);
            if (n <= 0) continue;
            if (serialGetBaud(pty_.masterFd()) != baud_) {
                if (line.empty() || line.back() != '~') line += '~';
                continue;
            }
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] != '\n') {
                    line += buffer[i];
                    continue;
                }
                {
                    std::lock_guard lock(mutex_);
                    heard_.push_back(line);
                }
                pty_.write(line == "conf" ? "VornLog E v1404\r\nad=10s as=1\r\nuc=3\r\n" : "?\r\n");
                line.clear();
            }
        }
    }

    PtyPair& pty_;
    int baud_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> heard_;
    std::thread thread_;
};

TEST(VornctlIdentity, TheBoardIsFoundAtItsDefaultSpeedOrNamedByTheCommandLine) {
    const struct {
        const char* name;
        int boardBaud;
        int baud;    // --baud (0: none)
        char model;  // --model (0: none)
        bool found;
        int portBaud;  // the port's speed afterwards
        std::vector<std::string> heard;
    } cases[] = {
        {"board at 115200", 115200, 0, 0, true, 115200, {"conf"}},
        {"board at 9600: second try after a line end", 9600, 0, 0, true, 9600, {"~", "conf"}},
        {"board at 9600, --baud 9600", 9600, 9600, 0, true, 9600, {"conf"}},
        {"board at 9600, --baud 115200", 9600, 115200, 0, false, 115200, {}},
        {"board at 4800: no default speed", 4800, 0, 0, false, 9600, {}},
        {"--model names the board; nothing is sent", 9600, 0, 'E', true, 9600, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pty = PtyPair::open();
        ASSERT_TRUE(pty);
        GlobalOptions options;
        options.port = pty->slavePath();
        options.baud = c.baud;
        options.baudGiven = c.baud != 0;
        options.model = c.model;
        ConsoleOutput console(true);
        std::vector<std::string> heard;
        std::optional<BoardIdentity> identity;
        int portBaud = 0;
        {
            SpeedBoard board(*pty, c.boardBaud);
            BoardConnection connection(options, console);
            connection.identityWaitMs = 1500;
            ASSERT_TRUE(connection.open());
            connection.startReceiving();
            identity = connection.identify();
            portBaud = connection.link.currentBaud.load();
            heard = board.heard();
        }
        EXPECT_EQ(identity.has_value(), c.found);
        if (identity) {
            EXPECT_EQ(identity->modelLetter, 'E');
            EXPECT_EQ(identity->targetText, "VornLog E v1404");
        } else {
            std::string all;
            for (const auto& m : console.messages()) all += m + "\n";
            EXPECT_NE(all.find("no identity line"), std::string::npos) << all;
        }
        EXPECT_EQ(portBaud, c.portBaud);
        if (c.found) {
            EXPECT_EQ(heard, c.heard);
        }
    }
}

}  // namespace
