// The factory test's sounds on the desktop: the default beep for a good board; for a bad one the
// sound file "error.wav" (beside the program, else in the start folder) played by the system's
// sound player without waiting, or the beep when there is no file or no player.
// GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "factory/factory_judge.h"

#include "platform/child_process.h"

struct FactorySoundPlayer {
    std::string programFolder;              // where error.wav is looked for first
    std::string startFolder;                // then here
    std::unique_ptr<ChildProcess> playing;  // the last sound started (a new one replaces it)
    ~FactorySoundPlayer();
};

// The sound file to play for an error, or empty.
std::string factoryErrorSoundFile(const FactorySoundPlayer& player);
void playFactorySound(FactorySoundPlayer& player, FactorySound sound);
