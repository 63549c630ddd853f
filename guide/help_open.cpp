/*
 * Opens the user guide or a board manual by handing an existing file's absolute URL to the
 * desktop. Both entries share handOver. When it fails, the message key depends on whether the path
 * exists at all: an opening error, or a note saying the file is missing.
 */
#include "help_open.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "platform/program_files.h"

namespace {

constexpr const char* kGuidePage = "guide/index.html";

// 1 when the file exists and the desktop took its URL.
int handOver(const std::string& path) {
    const QFileInfo file(QString::fromStdString(path));
    // Directories and missing paths return 0 without calling the desktop.
    if (!file.isFile()) return 0;
    // The absolute path keeps the file URL independent of the current directory.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath())) ? 1 : 0;
}

}  // namespace

std::string userGuidePath(const std::string& programFolder) { return findDataFile(programFolder, kGuidePage); }

HelpOpen openUserGuide(const std::string& programFolder, const Catalogue& texts) {
    const std::string path = userGuidePath(programFolder);
    HelpOpen r;
    r.ok = handOver(path);
    // A path that exists but is not a regular file, or that the desktop refused, gets MhOpenErr.
    if (!r.ok)
        r.message = QFileInfo::exists(QString::fromStdString(path)) ? msgFormat(texts, "MhOpenErr", path.c_str())
                                                                    : msgFormat(texts, "MhGuideMiss", path.c_str());
    return r;
}

HelpOpen openBoardManual(const std::string& path, const Catalogue& texts) {
    HelpOpen r;
    r.ok = handOver(path);
    if (!r.ok)
        r.message = QFileInfo::exists(QString::fromStdString(path)) ? msgFormat(texts, "MhOpenErr", path.c_str())
                                                                    : msgFormat(texts, "MhpdfMiss", path.c_str());
    return r;
}
