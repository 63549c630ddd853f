// vornctl end to end: the program run as a child process against the board simulator vornsim
// (skipped when the build has no vornsim). One table of cases per command family.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "check_values.h"
#include "config/clock_setting.h"
#include "config/config_file.h"
#include "config/parameter_table.h"
#include "core/recording_output.h"
#include "core/sim_child.h"
#include "platform/child_process.h"
#include "program_run.h"
#include "transfer/firmware_image.h"
#include "transfer/test_images.h"

namespace {

namespace fs = std::filesystem;
using namespace vorn::check;

// The binary under VORN_BUILD_DIR, or under the working directory when that is unset. The fixture
// asserts it is executable, and the command-line test skips when it is not.
std::string vornctlPath() {
    const char* dir = std::getenv("VORN_BUILD_DIR");
    return std::string(dir ? dir : ".") + "/bin/vornctl";
}

// Runs vornctl with no port added; board tests go through onBoard, which prepends --port.
ProgramRun vornctl(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {vornctlPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv);
}

// A field of a JSON object read by Python's json module ("" when the text does not parse).
std::string jsonField(const std::string& text, const std::string& expression) {
    // The expression becomes print's arguments, so a tuple of fields prints space-separated, with
    // Python's True and False, e.g. "False 1 1 True". Any nonzero exit, such as text that is not
    // JSON, gives "". Trailing newlines are stripped.
    const ProgramRun run =
        runProgram({"python3", "-c", "import json,sys; d=json.load(sys.stdin); print(" + expression + ")"}, text, true);
    if (run.status != 0) return "";
    std::string value = run.out;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

// Drops the header line so that two configuration texts compare by their settings only.
// configFileText forms the header from a time it is given, so a file written by vornctl and text
// formed here differ there. Text without a newline gives "".
std::string afterFirstLine(const std::string& text) {
    const auto at = text.find('\n');
    return at == std::string::npos ? std::string() : text.substr(at + 1);
}

// Each test gets a folder named by process id and test name, emptied first, with a card subfolder
// for simulators started with --card. A build without vornsim skips every test.
class VornctlOnSimulator : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SimChild::available()) GTEST_SKIP() << "vornsim is not built";
        // Once vornsim exists, a missing vornctl fails the test instead of skipping it.
        ASSERT_EQ(::access(vornctlPath().c_str(), X_OK), 0) << vornctlPath();
        dir = fs::temp_directory_path() / ("vornctl_sim_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "card");
    }
    void TearDown() override {
        // The simulator is stopped before its folder is removed, since its trace and any flash
        // output are written there.
        sim.stop();
        if (!dir.empty()) fs::remove_all(dir);
    }
    void startBoard(std::vector<std::string> args) {
        // Every start writes a trace into the test's folder, and received and receivedBytes read
        // from it what the board got.
        args.insert(args.end(), {"--trace-file", (dir / "trace.txt").string()});
        ASSERT_TRUE(sim.start(args)) << SimChild::programPath();
    }
    ProgramRun onBoard(std::vector<std::string> args) {
        // --port goes first, where vornctl's global options stand before the command.
        args.insert(args.begin(), {"--port", sim.device()});
        return vornctl(args);
    }
    // What the board received so far (the simulator's trace).
    std::string received() {
        // Gives one line per trace line that holds " rx: ", taking what follows the five-character
        // marker, still escaped as the trace writes it.
        std::string text;
        std::istringstream in(readAll(dir / "trace.txt"));
        for (std::string line; std::getline(in, line);)
            if (line.find(" rx: ") != std::string::npos) text += line.substr(line.find(" rx: ") + 5) + "\n";
        return text;
    }

