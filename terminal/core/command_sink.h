// How threads and pages ask the main window for work: they post a command id (the ids of the main
// window's menus and controls, e.g. 912 "rebuild the configuration grid") and never wait for it.
// The GUI implements it with a queued call; tests record the posted ids.
#pragma once

#include <string>

class CommandSink {
public:
    virtual ~CommandSink() = default;
    // Queue the command; returns at once. payload carries data where a command needs it.
    virtual void postCommand(int id, std::string payload = {}) = 0;
};
