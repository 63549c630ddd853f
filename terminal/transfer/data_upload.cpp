#include "transfer/data_upload.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "transfer/transfer_messages.h"
#include "transfer/upload_prefix.h"
#include "transfer/upload_progress.h"

namespace fs = std::filesystem;

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool startsWithOk(std::string_view text) {
    return text.size() >= 2 && (text[0] == 'o' || text[0] == 'O') && (text[1] == 'k' || text[1] == 'K');
}

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A name typed into the Host File field: relative to the upload folder, never leaving it.
bool isFolderRelativeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    fs::path p(name);
    for (const fs::path& part : p)
        if (part == "..") return false;
    return name.find('\\') == std::string::npos;
}

bool hasControlCharacter(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32) return true;
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void setActive(UploadState& s, bool active) {
    if (s.activeChanged) s.activeChanged(active);
}

// "Error: upload stopped (<reason>): <n> lines kept in <.part>, board file <name>": the count and the
// kept file come first, and long names are shortened in the middle, so the line always says where
// the data is.
void reportKeptLocked(UploadState& s, const char* reasonKey) {
    const Catalogue& texts = *s.texts;
    std::string reason = msgText(texts, reasonKey);
    std::string bare = msgFormat(texts, "MupKept", reason.c_str(), s.lineCount, "", "");
    std::size_t budget = bare.size() < kMessageLineMax ? kMessageLineMax - bare.size() : 0;
    std::size_t targetShare = std::min<std::size_t>(s.targetName.size(), 24);
    std::string part = shortenMiddle(s.partPath, budget > targetShare ? budget - targetShare : budget);
    std::string target = shortenMiddle(s.targetName, budget > part.size() ? budget - part.size() : 0);
    std::string line = msgFormat(texts, "MupKept", reason.c_str(), s.lineCount, part.c_str(), target.c_str());
    s.out->termMessage(std::string_view(line).substr(0, kMessageLineMax));
}

// "Error: upload kept in <.part>: <host file> was not replaced (<why>)".
void reportNotReplacedLocked(UploadState& s, const std::string& why) {
    std::string bare = msgFormat(*s.texts, "MupNoReplace", "", "", why.c_str());
    std::size_t budget = bare.size() < kMessageLineMax ? kMessageLineMax - bare.size() : 0;
    std::string part = shortenMiddle(s.partPath, budget / 2 + budget % 2);
    std::string host = shortenMiddle(s.fileHostPath, budget - part.size());
    std::string line = msgFormat(*s.texts, "MupNoReplace", part.c_str(), host.c_str(), why.c_str());
    s.out->termMessage(std::string_view(line).substr(0, kMessageLineMax));
}

// "Error open <path>: <why>", the path shortened so that the reason is read.
void reportOpenFailed(UploadState& s, const std::string& path, const std::string& why) {
    std::string head = msgText(*s.texts, "MerOp") + " ";
    std::size_t fixed = head.size() + 2 + why.size();
    std::string line = head + shortenMiddle(path, fixed < kMessageLineMax ? kMessageLineMax - fixed : 0) + ": " + why;
    s.out->termMessage(std::string_view(line).substr(0, kMessageLineMax));
}

HostFileStamp stampOf(const std::string& path) {
    HostFileStamp st;
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return st;
    st.exists = true;
    st.size = fs::is_regular_file(status) ? fs::file_size(path, ec) : 0;
    st.modified = static_cast<std::int64_t>(fs::last_write_time(path, ec).time_since_epoch().count());
    return st;
}

// A ".part" name beside the host file that no file has yet: "<host>.part", else "<host>.<n>.part".
std::string freePartPath(const std::string& hostPath) {
    std::error_code ec;
    std::string path = hostPath + ".part";
    for (int n = 1; n < 1000 && fs::exists(fs::symlink_status(path, ec)); ++n)
        path = hostPath + "." + std::to_string(n) + ".part";
    return path;
}

// The check every host path goes through before anything is written: the host name lies inside its
// folder (the upload folder unless the file dialog chose another) and the path is that folder and name.
bool hostPathAllowedLocked(UploadState& s) {
    if (isFolderRelativeName(s.hostName) && s.hostPath == joinPath(s.hostFolder, s.hostName)) return true;
    std::string line = msgFormat(*s.texts, "MupBadHost", s.hostName.c_str(), s.hostFolder.c_str());
    s.out->termMessage(std::string_view(line).substr(0, kMessageLineMax));
    return false;
}

// A name typed or sent by the board: the host file of that name inside the upload folder.
void setHostNameLocked(UploadState& s, const std::string& name) {
    s.hostName = name;
    s.hostFolder = s.folder;
    s.hostPath = joinPath(s.folder, name);
    ++s.revision;
}

