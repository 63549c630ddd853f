// The serial link over a pseudo-terminal: the test holds the master side and plays the board.
#include "core/link.h"
#include "core/recording_output.h"
#include "platform/without_root.h"
#include "platform/pty_pair.h"
#include "platform/serial_port.h"

#include <cerrno>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Messages = std::vector<std::string>;

// The link points at the slave side, and openChanges records each onOpenChanged call in order.
struct LinkOnPty : ::testing::Test {
    void SetUp() override {
        pty = PtyPair::open();
        ASSERT_TRUE(pty);
        link.comText = pty->slavePath();
        link.baudText = "115200";
        link.onOpenChanged = [this](bool open) { openChanges.push_back(open); };
    }
    // Builds the settings text the link prints, the slave path followed by ":<baud>,n,8,1".
    std::string settings(int baud) const { return pty->slavePath() + ":" + std::to_string(baud) + ",n,8,1"; }

    std::unique_ptr<PtyPair> pty;
    RecordingOutput out;
    Catalogue texts;
    Link link{out, texts};
    std::vector<bool> openChanges;
};

TEST_F(LinkOnPty, OpenPrintsTheSettingsAndAppliesEightNoneOneWithInputXonXoff) {
    ASSERT_EQ(portOpen(link, false), 1);
    EXPECT_EQ(out.messages(), Messages{"open " + settings(115200)});
    EXPECT_TRUE(linkIsOpen(link));
    EXPECT_TRUE(out.linkOpen());
    EXPECT_EQ(openChanges, std::vector<bool>{true});

    // The line state is read through the master, which shares the terminal settings the link
    // applied to the slave.
    SerialLineState s = readLineState(pty->masterFd());
    EXPECT_EQ(s.baud, 115200);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_FALSE(s.parity);
    EXPECT_EQ(s.stopBits, 1);
    EXPECT_TRUE(s.inputXonXoff);
    EXPECT_FALSE(s.outputXonXoff);
    EXPECT_TRUE(s.raw);

    EXPECT_EQ(portClose(link), 1);
    EXPECT_EQ(out.messages().back(), "close com");
    // A second close finds nothing open and returns 0.
    EXPECT_EQ(portClose(link), 0);
    EXPECT_FALSE(linkIsOpen(link));
    EXPECT_FALSE(out.linkOpen());
    // On a closed port portReadByte returns -2, whereas an open port with no data gives -1, as the
    // later test shows.
    EXPECT_EQ(portReadByte(link, 0), -2);
}

