// The input type the channel page shows is the one the configuration holds, the same the grid shows,
// on each board model: the stored type's option, else the option matching the value on that model,
// else the stored type and the definition with the note "no matching wiring option" (a thermocouple
// definition on model E). Looking at a
// channel and pressing Apply without a change sends nothing to the board (the simulator's trace).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "config/config_sim_support.h"
#include "inputs/inputs_page_fixture.h"

namespace {

namespace fs = std::filesystem;

WiringOptions shippedOptions() {
    return loadWiringOptions(std::string(VORN_SOURCE_DIR_DEFAULT) + "/terminal/inputs/ainputs.txt", 'e');
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the board received since `from`, the payloads of the trace's "rx: " lines joined ("\n"
// stays escaped as the trace writes it).
std::string receivedSince(const std::string& trace, std::size_t from) {
    std::string bytes;
    std::istringstream in(trace.substr(std::min(from, trace.size())));
    for (std::string line; std::getline(in, line);)
        if (const auto at = line.find(" rx: "); at != std::string::npos) bytes += line.substr(at + 5);
    return bytes;
}

struct ChannelCase {
    int channel;
    const char* value;  // sent to the board before the listing; empty: the board's own
    const char* shown;  // the option shown; empty: none (the stored type or the note instead)
    const char* type;   // the type the grid shows
};

struct ModelCase {
    const char* model;
    std::vector<ChannelCase> channels;
};

TEST(ChannelOption, PageAndGridShowTheHeldTypeAndApplyWithoutChangeSendsNothing) {
    if (vornsimPath().empty()) GTEST_SKIP() << "vornsim is not built";
    const ModelCase models[] = {
        {"E",
         {{0, "", "Voltage 0 to 10 V", "Voltage 0 to 10 V"},  // the board's own type
          {4, "a*10-115,3", "Voltage 0 to 2.5 V", "Voltage 0 to 2.5 V"},
          {5, "a1*4+0,1", "Voltage 0 to 10 V", "Voltage 0 to 10 V"},
          {6, "c*2+0,1", "Current 4 to 20 mA", "Current 4 to 20 mA"},
          {7, "k*4+0,1", "", ""}}},  // no thermocouple on model E
        {"F",
         {{0, "", "Voltage 0 to 10 V", "Voltage 0 to 10 V"},
          {4, "a*3.81468500+0,2", "Voltage 0 to 2.5 V", "Voltage 0 to 2.5 V"},
          {5, "a1*0.15258789+0,2", "Voltage 0 to 10 V", "Voltage 0 to 10 V"},
          {6, "c*0.03814697+0,2", "Current 4 to 20 mA", "Current 4 to 20 mA"},
          {7, "p*0.10000000+0,1", "Resistance thermometer Pt1000 (F)", "Resistance thermometer Pt1000 (F)"}}},
        {"S",
         {{0, "", "Voltage 0 to 10 V", "Voltage 0 to 10 V"},
          {2, "", "Thermocouple type K", "Thermocouple type K"},
          {4, "a*3.8146851,2,l=1", "Voltage +-1.2 V", "Voltage +-1.2 V"},
          {5, "a1*0.0012715657,3,l=0", "Voltage 0 to 10 V", "Voltage 0 to 10 V"},
          {6, "k*0.01,1,l=0", "Thermocouple type K", "Thermocouple type K"},
          {7, "k1*0.01,1,l=0", "Thermocouple type J", "Thermocouple type J"},
          {8, "c*2,1,l=0", "Current 4 to 20 mA", "Current 4 to 20 mA"},
          {9, "p*1,1,l=0", "Resistance thermometer Pt100", "Resistance thermometer Pt100"}}},
    };
    const fs::path dir = fs::temp_directory_path() / ("vorn_channel_option_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const ModelCase& m : models) {
        SCOPED_TRACE(std::string("model ") + m.model);
        testApplication();
        const std::string tracePath = (dir / (std::string(m.model) + ".trace")).string();
        InputsPageFixture f;
        SimulatedBoard board(f.out, f.texts, {"--model", m.model, "--trace-file", tracePath});
        ASSERT_TRUE(board.started());
        f.build(&board.session, shippedOptions());
        board.startReceiver();
        for (const ChannelCase& c : m.channels)
            if (*c.value)
                ASSERT_EQ(configSendLine(f.config->session, "a" + std::to_string(c.channel) + "=" + c.value), 1);
        const auto before = identityGenerationOf(f.table());
        f.host.commands.at(860)("");
        ASSERT_TRUE(waitForListing(f.table(), before));
        QCoreApplication::processEvents();
        f.commands.runAll(f.host);
        f.page->rebuildChannelTabs(true);
        const auto listed = channelValues(f.table());
        const std::size_t traceBefore = readFile(tracePath).size();

        auto* list = static_cast<QComboBox*>(f.page->control(710));
        auto* description = static_cast<QTextEdit*>(f.page->control(711));
        for (const ChannelCase& c : m.channels) {
            const std::string id = "a" + std::to_string(c.channel);
            SCOPED_TRACE(id);
            f.page->selectPage(c.channel);
            f.tick(3);
            const ParameterRecord record = recordOf(tableSnapshot(f.table()), id);
            if (*c.value) EXPECT_EQ(record.value, c.value);
            EXPECT_EQ(record.type, c.type);  // the grid's type column
            if (*c.shown) {
                EXPECT_EQ(list->currentText().toStdString(), c.shown);
            } else {
                EXPECT_EQ(list->currentIndex(), -1);
                EXPECT_EQ(list->placeholderText().toStdString(), *c.type ? c.type : "no matching wiring option");
                const std::string text = description->toPlainText().toStdString();
                EXPECT_NE(text.find("no matching wiring option"), std::string::npos) << text;
                EXPECT_NE(text.find(id + "=" + record.value), std::string::npos) << text;
            }
            QTest::mouseClick(static_cast<QPushButton*>(f.page->control(720)), Qt::LeftButton);
            EXPECT_TRUE(f.out.contains("Apply: " + id + " is unchanged; nothing was sent"));
        }
        QTest::qWait(300);
        EXPECT_EQ(receivedSince(readFile(tracePath), traceBefore), "");
        EXPECT_EQ(channelValues(f.table()), listed);

        // A change the user makes (one decimal more) is what Apply sends, once.
        const ChannelCase& last = m.channels.back();
        const std::string id = "a" + std::to_string(last.channel);
        f.page->selectPage(last.channel);
        f.tick();
        QTest::mouseClick(static_cast<QPushButton*>(f.page->control(753)), Qt::LeftButton);
        f.tick(2);
        const std::string changed = *parameterValue(f.table(), id);
        EXPECT_NE(changed, last.value);
        QTest::mouseClick(static_cast<QPushButton*>(f.page->control(720)), Qt::LeftButton);
        const std::string line = id + "=" + changed + "\\n";
        ASSERT_TRUE(f.waitFor(
            [&] { return receivedSince(readFile(tracePath), traceBefore).find(line) != std::string::npos; }, 5000));
        QTest::mouseClick(static_cast<QPushButton*>(f.page->control(720)), Qt::LeftButton);
        QTest::qWait(300);
        EXPECT_EQ(receivedSince(readFile(tracePath), traceBefore), line);
    }
    fs::remove_all(dir);
}

}  // namespace