// Close the host file of an upload that did not complete. Keeps what was received in the ".part"
// file and says so.
void abandonLocked(UploadState& s, const char* reasonKey) {
    if (!s.file) return;
    std::fclose(s.file);
    s.file = nullptr;
    s.skipping = false;
    reportKeptLocked(s, reasonKey);
    s.appendMode = true;
    ++s.revision;
    setActive(s, false);
}

// The board ended its output before any data line: whatever its words, it sent no file. Nothing
// is written: the ".part" goes (unless it holds an earlier upload's records, already reported as
// kept) and the host file stays as it was, or is not created.
void noDataLocked(UploadState& s) {
    std::error_code ec;
    if (!s.partInherited) fs::remove(s.partPath, ec);
    std::string bare = msgFormat(*s.texts, "MupNoData", "", "");
    std::size_t budget = bare.size() < kMessageLineMax ? kMessageLineMax - bare.size() : 0;
    std::string target = shortenMiddle(s.targetName, std::min<std::size_t>(budget / 2, 60));
    std::string host = shortenMiddle(s.fileHostPath, budget - target.size());
    std::string line = msgFormat(*s.texts, "MupNoData", target.c_str(), host.c_str());
    s.out->termMessage(std::string_view(line).substr(0, kMessageLineMax));
}

// The board ended its output: the ".part" file becomes the host file it was made for, in append
// mode only while that file is still what was copied (else the ".part" is kept and reported).
void completeLocked(UploadState& s, const std::string& endLine) {
    std::FILE* f = s.file;
    s.file = nullptr;
    s.skipping = false;
    s.out->termMessage(endLine);
    if (std::fclose(f) != 0) {
        reportKeptLocked(s, "MupWriteErr");
    } else if (!s.sawData) {
        noDataLocked(s);
    } else if (s.partIsCopy && stampOf(s.fileHostPath) != s.hostStamp) {
        reportNotReplacedLocked(s, msgText(*s.texts, "MupChanged"));
    } else {
        std::error_code ec;
        fs::rename(s.partPath, s.fileHostPath, ec);
        if (ec) {
            reportNotReplacedLocked(s, ec.message());
        } else {
            termMessagef(*s.out, "upload %s -> %s: %d lines", s.targetName.c_str(), s.fileHostPath.c_str(),
                         s.lineCount);
            if (s.stopSent) printText(*s.out, *s.texts, "MupCut");
        }
    }
    s.appendMode = true;
    ++s.revision;
    setActive(s, false);
}

// Open the ".part" file of the host path (in append mode a copy of the host file first). Prints
// why and returns nullptr on failure. A running upload is ended first, so its file never leaks.
std::FILE* openPartLocked(UploadState& s, bool append) {
    // An append upload still running into the same file hands its ".part" on: appending continues it.
    bool continuing = false;
    if (s.file) {
        continuing = append && s.partIsCopy && s.fileHostPath == s.hostPath && s.lineCount > 0;
        abandonLocked(s, "MupRestart");
    }
    if (!hostPathAllowedLocked(s)) return nullptr;
    std::error_code ec;
    fs::path parent = fs::path(s.hostPath).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    s.partInherited = continuing;
    if (!continuing) {
        s.partPath = freePartPath(s.hostPath);
        s.fileHostPath = s.hostPath;
        s.partIsCopy = append;
        s.hostStamp = stampOf(s.hostPath);
        if (append && s.hostStamp.exists && !fs::copy_file(s.hostPath, s.partPath, ec)) {
            reportOpenFailed(s, s.hostPath, ec ? ec.message() : std::string("copy failed"));
            fs::remove(s.partPath, ec);
            return nullptr;
        }
    }
    std::FILE* f = std::fopen(s.partPath.c_str(), append ? "ab" : "wb");
    if (!f) {
        int error = errno;
        reportOpenFailed(s, s.hostPath, std::strerror(error));
        if (!continuing) fs::remove(s.partPath, ec);
    }
    return f;
}

