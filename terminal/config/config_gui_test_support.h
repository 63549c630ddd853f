// Helpers of the configuration GUI tests: one QApplication for the test program, and a command
// sink that queues posted ids for the test to run on its own thread, as the main window would.
#pragma once

#include <QApplication>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/command_sink.h"
#include "core/feature_host.h"

inline QApplication& testApplication() {
    static int argc = 1;
    static char name[] = "config_gui_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class QueuedCommands : public CommandSink {
public:
    void postCommand(int id, std::string payload) override {
        std::lock_guard lock(mutex_);
        queue_.push_back({id, std::move(payload)});
        ++posted_[id];
    }
    // Runs the queued commands through the host's actions; returns the ids run.
    std::vector<int> runAll(TermFeatureHost& host) {
        std::vector<int> ran;
        for (;;) {
            std::pair<int, std::string> next;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty()) break;
                next = std::move(queue_.front());
                queue_.pop_front();
            }
            ran.push_back(next.first);
            if (auto it = host.commands.find(next.first); it != host.commands.end() && it->second)
                it->second(next.second);
        }
        return ran;
    }
    int postedCount(int id) {
        std::lock_guard lock(mutex_);
        return posted_[id];
    }

private:
    std::mutex mutex_;
    std::deque<std::pair<int, std::string>> queue_;
    std::map<int, int> posted_;
};