TEST_F(LinkOnPty, OpenFailuresNameTheSettingsAndLeaveThePortClosed) {
    struct Case {
        std::string device;
        std::string baud;
        std::string expected;
    };
    // While holder keeps the slave open, the link's open of it fails. The third case fails on a
    // rate that is no number, and the message quotes the rate as typed.
    auto holder = SerialPort::open(pty->slavePath(), nullptr);  // another program holds it
    ASSERT_TRUE(holder);
    const Case cases[] = {
        {"/nonexistent/ttyUSB7", "9600", "/nonexistent/ttyUSB7:9600,n,8,1"},
        {pty->slavePath(), "115200", settings(115200)},
        {pty->slavePath(), "fast", pty->slavePath() + ":fast,n,8,1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device + " " + c.baud);
        out.clear();
        link.comText = c.device;
        link.baudText = c.baud;
        EXPECT_EQ(portOpen(link, false), 0);
        // Each failure prints one "Error open " line with the settings text built from the device
        // and baud texts as given.
        EXPECT_EQ(out.count("Error open " + c.expected), 1);
        EXPECT_FALSE(linkIsOpen(link));
    }
    // A silent attempt (the watchdog's) prints nothing when it fails.
    out.clear();
    link.comText = "/nonexistent/ttyUSB7";
    link.baudText = "9600";
    // With the silent flag set, a failed open returns 0 and prints nothing at all.
    EXPECT_EQ(portOpen(link, true), 0);
    EXPECT_TRUE(out.messages().empty());
}

// A hint comes only for EACCES and EPERM. An empty group falls back to dialout, and other errors
// or 0 give an empty string. The language letters are 'e', 'f' and 'd'.
TEST(PortPermissionHint, NamesTheGroupOnlyWhenThePortMayNotBeOpened) {
    struct Case {
        char language;
        int error;
        std::string group;
        std::string expected;
    };
    const Case cases[] = {
        {'e', EACCES, "dialout",
         "No permission to open /dev/ttyUSB0: add the user to the group dialout (sudo usermod -aG dialout USER) and "
         "log in again"},
        {'e', EPERM, "uucp",
         "No permission to open /dev/ttyUSB0: add the user to the group uucp (sudo usermod -aG uucp USER) and log in "
         "again"},
        {'e', EACCES, "",
         "No permission to open /dev/ttyUSB0: add the user to the group dialout (sudo usermod -aG dialout USER) and "
         "log in again"},
        {'f', EACCES, "dialout",
         "Pas le droit d'ouvrir /dev/ttyUSB0: ajouter l'utilisateur au groupe dialout (sudo usermod -aG dialout USER) "
         "et se reconnecter"},
        {'d', EACCES, "dialout",
         "Keine Berechtigung, /dev/ttyUSB0 zu öffnen: den Benutzer in die Gruppe dialout aufnehmen (sudo usermod -aG "
         "dialout USER) und neu anmelden"},
        {'e', ENOENT, "dialout", ""},
        {'e', EBUSY, "dialout", ""},
        {'e', 0, "dialout", ""},
    };
    for (const Case& c : cases) {
        Catalogue texts;
        texts.language = c.language;
        EXPECT_EQ(portPermissionHint(texts, "/dev/ttyUSB0", c.error, c.group), c.expected)
            << c.language << " " << c.error;
    }
    // A device name is shown as it is, never read as a format.
    Catalogue texts;
    // Conversion signs in the device name come back literally, so the name never goes through a
    // printf format.
    EXPECT_EQ(portPermissionHint(texts, "/dev/%s%n", EACCES, "dialout").rfind("No permission to open /dev/%s%n: ", 0),
              0u);
}

// A port node the user may not open (mode 000): the message names the group owning the node. Run
// as root, the attempt is made by a child that gives up root first (root may open any node).
TEST_F(LinkOnPty, APortWithoutPermissionNamesTheGroupOwningTheNode) {
    // The hint names the group that owns the node, or its number when no group entry exists.
    const std::string path = pty->slavePath();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const struct group* g = ::getgrgid(st.st_gid);
    const std::string group = g ? std::string(g->gr_name) : std::to_string(st.st_gid);
    // Mode 0 leaves no one but root able to open the node. Restore puts the original permission
    // bits back when the test ends, even after a failed ASSERT.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    struct Restore {
        std::string path;
        mode_t mode;
        ~Restore() { ::chmod(path.c_str(), mode); }
    } restore{path, st.st_mode & 07777};

    // runWithoutRoot runs the lambda in a child without root and returns its text, or nothing when
    // it cannot give up root. The result travels as lines: first "closed" or "opened", then each
    // message.
    const std::optional<std::string> report = runWithoutRoot([this] {
        std::string text = portOpen(link, false) == 0 ? "closed\n" : "opened\n";
        for (const std::string& m : out.messages()) text += m + "\n";
        return text;
    });
    if (!report) GTEST_SKIP() << "this root cannot become another user; the hint's text is tested alone above";
    Messages messages;
    // Splits at each newline. Every line written above ends with one, so nothing is lost after the
    // last.
    for (std::size_t at = 0, end; (end = report->find('\n', at)) != std::string::npos; at = end + 1)
        messages.push_back(report->substr(at, end - at));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "closed");
    messages.erase(messages.begin());
    // The open line is printed before the attempt, then the error, then the permission hint.
    EXPECT_EQ(messages, (Messages{"open " + settings(115200), "Error open " + settings(115200),
                                  "No permission to open " + path + ": add the user to the group " + group +
                                      " (sudo usermod -aG " + group + " USER) and log in again"}));
}

