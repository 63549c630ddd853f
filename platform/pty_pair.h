// A pseudo-terminal pair for tests: the master side plays the board, the slave's device path is
// what the program under test opens as its serial port.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class PtyPair {
public:
    // A fresh pair (master non-blocking); nullptr when the system has none left.
    static std::unique_ptr<PtyPair> open();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int masterFd() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }

    // Write all bytes to the master (the program reads them from the slave). 1 written, 0 failed.
    int write(std::string_view bytes);
    // Read what the program wrote until `until` appears or timeoutMs passes; everything read is
    // returned (also without `until`).
    std::string readUntil(std::string_view until, int timeoutMs);
    // Read whatever arrives within timeoutMs.
    std::string readFor(int timeoutMs);
    // Close the master: the slave sees a hang-up.
    void closeMaster();

private:
    PtyPair() = default;
    int master_ = -1;
    std::string slavePath_;
};
