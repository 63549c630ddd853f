/*
 * Holds the fixed boot-loader rows and answers lookups by checksum and by banner. Each lookup is a
 * linear scan that stops before the end row, so that row serves only as the fallback.
 */
#include "transfer/boot_loader_table.h"

#include "check_values.h"

namespace {

using namespace vorn::check;

constexpr BootLoaderRow kRows[] = {
    {kCheckModel2, '2', 128, 252, 9600, "download"},      {kCheckModelE, 'E', 128, 248, 9600, "Download"},
    {kCheckModelE, 'E', 128, 248, 115200, "Download E"},  {kCheckModelF, 'F', 256, 248, 115200, "Download F"},
    {kCheckModelS, 'S', 256, 248, 115200, "Download S7"}, {0, '?', 256, 1024, 115200, "Download sam256"},
};
constexpr std::size_t kRowCount = sizeof kRows / sizeof kRows[0];

// The sealer's image sizes must be the boot loaders' application areas.
static_assert(hexImageBytesOf('2') == 128 * 252);
// Like the line above, these asserts tie the sealer's image size for 'E' and 'F' to blockSize
// times blockCount of their rows, so a table edit that breaks this fails to compile.
static_assert(hexImageBytesOf('E') == 128 * 248);
static_assert(hexImageBytesOf('F') == 256 * 248);

}  // namespace

std::span<const BootLoaderRow> bootLoaderTable() { return {kRows, kRowCount}; }

const BootLoaderRow& bootLoaderEndRow() { return kRows[kRowCount - 1]; }

const BootLoaderRow& bootRowForCheck(std::uint32_t checksum) {
    for (std::size_t i = 0; i + 1 < kRowCount; ++i)
        if (kRows[i].checkValue == checksum) return kRows[i];
    return bootLoaderEndRow();
}

const BootLoaderRow* bootRowForBanner(std::string_view line) {
    for (std::size_t i = 0; i + 1 < kRowCount; ++i)
        if (kRows[i].banner == line) return &kRows[i];
    return nullptr;
}
