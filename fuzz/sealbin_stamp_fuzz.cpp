// sealbin on any image: a binary image is padded and stamped so that its 32-bit word sum is the
// check value and its length a multiple of 4096, its own bytes unchanged; an Intel-hex image is
// loaded, stamped and written back, and the written text, read again, has the check value as its
// 16-bit checksum over the memory size. Both through the program's own entry as well.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "check_values.h"
#include "fuzz_support.h"
#include "seal_image.h"

using namespace vorn::fuzz;
using namespace vorn::sealbin;
namespace check = vorn::check;

namespace {

void checkBinary(const std::string& original, const std::string& sealed, std::uint32_t checkValue) {
    FUZZ_CHECK(sealed.size() >= original.size() && sealed.size() % 4096 == 0);
    FUZZ_CHECK(sealed.compare(0, original.size(), original) == 0);
    FUZZ_CHECK(sealed.size() < original.size() + 4096 + 4);
    FUZZ_CHECK(check::binaryImageChecksum(reinterpret_cast<const unsigned char*>(sealed.data()), sealed.size()) ==
               checkValue);
}

void checkHexText(const std::string& text, std::uint32_t words, std::uint32_t checkValue) {
    std::vector<unsigned char> memory(kHexBufferSize, 0xFF);
    std::string error;
    FUZZ_CHECK(loadHexRecords(text, memory, error));
    FUZZ_CHECK(check::hexImageChecksum(memory.data(), 2 * static_cast<std::size_t>(words)) == (checkValue & 0xFFFF));
}

std::string hexText(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t mode = in.byte();
    const std::uint32_t checkValue = in.u32();
    const std::uint32_t words = in.range(1, kMaxMemoryWords);
    const std::string image = in.rest();
    std::string console;

    if (mode & 1) {
        std::string sealed = image;
        sealBinaryImage(sealed, checkValue);
        checkBinary(image, sealed, checkValue);
        if (mode & 2) {
            static const std::string path = scratchPath("image.bin");
            writeWholeFile(path, image);
            FUZZ_CHECK(runSealbin({"sealbin", path, hexText(checkValue)}, console) == 0);
            checkBinary(image, readWholeFile(path), checkValue);
        }
        return 0;
    }

    std::vector<unsigned char> memory(kHexBufferSize, 0xFF);
    std::string error;
    const bool loaded = loadHexRecords(image, memory, error);
    if (loaded) {
        stampHexMemory(memory, words, checkValue);
        FUZZ_CHECK(check::hexImageChecksum(memory.data(), 2 * static_cast<std::size_t>(words)) ==
                   (checkValue & 0xFFFF));
        checkHexText(sealedHexText(memory, words), words, checkValue);
    } else {
        FUZZ_CHECK(!error.empty());
    }
    if (mode & 2) {
        static const std::string inPath = scratchPath("image.hex");
        static const std::string outPath = scratchPath("sealed.hex");
        writeWholeFile(inPath, image);
        std::remove(outPath.c_str());
        const int status = runSealbin({"sealbin", inPath, outPath, hexText(words), hexText(checkValue)}, console);
        FUZZ_CHECK((status == 0) == loaded);
        if (status == 0) checkHexText(readWholeFile(outPath), words, checkValue);
    }
    return 0;
}