TEST_F(LinkOnPty, SetBaudChangesTheRateWithoutFlowControlAndReturnsThePrevious) {
    // Before any open there is no port, and portSetBaud returns -1.
    EXPECT_EQ(portSetBaud(link, 9600, false), -1);  // closed
    ASSERT_EQ(portOpen(link, false), 1);
    std::vector<int> told;
    link.onBaudChanged = [&](int b) { told.push_back(b); };
    out.clear();
    // Asking for the rate already in use returns it and prints nothing.
    EXPECT_EQ(portSetBaud(link, 115200, true), 115200);  // unchanged: nothing happens
    EXPECT_TRUE(out.messages().empty());
    for (int baud : {14400, 28800, 300, 57600}) {
        SCOPED_TRACE(baud);
        // Each change returns the rate before it, and unlike an open it leaves input XON/XOFF off.
        int previous = link.currentBaud;
        EXPECT_EQ(portSetBaud(link, baud, true), previous);
        SerialLineState s = readLineState(pty->masterFd());
        EXPECT_EQ(s.baud, baud);
        EXPECT_FALSE(s.inputXonXoff);
        EXPECT_EQ(out.messages().back(), "open " + settings(baud));
    }
    EXPECT_EQ(told, (std::vector<int>{14400, 28800, 300, 57600}));
    // With verbose off the rate still changes and 57600 comes back, but no open line is printed.
    EXPECT_EQ(portSetBaud(link, 9600, false), 57600);
    EXPECT_EQ(out.messages().back(), "open " + settings(57600));  // not verbose: no new line
}

TEST_F(LinkOnPty, FailedBaudChangeNamesTheRateAskedForAndClosesThePort) {
    ASSERT_EQ(portOpen(link, false), 1);
    out.clear();
    // Rate 0 cannot be set. The call returns -1, prints the error with the rate asked for, then
    // closes the port.
    EXPECT_EQ(portSetBaud(link, 0, true), -1);
    EXPECT_EQ(out.messages(), (Messages{"Error open " + settings(0), "close com"}));
    EXPECT_FALSE(linkIsOpen(link));
}

TEST_F(LinkOnPty, WriteWithNothingOpenReportsAndReturnsZero) {
    // With nothing open each write prints the error and returns 0. linkReadByte gives -1 here, not
    // the -2 of portReadByte.
    EXPECT_EQ(linkWriteText(link, "conf\n"), 0);
    EXPECT_EQ(linkPutChar(link, 'x'), 0);
    EXPECT_EQ(out.messages(), (Messages{"Error Port is not open", "Error Port is not open"}));
    EXPECT_EQ(linkReadByte(link, 0), -1);
}

TEST_F(LinkOnPty, TextsAreLoggedCountedWritesAreNotAndBytesPassUnchanged) {
    ASSERT_EQ(portOpen(link, false), 1);
    EXPECT_EQ(linkWriteText(link, "conf\n"), 1);
    // The raw bytes include 0 and 0x12 and must arrive unchanged. out.log keeps only the text
    // write and the put character, each marked with '>'; linkWrite adds nothing to it.
    const char raw[] = {':', 0, 0x12, '\r'};
    EXPECT_EQ(linkWrite(link, raw, sizeof raw), 1);
    EXPECT_EQ(linkPutChar(link, 'k'), 1);
    EXPECT_EQ(pty->readUntil("k", 2000), std::string("conf\n") + std::string(raw, sizeof raw) + "k");
    EXPECT_EQ(out.log(), (Messages{">conf\n", ">k"}));

    EXPECT_EQ(portReadByte(link, 0), -1);
    // The bytes 0 and 0xff must come back as 0 and 255, not as an end of data or a negative value.
    ASSERT_EQ(pty->write(std::string("\r\0\xff", 3)), 1);
    EXPECT_EQ(linkReadByte(link, 2000), '\r');
    EXPECT_EQ(linkReadByte(link, 2000), 0);
    EXPECT_EQ(linkReadByte(link, 2000), 255);
}

TEST_F(LinkOnPty, APushedBackByteComesFirstEvenAZero) {
    ASSERT_EQ(portOpen(link, false), 1);
    ASSERT_EQ(pty->write("A"), 1);
    // A pushed-back byte, even 0, is served before the pending 'A', and linkWaitReadable reports 1
    // while one waits.
    for (int pushed : {0, 0x3a, 255}) {
        SCOPED_TRACE(pushed);
        portPushBack(link, static_cast<unsigned char>(pushed));
        EXPECT_EQ(linkWaitReadable(link, 0), 1);
        EXPECT_EQ(portReadByte(link, 0), pushed);
    }
    EXPECT_EQ(portReadByte(link, 2000), 'A');
    // Once the 'A' is read nothing is left, and the zero-time read gives -1.
    EXPECT_EQ(portReadByte(link, 0), -1);
}

