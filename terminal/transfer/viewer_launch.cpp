/*
 * Tries the viewer beside the executable first, then in ../data, and stops at the first that
 * starts; when neither starts, the result keeps the last program tried and its error.
 */
#include "transfer/viewer_launch.h"

#include "platform/detached_program.h"

ViewerLaunch startViewer(const std::string& exeFolder, const std::string& viewerName, const std::string& file) {
    ViewerLaunch result;
    const std::string name = programFileName(viewerName);
    for (const std::string& program : {exeFolder + "/" + name, exeFolder + "/../data/" + name}) {
        result.program = program;
        result.error = startDetachedProgram({program, file});
        if (result.error == 0) {
            result.ok = 1;
            return result;
        }
    }
    return result;
}
