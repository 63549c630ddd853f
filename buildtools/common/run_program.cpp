// Runs a program for the build tools' tests; see run_program.h.
#include "run_program.h"

#include "platform/child_process.h"

namespace vorn::buildtools {

ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& folder,
                      const std::vector<std::string>& extraEnvironment) {
    ProgramRun run;
    ChildProcess::Options options;
    options.argv = argv;
    options.workDir = folder;
    options.extraEnv = extraEnvironment;
    options.mergeStderr = true;
    int error = 0;
    std::unique_ptr<ChildProcess> child = ChildProcess::start(options, &error);
    // A child that cannot start leaves status at -1 and output empty.
    if (!child) return run;
    // Appends output until readStdout returns a negative value, then waits for the child and takes
    // its exit status.
    while (child->readStdout(run.output, 1000) >= 0) {
    }
    child->wait(-1);
    run.status = child->exitStatus();
    return run;
}

}  // namespace vorn::buildtools