// "tcp/ip" names no device. portOpen calls requestConnect once and returns 1, while the link
// itself stays closed.
TEST_F(LinkOnPty, OpeningTcpIpAsksForAConnection) {
    int asked = 0;
    link.comText = "tcp/ip";
    link.requestConnect = [&] { ++asked; };
    EXPECT_EQ(portOpen(link, false), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(linkIsOpen(link));
}

// The watchdog, on a device reached through a fixed name (a symbolic link) that vanishes.
struct Watchdog : LinkOnPty {
    void SetUp() override {
        LinkOnPty::SetUp();
        // The name carries the process number, so runs side by side do not share it. Any leftover
        // link is removed before it is created.
        name = std::filesystem::temp_directory_path() / ("vorn_wd_" + std::to_string(::getpid()));
        std::filesystem::remove(name);
        std::filesystem::create_symlink(pty->slavePath(), name);
        link.comText = name.string();
        ASSERT_EQ(portOpen(link, false), 1);
        out.clear();
    }
    void TearDown() override { std::filesystem::remove(name); }
    std::filesystem::path name;
};

TEST_F(Watchdog, HangUpIsReportedOnceAndTheDeviceReopensWhenBack) {
    // While the device is healthy the watchdog prints nothing.
    for (int i = 0; i < 3; ++i) portWatchdog(link);
    EXPECT_TRUE(out.messages().empty());

    // Closing the master hangs up the slave, and removing the name keeps the watchdog from
    // reopening it at once.
    pty->closeMaster();
    std::filesystem::remove(name);
    for (int i = 0; i < 5; ++i) portWatchdog(link);
    // Five ticks give one error line, with errno and its system text, and one close line: the loss
    // is reported once.
    EXPECT_EQ(out.messages(), (Messages{"COM error 5 Input/output error", "close com"}));
    EXPECT_TRUE(link.lost);
    EXPECT_FALSE(linkIsOpen(link));

    auto back = PtyPair::open();
    ASSERT_TRUE(back);
    // A new pseudo-terminal behind the same name is reopened on the next tick, lost is cleared,
    // and writes reach the new master.
    std::filesystem::create_symlink(back->slavePath(), name);
    portWatchdog(link);
    EXPECT_TRUE(linkIsOpen(link));
    EXPECT_FALSE(link.lost);
    EXPECT_EQ(out.messages(),
              (Messages{"COM error 5 Input/output error", "close com", "open " + name.string() + ":115200,n,8,1"}));
    EXPECT_EQ(linkWriteText(link, "x\n"), 1);
    EXPECT_EQ(back->readUntil("\n", 2000), "x\n");
}

TEST_F(Watchdog, AVanishedNodeIsReportedWithTheSystemText) {
    // Removing the name alone, with the device still up, is reported as error 2 with its system
    // text.
    std::filesystem::remove(name);
    portWatchdog(link);
    portWatchdog(link);
    EXPECT_EQ(out.messages(), (Messages{"COM error 2 No such file or directory", "close com"}));
}

// The list ends with "tcp/ip". An existing chosen device comes just before it and is selected,
// "tcp/ip" selects the last entry, and a missing device is not added and leaves index 0.
TEST(PortList, EndsWithTcpIpAndListsTheChosenDeviceWhenItExists) {
    auto pty = PtyPair::open();
    ASSERT_TRUE(pty);
    PortList list = portListFill(pty->slavePath());
    ASSERT_GE(list.names.size(), 2u);
    EXPECT_EQ(list.names.back(), "tcp/ip");
    EXPECT_EQ(list.names[list.names.size() - 2], pty->slavePath());
    EXPECT_EQ(list.selectedIndex, static_cast<int>(list.names.size()) - 2);

    list = portListFill("tcp/ip");
    EXPECT_EQ(list.selectedIndex, static_cast<int>(list.names.size()) - 1);
    list = portListFill("/nonexistent/ttyUSB3");
    EXPECT_EQ(std::count(list.names.begin(), list.names.end(), "/nonexistent/ttyUSB3"), 0);
    EXPECT_EQ(list.selectedIndex, 0);
}

}  // namespace