std::int64_t clockNow(const UploadState& s) {
    if (s.clockMs) return s.clockMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Make the upload active with its open file.
void activateLocked(UploadState& s, std::FILE* f, bool append, bool binary, const std::string& command) {
    if (s.file) abandonLocked(s, "MupRestart");
    s.file = f;
    s.binary = binary;
    s.appendMode = append;
    s.lineCount = 0;
    s.sawData = false;
    s.skipping = true;
    s.stopSent = false;
    s.sentCommand = command;
    s.bytesReceived = 0;
    s.resumed = !s.resumePoint.empty();
    s.startedMs = s.lastLineMs = clockNow(s);
    s.progressShown = true;
    ++s.revision;
    setActive(s, true);
}

// Read and drop what the board answers at the old speed (its "Ok" to "bi="), until it is quiet.
void dropAnswer(TransferLink& link) {
    if (link.readByte(200) < 0) return;
    for (int i = 0; i < 64 && link.readByte(50) >= 0; ++i) {
    }
}

void storeRecordLocked(UploadState& s, std::string_view data) {
    bool ok = true;
    if (s.binary) {
        std::string bytes;
        for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
            int hi = hexValue(data[i]), lo = hexValue(data[i + 1]);
            if (hi < 0 || lo < 0) break;
            bytes += static_cast<char>(hi * 16 + lo);
        }
        ok = std::fwrite(bytes.data(), 1, bytes.size(), s.file) == bytes.size();
    } else {
        ok = std::fwrite(data.data(), 1, data.size(), s.file) == data.size() && std::fputc('\n', s.file) != EOF;
    }
    if (!ok) {
        abandonLocked(s, "MupWriteErr");
        s.link->write(" ", 1);  // ask the board to end its output
        return;
    }
    recordRingAdd(s.ring, data);
    ++s.lineCount;
    ++s.revision;
    if (!s.binary) {
        if (std::size_t n = timeStampPrefix(data)) {
            s.resumePoint.assign(data.substr(0, n));
            s.skipPrefix.clear();
        } else if (std::size_t m = counterPrefix(data)) {
            s.skipPrefix.assign(data.substr(0, m));
        }
    }
}

}  // namespace

UploadState::~UploadState() {
    if (file) std::fclose(file);
}

bool isPlainUploadName(const std::string& name) {
    return !name.empty() && name != "." && name.find_first_of("/\\") == std::string::npos &&
           name.find("..") == std::string::npos && !hasControlCharacter(name);
}

void uploadSetup(UploadState& s, const std::string& folder, const std::string& dataFileName) {
    std::lock_guard lock(s.mutex);
    s.folder = folder;
    s.hostFolder = folder;
    s.hostName = dataFileName;
    s.targetName = dataFileName;
    s.hostPath = joinPath(folder, dataFileName);
    ++s.revision;
}

void uploadRefresh(UploadState& s) {
    std::string path;
    {
        std::lock_guard lock(s.mutex);
        path = s.hostPath;
    }
    ResumePoint point = resumePointOfFile(path);
    std::lock_guard lock(s.mutex);
    s.resumePoint = point.timeStamp.substr(0, 100);
    s.skipPrefix = point.skipPrefix.substr(0, 100);
    ++s.revision;
}

bool uploadTakeHostName(UploadState& s, const std::string& field) {
    std::lock_guard lock(s.mutex);
    std::string name = field.substr(0, 500);
    if (name == s.hostName) return true;
    if (!isFolderRelativeName(name)) return false;
    setHostNameLocked(s, name);
    return true;
}

void uploadChooseHostFile(UploadState& s, const std::string& path) {
    std::lock_guard lock(s.mutex);
    s.hostPath = path;
    std::size_t slash = path.find_last_of("/\\");
    s.hostName = slash == std::string::npos ? path : path.substr(slash + 1);
    s.hostFolder = slash == std::string::npos ? std::string() : slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
    s.targetName = s.hostName;
    ++s.revision;
}

int uploadStart(UploadState& s, const UploadRequest& request) {
    std::string command;
    std::FILE* f = nullptr;
    {
        std::lock_guard lock(s.mutex);
        std::string loadFrom = request.loadFrom.substr(0, 100);
        if (loadFrom.empty() || static_cast<unsigned char>(loadFrom[0]) <= ' ') {
            s.resumePoint.clear();
            s.skipPrefix.clear();
        } else {
            s.resumePoint = loadFrom;
        }
        std::string target = request.targetName.substr(0, 300);
        if (target.empty() || hasControlCharacter(target) || target.find(' ') != std::string::npos) {
            printTextDetail(*s.out, *s.texts, "MupBadTarget", "\"" + shortenMiddle(target, 120) + "\"");
            return 0;
        }
        std::string hostName = request.hostName.substr(0, 500);
        if (hostName != s.hostName) {
            if (!isFolderRelativeName(hostName)) {
                std::string line = msgFormat(*s.texts, "MupBadHost", hostName.c_str(), s.folder.c_str());
                s.out->termMessage(std::string_view(line).substr(0, kMessageLineMax));
                return 0;
            }
            setHostNameLocked(s, hostName);
        }
        s.targetName = target;
        f = openPartLocked(s, request.append);
        if (!f) return 0;
        if (!request.sendCommand) {
            activateLocked(s, f, request.append, request.binary, {});
            return 1;
        }
        command = (request.binary ? "up -b " : "up ") + s.targetName;
        if (!s.resumePoint.empty()) command += " " + s.resumePoint;
    }

    // The speed switch holds the link, so the board's "Ok" to "bi=" never reaches the upload.
    TransferLink& link = *s.link;
    if (request.fast && link.baud() != 115200 && !link.isNetwork()) {
        int previous;
        {
            TakenLink hold(link);
            link.sendCommand("bi=115200");
            dropAnswer(link);
            previous = link.setBaud(115200);
        }
        std::lock_guard lock(s.mutex);
        if (previous > 0 && s.savedBaud == 0) s.savedBaud = previous;
    }
    {
        std::lock_guard lock(s.mutex);
        activateLocked(s, f, request.append, request.binary, command);
    }
    s.out->termMessage(command);
    if (!link.writeText(command + "\n")) {
        std::lock_guard lock(s.mutex);
        abandonLocked(s, "MupNoSend");
        return 0;
    }
    return 1;
}

