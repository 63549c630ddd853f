// A simulated board for the configuration's end-to-end tests and benchmarks: starts vornsim
// (from VORN_BUILD_DIR, as a child process) and opens the link on its pseudo-terminal; the caller
// sets the receive thread's consumers and starts it with startReceiver.
#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "config/config_session.h"
#include "core/link.h"
#include "core/receiver.h"
#include "platform/child_process.h"

inline std::string vornsimPath() {
    const char* dir = std::getenv("VORN_BUILD_DIR");
    const std::string path = std::string(dir ? dir : ".") + "/boardsim/vornsim";
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? path : std::string();
}

class SimulatedBoard {
public:
    // Starts vornsim with args (e.g. {"--model", "S"}); started() tells whether it runs and the
    // link is open.
    SimulatedBoard(TermOutput& out, const Catalogue& texts, const std::vector<std::string>& args) {
        const std::string program = vornsimPath();
        if (program.empty()) return;
        ChildProcess::Options options;
        options.argv = {program};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        options.argv.push_back("--die-with-parent");
        int error = 0;
        process_ = ChildProcess::start(options, &error);
        if (!process_ || !process_->readLine(device_, 10000)) return;
        link.out = &out;
        link.texts = &texts;
        link.comText = device_;
        link.baudText = "115200";
        if (portOpen(link, true) != 1) return;
        rx.link = &link;
        rx.out = &out;
        rx.texts = &texts;
        started_ = true;
    }
    void startReceiver() { receiverStart(rx); }
    // The configuration session as the line consumer, then the receive thread.
    void startReceiver(ConfigSession& session) {
        rx.consumers.configLine = [&session](const std::string& line) { configBoardLine(session, line); };
        receiverStart(rx);
    }
    ~SimulatedBoard() {
        receiverStop(rx);
        portClose(link);
    }

    bool started() const { return started_; }
    const std::string& device() const { return device_; }

    Link link;
    Receiver rx;

private:
    std::unique_ptr<ChildProcess> process_;
    std::string device_;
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
