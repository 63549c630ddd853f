/*
 * Reads a bitmap in stages. Both headers are read at fixed offsets, then size, format and data
 * extent are checked against the file's real size. The palette is read next, then the grid is
 * allocated and rows are read from the data offset. Each failure returns an error text at once,
 * and the picture is built in a local that is moved into image only after the last row.
 */
#include "bitmap_reader.h"

#include "text_append.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <sys/stat.h>

namespace glyph {
namespace {

// The file header, then the smallest accepted info header, and the largest info header size
// accepted.
constexpr long long kFileHeaderSize = 14;
constexpr long long kInfoHeaderSize = 40;
constexpr long long kLargestHeaderSize = 1024;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Little-endian; the top byte is cast first so shifting it by 24 stays unsigned.
std::uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Returns false on a failed seek or a short read.
bool readAt(std::FILE* f, long long offset, unsigned char* buf, std::size_t n) {
    if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    return std::fread(buf, 1, n, f) == n;
}

// Packs into 0x00BBGGRR from the file's blue, green, red byte order.
std::uint32_t colourOf(unsigned char blue, unsigned char green, unsigned char red) {
    return red | (green << 8) | (static_cast<std::uint32_t>(blue) << 16);
}

}  // namespace

std::string readBitmap(BitmapImage& image, const std::string& path) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return "Error open get <" + path + ">";

    struct stat st {};
    // fstat rejects folders and other non-regular files, and gives the size all later bounds
    // checks use.
    if (fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) return "Error open get <" + path + ">";
    const long long fileSize = st.st_size;

    unsigned char head[kFileHeaderSize + kInfoHeaderSize];
    // The 54 bytes of both headers must exist before any field is read.
    if (fileSize < static_cast<long long>(sizeof head) || !readAt(file.get(), 0, head, sizeof head))
        return "Error read header <" + path + ">";
    if (head[0] != 'B' || head[1] != 'M') return "Error not a bitmap <" + path + ">";

    // Fields at offsets 10, 14, 18, 22, 28 and 30 of the combined headers.
    const long long dataOffset = le32(head + 10);
    const long long headerSize = le32(head + 14);
    const std::int32_t rawWidth = static_cast<std::int32_t>(le32(head + 18));
    const std::int32_t rawHeight = static_cast<std::int32_t>(le32(head + 22));
    const int bits = le16(head + 28);
    const std::uint32_t compression = le32(head + 30);

    // Version 4 and 5 headers are longer; the palette follows the header's own size.
    if (headerSize < kInfoHeaderSize || headerSize > kLargestHeaderSize || kFileHeaderSize + headerSize > fileSize) {
        std::string err = "Error bitmap header size ";
        appendDec(err, headerSize);
        return err;
    }
    if (bits != 1 && bits != 4 && bits != 24) {
        std::string err = "Unsupported pix size ";
        appendDec(err, bits);
        return err;
    }
    if (compression != 0) {
        std::string err = "Unsupported compression ";
        appendDec(err, compression);
        return err;
    }

    const long long width = rawWidth;
    // A negative height marks top-down rows; its magnitude is taken in long long so negating
    // INT32_MIN cannot overflow.
    const long long height = rawHeight < 0 ? -static_cast<long long>(rawHeight) : rawHeight;
    // Limits are checked before anything is allocated; with each side at most 32768, width *
    // height cannot overflow long long.
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
        width * height > kMaxBitmapPixels) {
        std::string err = "Error bitmap size ";
        appendDec(err, rawWidth);
        err += " x ";
        appendDec(err, rawHeight);
        return err;
    }
    const bool topDown = rawHeight < 0;

    // Bits per row are rounded up to bytes, then to a multiple of 4. For 1 bit at width 10: 17 / 8
    // = 2 bytes, padded to 4. For 24 bits at width 5: 15 bytes, padded to 16.
    const long long rowSize = ((bits * width + 7) / 8 + 3) / 4 * 4;
    // All pixel rows must lie inside the file, so the row loop can only fail on a read error.
    if (dataOffset + rowSize * height > fileSize) return "Error read data <" + path + ">";

    BitmapImage result;
    result.width = static_cast<int>(width);
    result.height = static_cast<int>(height);
    result.bitsPerPixel = bits;

    // The palette lies between the header and the pixel data.
    const long long paletteStart = kFileHeaderSize + headerSize;
    // The palette space runs from the header's end to the data offset, clipped to the file and to
    // 16 four-byte entries. For example, header size 40 and data offset 118 give 64 bytes, 16
    // entries. Data offset 62 gives 8 bytes, 2 entries. A negative span gives none.
    long long paletteBytes = std::min(dataOffset, fileSize) - paletteStart;
    paletteBytes = std::max(0LL, std::min(paletteBytes, 64LL)) / 4 * 4;
    unsigned char paletteRaw[64] = {};
    if (paletteBytes > 0 && !readAt(file.get(), paletteStart, paletteRaw, static_cast<std::size_t>(paletteBytes)))
        return "Error read header <" + path + ">";
    // Each entry is stored as blue, green, red, reserved; entries beyond the bytes read stay 0,
    // black.
    for (int i = 0; i < 16; ++i)
        result.palette[i] = colourOf(paletteRaw[4 * i], paletteRaw[4 * i + 1], paletteRaw[4 * i + 2]);

    std::vector<unsigned char> row;
    try {
        // Catching bad_alloc turns a failed allocation into an error text and leaves image
        // unchanged.
        result.pixels.assign(static_cast<std::size_t>(width * height), kBlack);
        row.resize(static_cast<std::size_t>(rowSize));
    } catch (const std::bad_alloc&) {
        return "error alloc memory";
    }

    if (fseeko(file.get(), static_cast<off_t>(dataOffset), SEEK_SET) != 0) return "Error read data <" + path + ">";
    for (int i = 0; i < result.height; ++i) {
        if (std::fread(row.data(), 1, row.size(), file.get()) != row.size()) return "Error read data <" + path + ">";
        // Bottom-up files store the bottom row first, which is grid row 0; top-down files are
        // flipped into that order.
        const int gridRow = topDown ? result.height - 1 - i : i;
        std::uint32_t* out = result.pixels.data() + static_cast<std::size_t>(gridRow) * result.width;
        for (int x = 0; x < result.width; ++x) {
            switch (bits) {
            case 1:
                // One bit per pixel, most significant bit leftmost; a set bit is white and a clear
                // bit black, with the palette ignored.
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? kWhite : kBlack;
                break;
            case 4: {
                const unsigned char byte = row[x >> 1];
                // The high nibble is the left pixel of each pair.
                out[x] = result.palette[(x & 1) ? (byte & 0x0F) : (byte >> 4)];
                break;
            }
            default:
                // Each pixel is stored as blue, green, red.
                out[x] = colourOf(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
                break;
            }
        }
    }

    // Reached only after every row was read, so on any error the caller's picture stays as it was.
    image = std::move(result);
    return {};
}

}  // namespace glyph