void uploadLine(UploadState& s, const std::string& line) {
    std::unique_lock lock(s.mutex);
    if (startsWith(line, "up ")) {
        if (s.file && s.lineCount == 0 && line == s.sentCommand) return;  // the board's echo
        std::size_t at = 3;
        while (at < line.size() && line[at] == ' ') ++at;
        std::size_t end = at;
        while (end < line.size() && static_cast<unsigned char>(line[end]) > ' ') ++end;
        std::string name = line.substr(at, std::min<std::size_t>(end - at, 500));
        if (!isPlainUploadName(name)) {
            std::string text = msgFormat(*s.texts, "MupBadName", shortenMiddle(name, 120).c_str());
            s.out->termMessage(std::string_view(text).substr(0, kMessageLineMax));
            return;
        }
        s.resumePoint.clear();
        s.skipPrefix.clear();
        s.targetName = name;
        // The capture lands in the upload folder under the board's name, whatever the field held.
        setHostNameLocked(s, name);
        if (std::FILE* f = openPartLocked(s, true)) activateLocked(s, f, true, false, {});
        return;
    }

    if (!s.file) {
        if (auto size = cardListingSize(line, s.targetName)) {  // "ls" in the terminal
            s.listedSize = size;
            s.listedName = s.targetName;
        }
        s.chartFlag = startsWith(line, ">");
        if (s.chartFlag) recordRingAdd(s.ring, std::string_view(line).substr(1));
        if (s.savedBaud != 0 && startsWithOk(line)) {
            int baud = s.savedBaud;
            s.savedBaud = 0;
            lock.unlock();
            // On the receive thread, which reads nothing else meanwhile: the board's answer at the
            // old speed is dropped before the port follows it.
            s.link->sendCommand(strFormat("bi=%d", baud));
            dropAnswer(*s.link);
            s.link->setBaud(baud);
        }
        return;
    }

    if (!startsWith(line, ">")) {
        if (s.lineCount == 0 && line == s.sentCommand) return;  // the board's echo
        completeLocked(s, line);
        return;
    }

    s.sawData = true;
    std::string_view data = std::string_view(line).substr(1);
    s.bytesReceived += s.binary ? data.size() / 2 : data.size() + 1;
    s.lastLineMs = clockNow(s);
    if (s.skipping) {
        if (s.skipPrefix.size() < 3) {
            s.skipping = false;
        } else if (data.substr(0, 3) != std::string_view(s.skipPrefix).substr(0, 3)) {
            return;
        } else {
            s.skipping = false;
            return;  // that record is already in the host file
        }
    }
    storeRecordLocked(s, data);
}

void uploadStop(UploadState& s) {
    std::lock_guard lock(s.mutex);
    if (!s.file && !s.chartFlag) return;
    if (s.file) s.stopSent = true;
    s.link->write(" ", 1);
}

void uploadCheckLink(UploadState& s) {
    std::lock_guard lock(s.mutex);
    if (s.file && !s.link->isOpen()) abandonLocked(s, "MupLinkLost");
}

void uploadAbandon(UploadState& s, const char* reasonKey) {
    std::lock_guard lock(s.mutex);
    abandonLocked(s, reasonKey);
}

bool uploadActive(const UploadState& s) {
    std::lock_guard lock(s.mutex);
    return s.file != nullptr;
}

UploadView uploadView(const UploadState& s) {
    std::lock_guard lock(s.mutex);
    UploadView v;
    v.hostName = s.hostName;
    v.hostPath = s.hostPath;
    v.hostDir = directoryOf(s.hostPath);
    v.targetName = s.targetName;
    v.resumePoint = s.resumePoint;
    v.appendMode = s.appendMode;
    v.active = s.file != nullptr;
    v.lineCount = s.lineCount;
    v.revision = s.revision;
    if (s.progressShown) {
        const std::int64_t end = s.file ? clockNow(s) : s.lastLineMs;
        // The listed size is the whole file: it says how far a fresh upload of that file is, not
        // a resumed one, which receives only the records after its resume point.
        std::optional<std::uint64_t> total;
        if (s.listedName == s.targetName && !s.resumed) total = s.listedSize;
        v.progress = uploadProgressText(*s.texts, s.bytesReceived, end - s.startedMs, total);
    }
    return v;
}
