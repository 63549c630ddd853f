// The data upload driven by any sequence of the page's actions (Host File typed, Start with any
// fields, Stop, the link lost) and of lines from the board (records, "up <name>", anything else).
// Whatever happens, the host file the upload holds lies inside the upload folder and nothing is
// written outside it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz_support.h"
#include "transfer/data_upload.h"
#include "transfer/fake_transfer_link.h"

using namespace vorn::fuzz;
namespace fs = std::filesystem;

namespace {

class QuietOutput : public TermOutput {
public:
    void termPutChar(char) override {}
    void termFlush() override {}
    void termMessage(std::string_view line) override { FUZZ_CHECK(line.size() < 100000); }
    void logWrite(char, std::string_view) override {}
};

// The sandbox: a deep chain of folders with the upload folder at its bottom, so that a name that
// climbs out of the upload folder lands in the sandbox where the check sees it.
struct Sandbox {
    std::string top = scratchPath("sandbox");
    std::string folder;
    Sandbox() {
        std::string path = top;
        for (int i = 0; i < 12; ++i) path += "/d" + std::to_string(i);
        folder = path + "/upload";
    }
    void reset() const {
        std::error_code ec;
        fs::remove_all(top, ec);
        fs::create_directories(folder, ec);
        FUZZ_CHECK(!ec);
        writeWholeFile(folder + "/vornlog.adc", "2008:03:05 14:07:09;1\n2008:03:05 14:07:10;2\n");
    }
    // The path lies in the upload folder or below it; the folder itself counts (a host name "."
    // names no file: its upload is kept in the ".part" file, and that lies inside too).
    bool inside(const std::string& path) const {
        const std::string normal = fs::path(path).lexically_normal().string();
        return normal.compare(0, folder.size() + 1, folder + "/") == 0;
    }
    // Every file in the sandbox lies inside the upload folder.
    void checkNothingOutside() const {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_directory()) continue;
            if (!inside(it->path().string())) std::fprintf(stderr, "written outside: %s\n", it->path().c_str());
            FUZZ_CHECK(inside(it->path().string()));
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Sandbox sandbox;
    sandbox.reset();
    FuzzInput in(data, size);

    FakeTransferLink link;
    QuietOutput out;
    Catalogue texts;
    UploadState s;
    s.link = &link;
    s.out = &out;
    s.texts = &texts;
    uploadSetup(s, sandbox.folder, "vornlog.adc");

    for (int step = 0; step < 64 && !in.empty(); ++step) {
        const std::uint8_t op = in.byte();
        switch (op % 10) {
        case 0:
            uploadTakeHostName(s, in.line(600));
            break;
        case 1: {
            UploadRequest r;
            const std::uint8_t f = in.byte();
            r.sendCommand = f & 1;
            r.fast = f & 2;
            r.binary = f & 4;
            r.append = f & 8;
            r.loadFrom = in.line(200);
            r.targetName = in.line(400);
            r.hostName = (f & 16) ? uploadView(s).hostName : in.line(600);
            uploadStart(s, r);
            break;
        }
        case 2:
            uploadStop(s);
            break;
        case 3:
            link.open = !link.open;
            uploadCheckLink(s);
            break;
        case 4:
            uploadRefresh(s);
            break;
        case 5:
            uploadAbandon(s, "fuzz");
            break;
        case 6:
            uploadLine(s, "up " + in.line(600));
            break;
        default:
            uploadLine(s, in.line(600));
            break;
        }
        const UploadView view = uploadView(s);
        if (!sandbox.inside(view.hostPath))
            std::fprintf(stderr, "host path outside the upload folder: %s\n", view.hostPath.c_str());
        FUZZ_CHECK(sandbox.inside(view.hostPath));
        FUZZ_CHECK(view.lineCount >= 0);
    }
    uploadAbandon(s, "the end");
    sandbox.checkNothingOutside();
    return 0;
}
