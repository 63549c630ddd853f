// The transfer thread: one job at a time, started by its command number; see transfer_thread.h.
#include "transfer/transfer_thread.h"

TransferThread::~TransferThread() {
    transferRequestStop(*this);
    transferJoin(*this);
}

int transferStart(TransferThread& transfer, int command) {
    std::lock_guard<std::mutex> lock(transfer.mutex);
    if (transfer.running) return 0;
    auto it = transfer.jobs.find(command);
    if (it == transfer.jobs.end() || !it->second) return 0;
    if (transfer.thread.joinable()) transfer.thread.join();  // the previous job has ended; its thread is finishing
    transfer.stopRequest = false;
    transfer.currentCommand = command;
    transfer.running = true;
    std::function<void()> job = it->second;
    transfer.thread = std::thread([&transfer, job] {
        job();
        transfer.currentCommand = 0;
        transfer.running = false;  // the last step: the next start is allowed
    });
    return 1;
}

void transferRequestStop(TransferThread& transfer) { transfer.stopRequest = true; }

void transferJoin(TransferThread& transfer) {
    std::thread finished;
    {
        std::lock_guard<std::mutex> lock(transfer.mutex);
        finished = std::move(transfer.thread);
    }
    if (finished.joinable()) finished.join();
}
