// The boot loaders VornTerm knows: for each one the board model it serves, its flash page (block)
// size and count, its baud rate, the banner line it prints on entering download mode, and the check
// value an image for it must have.
//
// The firmware download looks an image's checksum up here (bootRowForCheck) to learn which board it
// is for and how to send it; banner recognition matches received lines against the banners. The
// check values come from buildtools/sealbin/check_values.h, which sealbin shares, so images sealed
// by the build are recognised here. The last row ("Download sam256") ends every search: its check
// value is 0, its model '?' is what an unknown image is taken for, and its banner is never matched.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct BootLoaderRow {
    std::uint32_t checkValue;  // 0 only in the end row
    char model;                // '2', 'E', 'F', 'S'; '?' in the end row
    int blockSize;             // image bytes per block (one flash page)
    int blockCount;            // blocks of a complete image
    int baud;                  // serial speed of the boot loader
    std::string_view banner;   // the line the boot loader announces itself with
};

// Every row, the end row last.
std::span<const BootLoaderRow> bootLoaderTable();
// The end row ("Download sam256"): unknown images, and the ROM-monitor page size and baud.
const BootLoaderRow& bootLoaderEndRow();
// The first row whose check value equals checksum; the end row when none does.
const BootLoaderRow& bootRowForCheck(std::uint32_t checksum);
// The row whose banner equals line exactly (case-sensitive); nullptr when none (the end row never
// matches).
const BootLoaderRow* bootRowForBanner(std::string_view line);
