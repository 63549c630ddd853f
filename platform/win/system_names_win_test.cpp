// The Windows side of the small system services: serial port names and the one-shot probe, a
// program started on its own, program and folder names, and the error texts.
#include "platform/c_library.h"
#include "platform/detached_program.h"
#include "platform/program_files.h"
#include "platform/serial_port_names.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The helper program is looked for in the test executable's own folder.
std::string helperPath() { return executableFolder() + "/" + VORN_CHILD_HELPER; }

TEST(SerialNames, TheTestPortIsListedExistsUnderEveryFormOfItsNameAndOpensOnce) {
    const char* port = std::getenv("VORN_TEST_COM");
    if (!port) GTEST_SKIP() << "VORN_TEST_COM is not set (scripts/windows.sh --test sets it)";
    const std::vector<std::string> ports = systemSerialPorts();
    EXPECT_NE(std::find(ports.begin(), ports.end(), port), ports.end());
    std::string lower = port;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The port must be found under its listed name, in lower case, and with the "\\.\" device
    // prefix, all of which serialDeviceExists folds to the listed form.
    for (const std::string& name : {std::string(port), lower, "\\\\.\\" + std::string(port)})
        EXPECT_TRUE(serialDeviceExists(name)) << name;
    // The probe opens the port exclusively, so it succeeds only while nothing else holds the port.
    const SerialProbe probe = probeSerialDevice(port);
    EXPECT_EQ(probe.error, 0);
    EXPECT_NE(probe.handle, -1);
    // Any folder name gives the full COM list on Windows.
    EXPECT_EQ(usbSerialPorts("/dev"), ports);  // a USB port has a COM name like any other
}

TEST(SerialNames, APortThatIsNotThereNeitherExistsNorOpens) {
    // COM231 is expected to be absent; the failed open is reported as ENOENT.
    EXPECT_FALSE(serialDeviceExists("COM231"));
    const SerialProbe probe = probeSerialDevice("COM231");
    EXPECT_EQ(probe.handle, -1);
    EXPECT_EQ(probe.error, ENOENT);
}

TEST(DetachedProgram, RunsOnItsOwnWithItsArgumentAndAMissingOneIsTold) {
    // The process id in the file name keeps overlapping runs from sharing one file.
    const fs::path file = fs::temp_directory_path() / ("vorn_detached_" + std::to_string(::GetCurrentProcessId()));
    fs::remove(file);
    ASSERT_EQ(startDetachedProgram({helperPath(), "write", file.string(), "viewer started"}), 0);
    std::string text;
    // The started program is not waited for, so the file is read every 100 ms, up to 600 times,
    // until it has content.
    for (int i = 0; i < 600 && text.empty(); ++i) {  // up to a minute on a loaded machine
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    EXPECT_EQ(text, "viewer started");
    fs::remove(file);
    // A program that is not there must be reported at start as ENOENT.
    EXPECT_EQ(startDetachedProgram({executableFolder() + "/no_such_program.exe", "x"}), ENOENT);
}

TEST(ProgramNames, ProgramsCarryTheirExtensionAndFoldersUseSlashes) {
    EXPECT_EQ(programFileName("VornData"), "VornData.exe");
    EXPECT_TRUE(canRunProgram(helperPath()));
    // A folder exists but is not a program, so it must not count as runnable.
    EXPECT_FALSE(canRunProgram(executableFolder()));
    EXPECT_FALSE(canRunProgram(executableFolder() + "/no_such_program.exe"));
    const std::string folder = currentFolder();
    EXPECT_EQ(folder.find('\\'), std::string::npos) << folder;
    // fs::u8path reads the folder name as UTF-8, so a folder with non-ASCII characters still
    // compares equal to the current path.
    EXPECT_TRUE(fs::equivalent(fs::u8path(folder), fs::current_path()));
}

TEST(ProgramNames, TheUsersSettingsLiveUnderAppData) {
    const std::string saved = std::getenv("APPDATA") ? std::getenv("APPDATA") : "";
    ::_putenv_s("APPDATA", "C:\\Users\\me\\AppData\\Roaming");
    EXPECT_EQ(userConfigBase(), "C:/Users/me/AppData/Roaming");
    ::_putenv_s("APPDATA", "");
    EXPECT_EQ(userConfigBase(), "");
    ::_putenv_s("APPDATA", saved.c_str());
}

TEST(ErrorText, TheSystemsWordsForAnErrorNumber) {
    // Only the ENOENT text is checked word for word; EBUSY just needs some text.
    EXPECT_EQ(errorText(ENOENT), "No such file or directory");
    EXPECT_FALSE(errorText(EBUSY).empty());
}

}  // namespace
