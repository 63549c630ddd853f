// The transfer thread: at most one worker at a time that moves data over the link (firmware
// download 703, memory-card file download 702, configuration download 864).
//
// transferStart runs the job registered for a command number on a new thread; a second start while
// one runs is refused. The Stop menu entry sets the stop request, which jobs poll between blocks.
// The thread clears its running flag when the job ends; transferJoin waits for it (shutdown, tests).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

struct TransferThread {
    std::map<int, std::function<void()>> jobs;  // command number -> job, registered at start-up
    std::atomic<bool> running{false};
    std::atomic<bool> stopRequest{false};
    std::atomic<bool> verbose{false};  // trace lines in the transfers
    std::atomic<int> currentCommand{0};
    std::mutex mutex;
    std::thread thread;

    ~TransferThread();
};

// Start the job of `command`. Returns 1 when started, 0 when one runs already or none is registered.
int transferStart(TransferThread& transfer, int command);
// Ask the running job to stop (it polls stopRequest).
void transferRequestStop(TransferThread& transfer);
// Wait for the running job, if any, to end.
void transferJoin(TransferThread& transfer);