    // The bytes the board received so far, unescaped from the trace.
    std::string receivedBytes() {
        // Chunks are joined without separators, so a line the board got in several reads comes out
        // whole.
        std::string chunks;
        std::istringstream in(readAll(dir / "trace.txt"));
        for (std::string line; std::getline(in, line);)
            if (line.find(" rx: ") != std::string::npos) chunks += line.substr(line.find(" rx: ") + 5);
        std::string bytes;
        // Undoes the trace's escapes. \n and \r become LF and CR, and \x with two hex digits
        // becomes one byte (\x0d is 13). Any other escaped character stands for itself, and a
        // backslash at the very end is kept.
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            if (chunks[i] != '\\' || i + 1 >= chunks.size()) {
                bytes += chunks[i];
                continue;
            }
            const char e = chunks[++i];
            if (e == 'n') bytes += '\n';
            else if (e == 'r')
                bytes += '\r';
            else if (e == 'x' && i + 2 < chunks.size()) {
                bytes += static_cast<char>(std::stoi(chunks.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else
                bytes += e;
        }
        return bytes;
    }

    fs::path dir;
    SimChild sim;
};

// For each model, the plain text form and the --json form must name the same model and target.
TEST_F(VornctlOnSimulator, InfoNamesEachModelInTextAndJson) {
    const struct {
        const char* model;
        const char* identity;
    } cases[] = {{"E", "VornLog E v1404"}, {"F", "VornLog F v1404"}, {"S", "VornLog S v1404"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // Stopping first gives each model a fresh simulator started with that model.
        sim.stop();
        startBoard({"--model", c.model});
        const ProgramRun text = onBoard({"info"});
        EXPECT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(text.out, std::string("model: ") + c.model + "\nfirmware: 1404\ntarget: " + c.identity + "\n");
        const ProgramRun json = onBoard({"--json", "info"});
        EXPECT_EQ(json.status, 0) << json.err;
        EXPECT_EQ(jsonField(json.out, "d['model'], d['firmware'], d['target']"),
                  std::string(c.model) + " 1404 " + c.identity);
        EXPECT_EQ(receivedBytes(), "conf\nconf\n");  // the listing names the board; nothing else asked
    }
}

TEST_F(VornctlOnSimulator, InfoAndSendThroughATcpGateway) {
    ASSERT_TRUE(sim.start({"--model", "F", "--tcp", "0", "--answer-ver"}));  // "ver" is sent below
    // In TCP mode the simulator's device is HOST and PORT separated by a space, and vornctl wants
    // HOST:PORT.
    const std::string hostPort =
        sim.device().substr(0, sim.device().find(' ')) + ":" + sim.device().substr(sim.device().find(' ') + 1);
    // --tcp HOST:PORT takes the place of --port.
    const ProgramRun info = vornctl({"--tcp", hostPort, "info"});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("model: F"), std::string::npos) << info.out;
    const ProgramRun send = vornctl({"--tcp", hostPort, "send", "ver", "ec hello"});
    EXPECT_EQ(send.status, 0) << send.err;
    // send prints the answer lines: the board's identity for ver, and hello echoed by ec.
    EXPECT_EQ(send.out, "VornLog F v1404\nhello\n");
}

// For each model, get writes a file, the host loader reads it back and re-forms the same settings,
// and then diff, set and put are checked in order against the board's live state.
TEST_F(VornctlOnSimulator, ConfigurationRoundTripsThroughFilesAndTheBoard) {
    for (const char* model : {"S", "E"}) {
        SCOPED_TRACE(model);
        sim.stop();
        startBoard({"--model", model});
        const std::string file = (dir / (std::string("board_") + model + ".txt")).string();

        // get: a file that VornTerm's loader reads back to the same configuration.
        ProgramRun get = onBoard({"config", "get", "-o", file});
        ASSERT_EQ(get.status, 0) << get.err;
        RecordingOutput out;
        Catalogue texts;
        auto table = std::make_unique<ParameterTable>();
        resetParametersFromTemplate(*table);
        ASSERT_TRUE(
            applyBoardIdentity(*table, std::string("VornLog ") + model + " v1404"));  // as "Load from board" left it
        // The loader must return 1 for this file. The text re-formed from the loaded table must
        // then match the board's file below its header.
        ASSERT_EQ(loadConfigurationFile(*table, file, out, texts), 1);
        std::tm anyTime{};
        EXPECT_EQ(afterFirstLine(configFileText(tableSnapshot(*table), 'e', anyTime)), afterFirstLine(readAll(file)));
        // Without -o the same text goes to standard output.
        const ProgramRun toStdout = onBoard({"config", "get"});
        EXPECT_EQ(afterFirstLine(toStdout.out), afterFirstLine(readAll(file)));

        struct Step {
            std::vector<std::string> args;
            int status;
            std::string out;  // a text the standard output holds ("" for none)
        };
        // The steps run in order, and each depends on the board state the previous ones left. set
        // changes ad from the file's 10s to 250ms. The dry run only prints the line it would send.
        // put restores the file's value, so the last diff is equal.
        const Step steps[] = {
            {{"config", "diff", file}, 0, ""},         {{"config", "set", "ad=250ms"}, 0, ""},
            {{"config", "diff", file}, 1, "ad=250ms"}, {{"config", "put", "--dry-run", file}, 0, "ad=10s"},
            {{"config", "diff", file}, 1, "ad=250ms"},  // the dry run sent nothing
            {{"config", "put", file}, 0, ""},          {{"config", "diff", file}, 0, ""},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.args[1] + " " + step.args.back());
            const ProgramRun run = onBoard(step.args);
            EXPECT_EQ(run.status, step.status) << run.err;
            if (!step.out.empty()) {
                EXPECT_NE(run.out.find(step.out), std::string::npos) << run.out;
            }
            // A diff that finds no difference prints nothing at all.
            if (step.status == 0 && step.args[1] == "diff") {
                EXPECT_EQ(run.out, "");
            }
        }
        // One difference line per difference; --json gives one object.
        ASSERT_EQ(onBoard({"config", "set", "ad=250ms"}).status, 0);
        const ProgramRun diff = onBoard({"config", "diff", file});
        EXPECT_EQ(diff.status, 1);
        // Exactly one line for the one differing setting, since put restored everything else.
        EXPECT_EQ(std::count(diff.out.begin(), diff.out.end(), '\n'), 1) << diff.out;
        const ProgramRun json = onBoard({"--json", "config", "diff", file});
        EXPECT_EQ(json.status, 1);
        // Python prints the four fields space-separated: not equal, a count of one, one list
        // entry, and that entry names ad=250ms.
        EXPECT_EQ(
            jsonField(json.out, "d['equal'], d['count'], len(d['differences']), 'ad=250ms' in d['differences'][0]"),
            "False 1 1 True")
            << json.out;
    }
}

// The lines a put sends are first worked out with --model and no port. The real put must then send
// exactly the listing request followed by those lines.
TEST_F(VornctlOnSimulator, ConfigPutNamesTheBoardByItsListingThenSendsTheDownloadLines) {
    for (const char* model : {"S", "E"}) {
        SCOPED_TRACE(model);
        sim.stop();
        startBoard({"--model", model});
        const std::string file = (dir / "board.txt").string();
        ASSERT_EQ(onBoard({"config", "get", "-o", file}).status, 0);
        // The lines the download sends to this model, worked out without a board.
        const ProgramRun dry = vornctl({"--model", model, "config", "put", "--dry-run", file});
        ASSERT_EQ(dry.status, 0) << dry.err;
        ASSERT_NE(dry.out.find("ad="), std::string::npos) << dry.out;

        // Bytes the board already received from get are cut off, so only the put's traffic is
        // compared.
        const std::string before = receivedBytes();
        const ProgramRun put = onBoard({"config", "put", file});
        EXPECT_EQ(put.status, 0) << put.err;
        EXPECT_EQ(receivedBytes().substr(before.size()), "conf\n" + dry.out);
    }
}

// Values holding ';' or a newline are refused with exit 1 and "nothing sent".
TEST_F(VornctlOnSimulator, ConfigSetRefusesAValueThatWouldRunAnotherCommand) {
    startBoard({"--model", "E"});
    ASSERT_EQ(onBoard({"info"}).status, 0);
    // Taken after info, so its listing traffic is not counted.
    const std::string before = received();
    // The second case pairs a valid item with a bad one, so the check must cover every item before
    // any goes out.
    const struct { std::vector<std::string> items; } cases[] = {{{"a0=x;z"}}, {{"ad=1s", "a0=x;z"}}, {{"ad=1s\nz"}}};
    for (const auto& c : cases) {
        std::vector<std::string> args = {"config", "set"};
        args.insert(args.end(), c.items.begin(), c.items.end());
        const ProgramRun run = onBoard(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("nothing sent"), std::string::npos) << run.err;
    }
    EXPECT_EQ(received(), before);  // not even the harmless item went out
}

// A model F image is tried on a model E board first. It is refused before any download, so the
// board gets only the listing and no flash file appears. Then the E image is written whole.
TEST_F(VornctlOnSimulator, FlashWritesAModelEImageAndRefusesAnotherBoardsImage) {
    const fs::path flash = dir / "flash.bin";
    startBoard({"--model", "E", "--flash-out", flash.string()});
    const auto image = sealedHexImage(31744, kCheckModelE);
    const fs::path good = dir / "app_e.hex";
    std::ofstream(good, std::ios::binary) << writeIntelHex(image);
    const fs::path wrong = dir / "app_f.hex";
    std::ofstream(wrong, std::ios::binary) << writeIntelHex(sealedHexImage(63488, kCheckModelF));

    const ProgramRun refused = onBoard({"flash", wrong.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("File is not for this board"), std::string::npos) << refused.err;
    EXPECT_EQ(received().find("dl"), std::string::npos) << received();
    // Only the listing request that named the board went out.
    EXPECT_EQ(receivedBytes(), "conf\n");
    EXPECT_FALSE(fs::exists(flash));

    const ProgramRun run = onBoard({"flash", good.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // The flash file may not exist yet when vornctl ends, so this waits up to 500 × 20 ms = 10 s
    // for it.
    for (int i = 0; i < 500 && !fs::exists(flash); ++i) ::usleep(20000);
    EXPECT_EQ(readAll(flash), asText(image));
    EXPECT_EQ(onBoard({"info"}).status, 0);  // the board runs its application again
}

// Each kind of image on the board it is for: the flash holds the image, the board received what
// the download fixes, and the board runs its application afterwards.
TEST_F(VornctlOnSimulator, FlashWritesEachKindOfImageThroughItsPath) {
    // A 1000-byte pattern that runs through all 256 byte values, zero included, for the raw ROM
    // monitor path.
    const std::string romImage = [] {
        std::string s(1000, '\0');
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 31 + i / 256) & 0xFF);
        return s;
    }();
    // Per case, the file kind picks the path: .hex and .bin go by boot loader, .binb by ROM
    // monitor. Each case gives the expected flash contents, the first and last bytes the board
    // received, and the JSON via, ok and bytes fields.
    const struct {
        const char* model;
        const char* file;
        std::string image;
        std::string flashed;    // the flash afterwards
        std::string sentFirst;  // what the board received first
        std::string sentLast;   // and last
        const char* json;       // the --json object's via, ok, bytes
    } cases[] = {
        {"E", "app_e.hex", asText(sealedHexImage(31744, kCheckModelE)), asText(sealedHexImage(31744, kCheckModelE)),
         "conf\ndl\n:", "", "boot loader True 31744"},
        {"S", "app_s.bin", asText(sealedBinaryImage(248 * 256, kCheckModelS)),
         asText(sealedBinaryImage(248 * 256, kCheckModelS)), "conf\ndl\n:", "go\n", "boot loader True 63488"},
        {"S", "app_s.binb", romImage, romImage + std::string(24, '\0'), "\x80\x80#\ndl\nsamba\n\x80\x80#",
         "WFFFFFD00,A500000D#", "ROM monitor True 1024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        sim.stop();
        const fs::path flash = dir / (std::string(c.file) + ".flash");
        startBoard({"--model", c.model, "--flash-out", flash.string()});
        const fs::path image = dir / c.file;
        // A .hex file is written as Intel hex of the image bytes, and any other kind as the raw
        // bytes.
        std::ofstream(image, std::ios::binary)
            << (std::string(c.file).ends_with(".hex")
                    ? writeIntelHex(std::vector<unsigned char>(c.image.begin(), c.image.end()))
                    : c.image);
        const ProgramRun run = onBoard({"--json", "flash", image.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        // In the ROM monitor case, the reported 1024 bytes are the 1000-byte image plus the 24
        // zero bytes the flash holds after it.
        EXPECT_EQ(jsonField(run.out, "d['via'], d['ok'], d['bytes']"), c.json) << run.out;
        const std::string sent = receivedBytes();
        EXPECT_EQ(sent.substr(0, c.sentFirst.size()), c.sentFirst);
        // The failure message shows at most the last 40 bytes received.
        EXPECT_TRUE(sent.ends_with(c.sentLast)) << sent.substr(sent.size() - std::min<std::size_t>(sent.size(), 40));
        EXPECT_EQ(onBoard({"info"}).status, 0);  // the board runs its application again
        // The simulator is stopped first, then the flash file is awaited for up to 10 s before it
        // is compared.
        sim.stop();
        for (int i = 0; i < 500 && !fs::exists(flash); ++i) ::usleep(20000);
        EXPECT_EQ(readAll(flash), c.flashed);
    }
}

// Each bad image must be refused before vornctl talks to the board, so the trace stays empty,
// without even the listing request.
TEST_F(VornctlOnSimulator, FlashRefusesARomMonitorImageItCannotWriteBeforeSendingAnything) {
    startBoard({"--model", "S"});
    // big.binb is 1024 × 256 + 1 = 262145 bytes, one more than the 262144 the message names.
    // missing.binb is never created.
    const struct {
        const char* name;
        std::size_t size;
        const char* err;
    } cases[] = {
        {"empty.binb", 0, "the image is empty; nothing was sent"},
        {"big.binb", 1024 * 256 + 1, "larger than the flash (262144 bytes at most); nothing was sent"},
        {"missing.binb", 0, "cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path image = dir / c.name;
        if (std::string(c.name) != "missing.binb") std::ofstream(image, std::ios::binary) << std::string(c.size, 'x');
        const ProgramRun run = onBoard({"--json", "flash", image.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(receivedBytes(), "");
    }
}

// One simulator with a card folder serves every case. Each case starts with the host file removed
// and then seeded with hostBefore when that is not empty.
TEST_F(VornctlOnSimulator, UploadCopiesTheCardFileWholeOrFromTheResumePoint) {
    startBoard({"--model", "S", "--card", (dir / "card").string()});
    std::string content;
    for (int i = 0; i < 300; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "2024:03:01 10:%02d:%02d\t%d.5\t%d\n", i / 60, i % 60, i, 2 * i);
        content += line;
    }
    std::ofstream(dir / "card" / "data.adc", std::ios::binary) << content;
    // The resume point falls on a line boundary. It is the first newline at or after the middle of
    // the text, plus one, so half holds whole lines only.
    const std::string half = content.substr(0, content.find('\n', content.size() / 2) + 1);

    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string hostBefore;  // the host file before ("" for none)
        int status;
        std::string hostAfter;
    } cases[] = {
        {"whole", {}, "", 0, content},
        {"over an older file", {}, "old\n", 0, content},
        {"binary", {"--binary"}, "", 0, content},
        {"resumed", {"--resume"}, half, 0, content},
        {"resumed, fast", {"--resume", "--fast"}, half, 0, content},
        {"missing file", {}, "", 1, ""},
        {"missing file over an older file", {}, "old\n", 1, "old\n"},  // the board's refusal replaces nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path host = dir / "host.adc";
        fs::remove(host);
        if (!c.hostBefore.empty()) std::ofstream(host, std::ios::binary) << c.hostBefore;
        // Failing cases ask for none.adc, which is not on the card.
        std::vector<std::string> args = {"upload", c.status == 0 ? "data.adc" : "none.adc", "-o", host.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun run = onBoard(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // An empty hostAfter skips the content check.
        if (!c.hostAfter.empty()) {
            EXPECT_EQ(readAll(host), c.hostAfter);
        }
    }
    EXPECT_EQ(onBoard({"info"}).status, 0);  // the board and the port speak at one speed again
}

// A fast upload from a board at 9600 baud: "bi=115200" first, the data at 115200, and back to
// 9600 only when the board says "ok" after the upload. A board that does not leaves the data
// complete: a warning, not a failure.
TEST_F(VornctlOnSimulator, FastUploadFailsOnlyWhenDataIsMissing) {
    // 100 short lines of data, rewritten to the card at each restart.
    std::string content;
    for (int i = 0; i < 100; ++i)
        content += "2024:03:01 10:00:" + std::to_string(10 + i % 50) + "\t" + std::to_string(i) + "\n";
    const struct {
        const char* name;
        std::vector<std::string> board;
        const char* cardFile;
        int status;
        bool warning;          // "may still run at 115200 baud"
        const char* sentLast;  // the board received this last
    } cases[] = {
        {"the board sends no ok", {}, "data.adc", 0, true, "up data.adc\n"},
        {"the board sends ok", {"--upload-ok"}, "data.adc", 0, false, "bi=9600\n"},
        {"the file is missing", {}, "none.adc", 1, true, "up none.adc\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.stop();
        std::vector<std::string> board = {"--model", "E", "--card", (dir / "card").string()};
        board.insert(board.end(), c.board.begin(), c.board.end());
        startBoard(board);
        std::ofstream(dir / "card" / "data.adc", std::ios::binary) << content;
        const fs::path host = dir / "host.adc";
        std::ofstream(host, std::ios::binary) << "old\n";
        // The port starts at 9600, and --fast raises it for the data.
        const ProgramRun run = onBoard({"--baud", "9600", "upload", c.cardFile, "-o", host.string(), "--fast"});
        EXPECT_EQ(run.status, c.status) << run.err;
        // The warning shows exactly when the board did not confirm, including the failed upload.
        EXPECT_EQ(run.err.find("may still run at 115200 baud") != std::string::npos, c.warning) << run.err;
        // The host file keeps its old content when the upload fails.
        EXPECT_EQ(readAll(host), c.status == 0 ? content : "old\n");
        const std::string sent = receivedBytes();
        // Whatever the outcome, the speed change goes out first. sentLast tells whether the switch
        // back to 9600 followed.
        EXPECT_EQ(sent.rfind("bi=115200\n", 0), 0u) << sent;
        EXPECT_TRUE(sent.ends_with(c.sentLast)) << sent;
    }
}

// Whatever the board answers in place of the file, an upload that got no data line writes
// nothing: the host file stays byte for byte (or is not created), no ".part" is left, the exit
// status is 1 and the board's line is shown.
TEST_F(VornctlOnSimulator, UploadOfAMissingBoardFileWritesNothing) {
    // Four boards refuse a missing file in different words or have no card. Each is tried with and
    // without a host file and with and without --resume, 16 uploads in all.
    const struct {
        std::vector<std::string> board;  // vornsim's options besides the model and trace
        const char* says;
    } boards[] = {
        {{"--card", (dir / "card").string()}, "file not found"},
        {{"--card", (dir / "card").string(), "--missing-file-reply", "Error no such file"}, "Error no such file"},
        {{"--card", (dir / "card").string(), "--missing-file-reply", "nothing called that here"},
         "nothing called that here"},
        {{}, "no card"},
    };
    const std::string keep = "2024:03:01 10:00:00\t1.5\t3\n";
    for (const auto& b : boards) {
        sim.stop();
        std::vector<std::string> args = {"--model", "S"};
        args.insert(args.end(), b.board.begin(), b.board.end());
        startBoard(args);
        for (const bool hostExists : {true, false})
            for (const bool resume : {false, true}) {
                SCOPED_TRACE(std::string(b.says) + (hostExists ? ", over keep.adc" : ", no host file") +
                             (resume ? ", --resume" : ""));
                const fs::path host = dir / "keep.adc";
                fs::remove(host);
                if (hostExists) std::ofstream(host, std::ios::binary) << keep;
                std::vector<std::string> upload = {"upload", "nosuch.adc", "-o", host.string()};
                if (resume) upload.push_back("--resume");
                const ProgramRun run = onBoard(upload);
                EXPECT_EQ(run.status, 1) << run.err;
                EXPECT_NE(run.err.find(b.says), std::string::npos) << run.err;
                // The host file is neither created nor removed.
                EXPECT_EQ(fs::exists(host), hostExists);
                if (hostExists) {
                    EXPECT_EQ(readAll(host), keep);
                }
                std::vector<std::string> left;
                // Any .part left in the test folder fails the case.
                for (const auto& e : fs::directory_iterator(dir))
                    if (e.path().extension() == ".part") left.push_back(e.path().filename().string());
                // gtest evaluates the streamed message only on failure, so front() is reached only
                // when left is not empty.
                EXPECT_TRUE(left.empty()) << left.front();
            }
    }
}

TEST_F(VornctlOnSimulator, ClockSetPutsTheBoardOnThePcTimeOrAnHourBack) {
    // The board starts far off; it reports its clock after the setting line and answers "ti".
    startBoard({"--model", "S", "--clock-offset", "-5000", "--report-clock", "--answer-ti"});
    // 3600000 ms is one hour, the gap --minus-hour asks for.
    const struct {
        std::vector<std::string> options;
        std::int64_t backMs;  // how far behind the PC the board should be
    } cases[] = {{{}, 0}, {{"--minus-hour"}, 3600000}, {{"--aligned"}, 0}, {{}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "now" : c.options.front());
        std::vector<std::string> args = {"clock", "set"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun set = onBoard(args);
        ASSERT_EQ(set.status, 0) << set.err;
        EXPECT_TRUE(clockLineTargetMs(set.out).has_value()) << set.out;  // the board's read-back

        // The PC time is read before and after the ti request, bracketing the moment the board
        // answered.
        const std::int64_t pcBefore = localMsOfDay();
        const ProgramRun ti = onBoard({"send", "ti"});
        const std::int64_t pcAfter = localMsOfDay();
        ASSERT_EQ(ti.status, 0) << ti.err;
        const auto board = clockLineTargetMs(ti.out);
        ASSERT_TRUE(board.has_value()) << ti.out;
        // Whole seconds set and read back: the board may lag the PC by up to two seconds, never lead it.
        const std::int64_t behindFirst = foldDayDeltaMs(pcBefore - c.backMs - *board);
        const std::int64_t behindLast = foldDayDeltaMs(pcAfter - c.backMs - *board);
        // The margins are half a second ahead of the later PC reading and 2.5 s behind the earlier
        // one.
        EXPECT_GE(behindLast, -500) << ti.out;
        EXPECT_LE(behindFirst, 2500) << ti.out;
    }
}

// The setting line is all that goes out; what the board volunteers decides the outcome.
TEST_F(VornctlOnSimulator, ClockSetSendsTheSettingLineAndChecksOnlyAReportedClock) {
    // A board that answers nothing still exits 0 with a note. One that reports its clock puts its
    // ti= line on standard output. One whose reported clock differs (--clock-skew) fails with exit
    // 1.
    const struct {
        const char* name;
        std::vector<std::string> board;
        int status;
        const char* err;  // in the standard error
        bool readBack;    // the standard output holds the board's "ti=" line
    } cases[] = {
        {"a board that answers nothing", {}, 0, "the clock was sent but not read back", false},
        {"a board that reports its clock", {"--report-clock"}, 0, "", true},
        {"a board whose clock then reads another time",
         {"--report-clock", "--clock-skew", "600"},
         1,
         "not the time set",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.stop();
        std::vector<std::string> board = {"--model", "S"};
        board.insert(board.end(), c.board.begin(), c.board.end());
        startBoard(board);
        const ProgramRun run = onBoard({"clock", "set"});
        EXPECT_EQ(run.status, c.status) << run.err;
        // An empty err matches any output, since find of "" gives 0.
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(clockLineTargetMs(run.out).has_value(), c.readBack) << run.out;
        const std::string sent = receivedBytes();
        // Only the setting line went out. It has the length of the 20-character pattern, starts
        // with ti=, and has " dt=" at offset 9, after three letters and six digits.
        EXPECT_EQ(sent.size(), std::string("ti=hhmmss dt=yymmdd\n").size()) << sent;
        EXPECT_EQ(sent.rfind("ti=", 0), 0u) << sent;
        EXPECT_EQ(sent.find(" dt="), 9u) << sent;
    }
}

// Writes 1000 bytes to the card under several names. Names with ';' or a path step, and a missing
// host file, are refused with nothing sent.
TEST_F(VornctlOnSimulator, CardPutWritesTheCardFileAndRefusesABadName) {
    startBoard({"--model", "S", "--card", (dir / "card").string()});
    std::string content;
    for (int i = 0; i < 1000; ++i) content += static_cast<char>((i * 37) % 256);  // zero bytes and all
    const fs::path host = dir / "host.bin";
    std::ofstream(host, std::ios::binary) << content;
    ASSERT_EQ(onBoard({"info"}).status, 0);

    const struct {
        const char* hostFile;
        const char* cardName;
        int status;
        const char* err;  // in the standard error ("" for no check)
    } cases[] = {
        {"host.bin", "copy.bin", 0, ""},         {"host.bin", "a;z", 1, "refused"},
        {"host.bin", "../up.bin", 1, "refused"}, {"missing.bin", "m.bin", 1, "cannot read"},
        {"host.bin", "again.bin", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cardName);
        const std::string before = received();
        const ProgramRun run = onBoard({"card", "put", (dir / c.hostFile).string(), c.cardName});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        if (c.status == 0) {
            EXPECT_EQ(readAll(dir / "card" / c.cardName), content);
        } else {
            // A refused case is caught before anything reaches the board.
            EXPECT_EQ(received(), before);  // nothing sent
        }
    }
    // ../up.bin would land in the test folder beside card, and it must not exist there.
    EXPECT_FALSE(fs::exists(dir / "up.bin"));
}

// With --no-reply the simulator stays silent, so every command that waits for an answer must fail
// with exit 1 and an error message.
TEST_F(VornctlOnSimulator, ASilentBoardFailsEveryCommandWithAMessage) {
    startBoard({"--model", "E", "--no-reply"});
    const std::string file = (dir / "board.txt").string();
    // A minimal model E configuration, used both as config input and as the file card put sends.
    std::ofstream(file) << "# Configuration VornLog E v1404 01Jan2024 00:00:00\nad=10s\n";
    const fs::path image = dir / "app_e.hex";
    std::ofstream(image, std::ios::binary) << writeIntelHex(sealedHexImage(31744, kCheckModelE));
    const std::vector<std::string> commands[] = {
        {"info"},
        {"config", "get"},
        {"config", "diff", file},
        {"config", "put", file},
        {"config", "set", "ad=1s"},
        {"flash", image.string()},
        {"upload", "data.adc", "-o", (dir / "host.adc").string()},
        {"card", "put", file, "board.txt"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.front() + " " + command.back());
        std::vector<std::string> args = {"--quiet"};
        args.insert(args.end(), command.begin(), command.end());
        const ProgramRun run = onBoard(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("rror"), std::string::npos) << run.err;  // even with --quiet
        // No command got as far as printing the board's identity.
        EXPECT_EQ(run.out.find("model:"), std::string::npos);
    }
    // The failed upload created no host file.
    EXPECT_FALSE(fs::exists(dir / "host.adc"));
    // The clock line awaits no answer: from a silent board the command knows only that it was sent.
    const ProgramRun clock = onBoard({"clock", "set"});
    EXPECT_EQ(clock.status, 0) << clock.err;
    EXPECT_NE(clock.err.find("not read back"), std::string::npos) << clock.err;
}

// Runs without a board. Each case checks the exit status: 2 for usage errors, 0 for help, version
// and ports, and 1 for a port or address that cannot be opened. It also checks for a text in
// standard output when the status is 0, else in standard error.
TEST(VornctlCommandLine, UsageErrorsExitTwoAndHelpExitsZero) {
    if (::access(vornctlPath().c_str(), X_OK) != 0) GTEST_SKIP() << "vornctl is not built";
    const struct {
        std::vector<std::string> args;
        int status;
        const char* text;  // in the standard output (0) or error (other)
    } cases[] = {
        {{}, 2, "usage:"},
        {{"--bogus", "info"}, 2, "unknown option --bogus"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"--baud", "12", "info"}, 2, "--baud"},
        {{"--baud"}, 2, "needs a value"},
        {{"--tcp", "nohost", "info"}, 2, "HOST:PORT"},
        {{"--port", "/dev/x", "--tcp", "h:1", "info"}, 2, "not both"},
        {{"--model", "X", "info"}, 2, "--model wants E, F, S or 2"},
        {{"--firmware", "1404", "flash", "x.hex"}, 2, "--firmware goes with --model"},
        {{"--model", "E", "--firmware", "99", "flash", "x.hex"}, 2, "--firmware wants a version"},
        {{"--port", "/dev/x", "--model", "E", "info"}, 2, "--model does not apply"},
        {{"flash", "--help"}, 0, ".binb"},
        {{"info"}, 2, "needs --port"},
        {{"info", "extra"}, 2, "no arguments"},
        {{"--port", "/dev/x", "send"}, 2, "no text"},
        {{"--port", "/dev/x", "config"}, 2, "get, put, diff or set"},
        {{"--port", "/dev/x", "config", "frob"}, 2, "unknown subcommand"},
        {{"--port", "/dev/x", "config", "set", "noequals"}, 2, "not ID=VALUE"},
        {{"--port", "/dev/x", "config", "diff"}, 2, "one file"},
        {{"--port", "/dev/x", "config", "get", "--bogus"}, 2, "unexpected"},
        {{"--port", "/dev/x", "flash"}, 2, "one image"},
        {{"--port", "/dev/x", "upload"}, 2, "give the name"},
        {{"--port", "/dev/x", "upload", "a/../b"}, 2, "plain file name"},
        {{"--port", "/dev/x", "clock"}, 2, "subcommand is set"},
        {{"--port", "/dev/x", "clock", "get"}, 2, "unknown subcommand"},
        {{"--port", "/dev/x", "clock", "set", "--bogus"}, 2, "unexpected"},
        {{"--port", "/dev/x", "clock", "set", "--minus-hour", "--aligned"}, 2, "not both"},
        {{"--port", "/dev/x", "card"}, 2, "subcommand is put"},
        {{"--port", "/dev/x", "card", "put", "file"}, 2, "give one FILE"},
        {{"--port", "/dev/x", "card", "get", "file", "name"}, 2, "unknown subcommand"},
        {{"--help"}, 0, "commands:"},
        {{"--help"}, 0, "clock set [--minus-hour | --aligned]"},
        {{"--help"}, 0, "card put FILE NAME"},
        {{"clock", "--help"}, 0, "--aligned"},
        {{"card", "put", "--help"}, 0, "card put FILE NAME"},
        {{"ports"}, 0, ""},
        {{"--version"}, 0, "vornctl 1.404"},
        {{"config", "--help"}, 0, "config diff FILE"},
        {{"upload", "--help"}, 0, "--resume"},
        {{"--port", "/nonexistent/tty", "info"}, 1, "no such device"},
        {{"--tcp", "127.0.0.1:1", "info"}, 1, "Error open"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const ProgramRun run = vornctl(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // ports expects "", which find matches at 0, so only its exit status is checked.
        const std::string& where = c.status == 0 ? run.out : run.err;
        EXPECT_NE(where.find(c.text), std::string::npos) << where;
    }
}

}  // namespace
