#include "transfer/data_upload.h"

#include <filesystem>
#include <system_error>

#include "transfer/transfer_messages.h"
#include "transfer/upload_prefix.h"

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

// Close the host file of an upload that did not complete. Keeps what was received in the ".part"
// file and says so.
void abandonLocked(UploadState& s, const char* reason) {
    if (!s.file) return;
    std::fclose(s.file);
    s.file = nullptr;
    s.skipping = false;
    termMessagef(*s.out, "Error: upload %s stopped (%s): %d lines kept in %s", s.targetName.c_str(), reason,
                 s.lineCount, s.partPath.c_str());
    s.appendMode = true;
    ++s.revision;
    setActive(s, false);
}

// The board ended its output: the ".part" file becomes the host file.
void completeLocked(UploadState& s, const std::string& endLine) {
    std::FILE* f = s.file;
    s.file = nullptr;
    s.skipping = false;
    s.out->termMessage(endLine);
    if (std::fclose(f) != 0) {
        termMessagef(*s.out, "Error: upload %s stopped (write error): %d lines kept in %s", s.targetName.c_str(),
                     s.lineCount, s.partPath.c_str());
    } else {
        std::error_code ec;
        fs::rename(s.partPath, s.hostPath, ec);
        if (ec) {
            termMessagef(*s.out, "Error: %s cannot replace %s: %s", s.partPath.c_str(), s.hostPath.c_str(),
                         ec.message().c_str());
        } else {
            termMessagef(*s.out, "upload %s -> %s: %d lines", s.targetName.c_str(), s.hostPath.c_str(),
                         s.lineCount);
            if (s.stopSent) s.out->termMessage("The upload was stopped before the end of the file");
        }
    }
    s.appendMode = true;
    ++s.revision;
    setActive(s, false);
}

// Open the ".part" file of the host path (in append mode a copy of the host file first). Prints
// MerOp and returns nullptr on failure. A running upload is ended first, so its file never leaks.
std::FILE* openPartLocked(UploadState& s, bool append) {
    // An upload still running into the same file hands its ".part" on: appending continues it.
    bool continuing = false;
    if (s.file) {
        continuing = s.partPath == s.hostPath + ".part" && s.lineCount > 0;
        abandonLocked(s, "a new upload started");
    }
    std::error_code ec;
    fs::path parent = fs::path(s.hostPath).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    s.partPath = s.hostPath + ".part";
    bool ok = true;
    if (append && !continuing && fs::exists(s.hostPath, ec))
        ok = fs::copy_file(s.hostPath, s.partPath, fs::copy_options::overwrite_existing, ec);
    std::FILE* f = ok ? std::fopen(s.partPath.c_str(), append ? "ab" : "wb") : nullptr;
    if (!f) {
        printTextDetail(*s.out, *s.texts, "MerOp", s.hostPath);
        fs::remove(s.partPath, ec);
    }
    return f;
}

// Make the upload active with its open file.
void activateLocked(UploadState& s, std::FILE* f, bool append, bool binary, const std::string& command) {
    if (s.file) abandonLocked(s, "a new upload started");
    s.file = f;
    s.binary = binary;
    s.appendMode = append;
    s.lineCount = 0;
    s.skipping = true;
    s.stopSent = false;
    s.sentCommand = command;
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
        abandonLocked(s, "write error");
        s.link->write(" ", 1);   // ask the board to end its output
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

void uploadTakeHostName(UploadState& s, const std::string& field) {
    std::lock_guard lock(s.mutex);
    std::string name = field.substr(0, 500);
    if (name == s.hostName) return;
    // A name leaving the upload folder is not taken: Start then sees a new name and refuses it.
    if (!isFolderRelativeName(name)) return;
    s.hostName = name;
    s.hostPath = joinPath(s.folder, name);
    ++s.revision;
}

void uploadChooseHostFile(UploadState& s, const std::string& path) {
    std::lock_guard lock(s.mutex);
    s.hostPath = path;
    std::size_t slash = path.find_last_of("/\\");
    s.hostName = slash == std::string::npos ? path : path.substr(slash + 1);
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
            termMessagef(*s.out, "Error: target file name \"%s\" refused", target.c_str());
            return 0;
        }
        std::string hostName = request.hostName.substr(0, 500);
        if (hostName != s.hostName) {
            if (!isFolderRelativeName(hostName)) {
                termMessagef(*s.out, "Error: host file %s must lie inside %s", hostName.c_str(), s.folder.c_str());
                return 0;
            }
            s.hostName = hostName;
            s.hostPath = joinPath(s.folder, hostName);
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
        abandonLocked(s, "the command could not be sent");
        return 0;
    }
    return 1;
}

void uploadLine(UploadState& s, const std::string& line) {
    std::unique_lock lock(s.mutex);
    if (startsWith(line, "up ")) {
        if (s.file && s.lineCount == 0 && line == s.sentCommand) return;   // the board's echo
        std::size_t at = 3;
        while (at < line.size() && line[at] == ' ') ++at;
        std::size_t end = at;
        while (end < line.size() && static_cast<unsigned char>(line[end]) > ' ') ++end;
        std::string name = line.substr(at, std::min<std::size_t>(end - at, 500));
        if (!isPlainUploadName(name)) {
            termMessagef(*s.out, "Error: upload file name %s refused: not a plain file name", name.c_str());
            return;
        }
        s.resumePoint.clear();
        s.skipPrefix.clear();
        s.targetName = name;
        if (name != s.hostName) {
            s.hostName = name;
            s.hostPath = joinPath(s.folder, name);
        }
        if (std::FILE* f = openPartLocked(s, true)) activateLocked(s, f, true, false, {});
        return;
    }

    if (!s.file) {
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
        if (s.lineCount == 0 && line == s.sentCommand) return;   // the board's echo
        completeLocked(s, line);
        return;
    }

    std::string_view data = std::string_view(line).substr(1);
    if (s.skipping) {
        if (s.skipPrefix.size() < 3) {
            s.skipping = false;
        } else if (data.substr(0, 3) != std::string_view(s.skipPrefix).substr(0, 3)) {
            return;
        } else {
            s.skipping = false;
            return;   // that record is already in the host file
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
    if (s.file && !s.link->isOpen()) abandonLocked(s, "the link was lost");
}

void uploadAbandon(UploadState& s, const char* reason) {
    std::lock_guard lock(s.mutex);
    abandonLocked(s, reason);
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
    return v;
}
