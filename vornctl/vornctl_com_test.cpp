// vornctl end to end over a serial port that a board simulator already answers on: VORN_TEST_COM
// names the port (scripts/windows.sh --test maps a wine COM port to vornsim's pseudo-terminal),
// VORN_TEST_CARD the folder vornsim was given as its memory card. Without them the tests skip.
// The program runs as a child, the way a user starts it: info, ports, config get and upload.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "config/config_file.h"
#include "config/parameter_table.h"
#include "core/recording_output.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// vornctl with --port and the port under test before args, run to its end (at most two minutes).
ProgramRun vornctlOnPort(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {VORNCTL_PATH, "--port", std::getenv("VORN_TEST_COM")};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv);
}

class VornctlOverCom : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("VORN_TEST_COM"))
            GTEST_SKIP() << "VORN_TEST_COM is not set (scripts/windows.sh --test sets it)";
        std::random_device random;
        dir = fs::temp_directory_path() / ("vornctl_com_" + std::to_string(random()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(VornctlOverCom, InfoNamesTheBoardFromItsListing) {
    const ProgramRun run = vornctlOnPort({"info"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "model: S\nfirmware: 1404\ntarget: VornLog S v1404\n");
}

TEST_F(VornctlOverCom, PortsListsThePortAsTheSystemNamesIt) {
    const ProgramRun run = vornctlOnPort({"ports"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(("\n" + run.out).find("\n" + std::string(std::getenv("VORN_TEST_COM")) + "\n"), std::string::npos)
        << run.out;
}

TEST_F(VornctlOverCom, ConfigGetWritesAFileVornTermLoadsBack) {
    const std::string file = (dir / "board.txt").string();
    const ProgramRun get = vornctlOnPort({"config", "get", "-o", file});
    ASSERT_EQ(get.status, 0) << get.err;
    const std::string text = readAll(file);
    EXPECT_EQ(text.rfind("# Configuration VornLog S v1404 ", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("\nad="), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);  // the same bytes as on Linux: LF line ends

    RecordingOutput out;
    Catalogue texts;
    auto table = std::make_unique<ParameterTable>();
    resetParametersFromTemplate(*table);
    ASSERT_TRUE(applyBoardIdentity(*table, "VornLog S v1404"));
    EXPECT_EQ(loadConfigurationFile(*table, file, out, texts), 1);
    std::tm anyTime{};
    const std::string again = configFileText(tableSnapshot(*table), 'e', anyTime);
    EXPECT_EQ(again.substr(again.find('\n')), text.substr(text.find('\n')));
}

TEST_F(VornctlOverCom, UploadCopiesTheCardFileAndAMissingOneWritesNothing) {
    const char* card = std::getenv("VORN_TEST_CARD");
    if (!card) GTEST_SKIP() << "VORN_TEST_CARD is not set";
    std::string content;
    for (int i = 0; i < 200; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "2024:03:01 10:%02d:%02d\t%d.5\t%d\n", i / 60, i % 60, i, 2 * i);
        content += line;
    }
    const fs::path onCard = fs::path(card) / "com_test.adc";
    std::ofstream(onCard, std::ios::binary) << content;

    const fs::path host = dir / "host.adc";
    const ProgramRun whole = vornctlOnPort({"upload", "com_test.adc", "-o", host.string()});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(readAll(host), content);

    const fs::path none = dir / "none.adc";
    const ProgramRun missing = vornctlOnPort({"upload", "no_such.adc", "-o", none.string()});
    EXPECT_EQ(missing.status, 1) << missing.err;
    EXPECT_FALSE(missing.err.empty());
    EXPECT_FALSE(fs::exists(none));
    fs::remove(onCard);

    EXPECT_EQ(vornctlOnPort({"info"}).status, 0) << "the board and the port speak at one speed again";
}

}  // namespace
