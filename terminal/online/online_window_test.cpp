// The Online button in VornTerm's main window against vornsim --tcp: the click never waits for
// the connect, the button passes through its three states, and the board's configuration listing
// fills the parameter table over the socket.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "core/gui_test_app.h"
#include "core/main_window.h"
#include "core/sim_child.h"
#include "app/vornterm_app.h"

#include "config/config_feature.h"

namespace fs = std::filesystem;

namespace {

// The Qt event loop runs in 20 ms slices with 10 ms waits, so queued signals and timers are
// handled between checks. Returns false once timeoutMs has passed.
template <class F> bool waitFor(F done, int timeoutMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

// Widgets are found by object names built from their command ids: 800 is the port box, 711 the
// phone field and 712 the Online button.
TEST(OnlineWindow, TcpGatewayConnectsFillsTheTableAndDisconnects) {
    if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
    guiTestApp();
    const fs::path dir = fs::temp_directory_path() / ("online_window_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    SimChild sim;
    ASSERT_TRUE(sim.start({"--tcp", "0", "--model", "S"}));
    {
        VornTermOptions options;
        options.workDir = dir.string();
        VornTermApp app(options);
        MainWindow& w = app.window();
        w.show();
        auto* portBox = w.findChild<QComboBox*>(QStringLiteral("id800"));
        auto* phoneBox = w.findChild<QComboBox*>(QStringLiteral("id711"));
        auto* online = w.findChild<QCheckBox*>(QStringLiteral("id712"));
        ASSERT_TRUE(portBox && phoneBox && online);
        portBox->setEditText(QStringLiteral("tcp/ip"));
        // Editing the port box reaches link.comText at once, with no event processing.
        ASSERT_EQ(app.link.comText, "tcp/ip");
        phoneBox->setEditText(QString::fromStdString(sim.device() + " gateway"));
        EXPECT_TRUE(phoneBox->isEnabled());
        EXPECT_TRUE(online->isEnabled());

        online->click();
        EXPECT_NE(online->checkState(), Qt::Checked);  // the click returns before the connect
        ASSERT_TRUE(waitFor([&] { return online->checkState() == Qt::Checked; }));
        EXPECT_TRUE(linkIsOpen(app.link));

        // identityGeneration is read under the table's mutex. A change after the command means a
        // new listing was parsed.
        ParameterTable& table = app.feature<ConfigFeature>()->session.table;
        std::uint64_t before;
        {
            std::lock_guard lock(table.mutex);
            before = table.identityGeneration;
        }
        app.host.commands.at(860)("");  // Load from board: "conf"
        ASSERT_TRUE(waitFor([&] {
            std::lock_guard lock(table.mutex);
            if (table.identityGeneration == before) return false;
            // The first "uc" record decides: it must be marked present, which shows the listing
            // arrived over the socket.
            for (const auto& r : table.records)
                if (r.id == "uc") return r.present != 0;
            return false;
        }));

        online->click();
        // The link closes during the click, and the check box reaches Unchecked later, through
        // events.
        EXPECT_FALSE(linkIsOpen(app.link));
        ASSERT_TRUE(waitFor([&] { return online->checkState() == Qt::Unchecked; }));
        app.shutdown();
    }
    fs::remove_all(dir);
}

// Each phone gets a fresh app: the simulator's gateway, which connects, and a full-backlog
// listener, where the connect hangs. Closing the window must close the link in both cases.
TEST(OnlineWindow, ClosingTheWindowClosesTheSocketAndCancelsAConnect) {
    if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
    guiTestApp();
    const fs::path dir = fs::temp_directory_path() / ("online_window_close_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    SimChild sim;
    ASSERT_TRUE(sim.start({"--tcp", "0"}));
    // A listener whose backlog is full: a connect to it hangs.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(s);
    }
    for (const std::string& phone : {sim.device(), "127.0.0.1 " + std::to_string(ntohs(a.sin_port))}) {
        SCOPED_TRACE(phone);
        VornTermOptions options;
        options.workDir = dir.string();
        VornTermApp app(options);
        MainWindow& w = app.window();
        w.show();
        w.findChild<QComboBox*>(QStringLiteral("id800"))->setEditText(QStringLiteral("tcp/ip"));
        w.findChild<QComboBox*>(QStringLiteral("id711"))->setEditText(QString::fromStdString(phone));
        auto* online = w.findChild<QCheckBox*>(QStringLiteral("id712"));
        online->click();
        // The first phone waits for an open link, the second for a connect in progress.
        if (phone == sim.device()) ASSERT_TRUE(waitFor([&] { return linkIsOpen(app.link); }));
        else
            ASSERT_TRUE(waitFor([&] { return app.link.netConnecting.load(); }));
        QElapsedTimer t;
        t.start();
        w.close();
        EXPECT_FALSE(linkIsOpen(app.link));
        app.shutdown();  // joins the receive thread: it must not sit in the connect
        // Close and shutdown must finish well inside the 10 s connect bound.
        EXPECT_LT(t.elapsed(), 8000);
    }
    for (int s : fillers) ::close(s);
    ::close(listener);
    fs::remove_all(dir);
}

}  // namespace
