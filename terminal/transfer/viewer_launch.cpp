#include "transfer/viewer_launch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

extern char** environ;

namespace {

int spawnDetached(const std::string& program, const std::string& file) {
    if (access(program.c_str(), X_OK) != 0) return errno ? errno : ENOENT;
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) return rc;
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

}  // namespace

ViewerLaunch startViewer(const std::string& exeFolder, const std::string& viewerName, const std::string& file) {
    ViewerLaunch result;
    for (const std::string& program : {exeFolder + "/" + viewerName, exeFolder + "/../data/" + viewerName}) {
        result.program = program;
        result.error = spawnDetached(program, file);
        if (result.error == 0) {
            result.ok = 1;
            return result;
        }
    }
    return result;
}
