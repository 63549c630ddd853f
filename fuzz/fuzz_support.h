// Shared pieces of the fuzz targets: a reader that takes typed values from the fuzzer's bytes,
// a check that aborts with a message (the fuzzer records the input as a crash), and a private
// scratch folder per process for the readers that only take a path.
//
// Each target is one file exporting LLVMFuzzerTestOneInput. Under -DVORN_FUZZ=ON it links with
// libFuzzer; in the normal build seed_driver.cpp gives it a main that runs every seed once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

namespace vorn::fuzz {

// Takes values from the front of the input; once it is used up every value is 0 or empty.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t remaining() const { return size_ - at_; }
    bool empty() const { return at_ >= size_; }

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool flag() { return (byte() & 1) != 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(u16()) | (static_cast<std::uint32_t>(u16()) << 16); }
    // A value in [low, high].
    std::uint32_t range(std::uint32_t low, std::uint32_t high) {
        std::uint32_t value = high - low > 0xFFFF ? u32() : high - low > 0xFF ? u16() : byte();
        return low + value % (high - low + 1);
    }
    // Bytes up to the next '\n' (dropped) or the end, at most max.
    std::string line(std::size_t max = 4096) {
        std::string text;
        while (at_ < size_ && data_[at_] != '\n' && text.size() < max) text += static_cast<char>(data_[at_++]);
        if (at_ < size_ && data_[at_] == '\n') ++at_;
        return text;
    }
    // A string of a length taken from the input (at most max).
    std::string text(std::size_t max) {
        std::size_t n = std::min<std::size_t>(range(0, static_cast<std::uint32_t>(max)), remaining());
        return bytes(n);
    }
    std::string bytes(std::size_t n) {
        n = std::min(n, remaining());
        std::string s(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return s;
    }
    std::string rest() { return bytes(remaining()); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// This process's scratch folder (made on first use, removed at exit), ending without '/'.
const std::string& scratchFolder();
// scratchFolder()/name.
std::string scratchPath(std::string_view name);
// Writes the bytes to path (whole file, replaced); aborts when it cannot.
void writeWholeFile(const std::string& path, std::string_view bytes);
// The whole file, or an empty string when it cannot be read.
std::string readWholeFile(const std::string& path);
// Removes everything inside folder (not folder itself).
void emptyFolder(const std::string& folder);

}  // namespace vorn::fuzz
