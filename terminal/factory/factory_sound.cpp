/*
 * Plays the factory test's sounds: an error is played from an error.wav file, found in the program
 * folder or else the start folder, through the first system sound player found on PATH, started as
 * a child process that the player object keeps in playing. A beep, and any error sound that finds
 * no file, no player or fails to start, falls back to the application's beep; None plays nothing.
 */
#include "factory/factory_sound.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "platform/child_process.h"
#include "platform/program_files.h"

namespace {

bool isFile(const std::string& path) {
    std::error_code ec;
    // The error-code overload turns a missing or unreadable path into false instead of an
    // exception, and u8path reads the path as UTF-8.
    return std::filesystem::is_regular_file(std::filesystem::u8path(path), ec);
}

// The first of the system's sound players found in PATH.
std::string soundPlayer() {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    const std::string dirs = path;
    // Players are tried in this order, and each one is searched through every PATH entry before
    // the next player is tried.
    for (const char* program : {"paplay", "pw-play", "aplay"}) {
        std::size_t start = 0;
        // Using <= lets the last entry, which has no colon after it, be tried; empty entries such
        // as the one in "a::b" are skipped by the end > start test.
        while (start <= dirs.size()) {
            std::size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            const std::string candidate = dirs.substr(start, end - start) + "/" + program;
            if (end > start && canRunProgram(candidate)) return candidate;
            start = end + 1;
        }
    }
    return {};
}

}  // namespace

FactorySoundPlayer::~FactorySoundPlayer() = default;

std::string factoryErrorSoundFile(const FactorySoundPlayer& player) {
    // The program folder wins over the start folder; an empty folder name is skipped.
    for (const std::string& folder : {player.programFolder, player.startFolder}) {
        if (folder.empty()) continue;
        const std::string path = folder + "/error.wav";
        if (isFile(path)) return path;
    }
    return {};
}

void playFactorySound(FactorySoundPlayer& player, FactorySound sound) {
    if (sound == FactorySound::None) return;
    if (sound == FactorySound::Error) {
        const std::string file = factoryErrorSoundFile(player);
        // The player is searched for only when a sound file exists.
        const std::string program = file.empty() ? std::string() : soundPlayer();
        if (!program.empty()) {
            ChildProcess::Options options;
            options.argv = {program, file};
            int error = 0;
            std::unique_ptr<ChildProcess> child = ChildProcess::start(options, &error);
            if (child) {
                // Keeping the child stores it in the player, replacing any earlier one, and a
                // successful start skips the beep.
                player.playing = std::move(child);
                return;
            }
        }
    }
    QApplication::beep();
}
