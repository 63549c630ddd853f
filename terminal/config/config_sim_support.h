// A simulated board for the configuration's end-to-end tests and benchmarks: starts vornsim
// (from VORN_BUILD_DIR, as a child process) and opens a board session on its pseudo-terminal; the
// caller subscribes its line handlers and starts the receive thread with startReceiver.
#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "app/line_order.h"
#include "config/config_session.h"
#include "platform/child_process.h"
#include "session/board_session.h"

inline std::string vornsimPath() {
    const char* dir = std::getenv("VORN_BUILD_DIR");
    const std::string path = std::string(dir ? dir : ".") + "/bin/vornsim";
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? path : std::string();
}

class SimulatedBoard {
    std::string device_;
    std::unique_ptr<ChildProcess> process_;  // before the session: the port closes before the board goes

public:
    // Starts vornsim with args (e.g. {"--model", "S"}); started() tells whether it runs and the
    // link is open.
    SimulatedBoard(TermOutput& out, const Catalogue& texts, const std::vector<std::string>& args)
        : process_(startSimulator(args, device_)),
          session(PortDescription::serial(device_, 115200), SessionOptions{out, texts}) {
        if (!process_ || device_.empty()) return;
        if (session.open(true) != 1) return;
        started_ = true;
    }
    void startReceiver() { session.start(); }
    // The configuration session as the line handler, then the receive thread.
    void startReceiver(ConfigSession& configSession) {
        session.subscribeLines(
            line_order::kConfiguration,
            [&configSession](const std::string& line) { configBoardLine(configSession, line); },
            LineDelivery::NotDuringFileUpload);
        session.start();
    }

    bool started() const { return started_; }
    const std::string& device() const { return device_; }

    BoardSession session;
    Link& link = session.link;
    Receiver& rx = session.rx;

private:
    // Starts vornsim and reads the device path it prints (left empty when it printed none).
    static std::unique_ptr<ChildProcess> startSimulator(const std::vector<std::string>& args, std::string& device) {
        const std::string program = vornsimPath();
        if (program.empty()) return nullptr;
        ChildProcess::Options options;
        options.argv = {program};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        options.argv.push_back("--die-with-parent");
        int error = 0;
        std::unique_ptr<ChildProcess> process = ChildProcess::start(options, &error);
        if (process && !process->readLine(device, 10000)) device.clear();
        return process;
    }

    bool started_ = false;
};

// Waits until a listing that began after `generationBefore` (its identity line) has arrived whole:
// a new identity, the last item `lastId` present, then no change for quietMs.
inline bool waitForListing(const ParameterTable& table, std::uint64_t generationBefore,
                           const std::string& lastId = "uc", int timeoutMs = 30000, int quietMs = 300) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    std::uint64_t lastChange = 0;
    auto quietSince = steady_clock::now();
    while (steady_clock::now() < deadline) {
        std::uint64_t generation, changes;
        bool done = false;
        {
            std::lock_guard lock(table.mutex);
            generation = table.identityGeneration;
            changes = table.changeCount;
            for (const auto& record : table.records)
                if (record.id == lastId) {
                    done = record.present != 0;
                    break;
                }
        }
        if (changes != lastChange) {
            lastChange = changes;
            quietSince = steady_clock::now();
        }
        if (generation > generationBefore && done && steady_clock::now() - quietSince >= milliseconds(quietMs))
            return true;
        std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
}

inline std::uint64_t identityGenerationOf(const ParameterTable& table) {
    std::lock_guard lock(table.mutex);
    return table.identityGeneration;
}
