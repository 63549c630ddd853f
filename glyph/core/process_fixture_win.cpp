// Windows: the program runs with pipes (ChildProcess); its output is written to the files after it
// ends, so a write error on the output file is not seen by the program as on Linux.
#include "process_fixture.h"

#include "platform/atomic_file.h"
#include "platform/child_process.h"

namespace glyph::testing {

int runProcess(const std::vector<std::string>& argv, const std::string& workDir, const std::string& stdoutPath,
               const std::string& stderrPath) {
    ChildProcess::Options options;
    options.argv = argv;
    options.workDir = workDir;
    int error = 0;
    auto child = ChildProcess::start(options, &error);
    if (!child) return -1;
    // Both pipes are drained together, so a program that fills one never stalls.
    std::string out, err;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        if (outOpen && child->readStdout(out, 10) < 0) outOpen = false;
        if (errOpen && child->readStderr(err, 10) < 0) errOpen = false;
    }
    child->wait(-1);
    if (!writeFileAtomically(stdoutPath, out).ok || !writeFileAtomically(stderrPath, err).ok) return -1;
    return child->killedBySignal() ? -1 : child->exitStatus();
}

}  // namespace glyph::testing
