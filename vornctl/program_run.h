// For vornctl's end-to-end tests: a program run as a child to its end, the way a user starts it,
// with what it printed and its exit status, and a file read whole to compare what it wrote.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/child_process.h"

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// Runs argv to its end (at most two minutes), with `input` on its standard input when pipeInput.
inline ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& input = {},
                             bool pipeInput = false) {
    ProgramRun run;
    ChildProcess::Options options;
    options.argv = argv;
    options.stdinPipe = pipeInput;
    int error = 0;
    auto child = ChildProcess::start(options, &error);
    if (!child) {
        run.err = argv.front() + " did not start: error " + std::to_string(error);
        return run;
    }
    if (pipeInput) {
        child->writeStdin(input);
        child->closeStdin();
    }
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        if (outOpen && child->readStdout(run.out, 50) < 0) outOpen = false;
        if (errOpen && child->readStderr(run.err, 50) < 0) errOpen = false;
    }
    child->wait(120000);
    run.status = child->exitStatus();
    return run;
}

inline std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
