// Speed of the conversion core on LCD-sized pictures and a long font strip:
// reading a bitmap file, rendering C source and re-spacing a font.
#include "bitmap_reader.h"
#include "bmp_fixture.h"
#include "source_writer.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace glyph;

// Created once on the first call and then shared by every benchmark below, so all of their
// pictures land in one temporary folder that main removes after the runs.
const std::string& benchDir() {
    static const std::string dir = testing::makeTempDir();
    return dir;
}

// Each benchmark writes under a fixed name, so a later run of the same benchmark overwrites the
// file left by an earlier one.
std::string writePicture(const testing::BmpParams& bmpParams, const std::string& name) {
    const std::string path = benchDir() + "/" + name;
    testing::writeBinaryFile(path, testing::makeBmp(bmpParams));
    return path;
}

// Builds a 320 x 240 picture of the given bit depth with a 16-entry grey palette rising in equal
// steps. For 24 bits each pixel is its index times a constant, kept to the low 24 bits, which
// gives varied colours. For 1 bit the pixels alternate 0 and 1, and for 4 bits they cycle 0 to 15.
testing::BmpParams lcdPicture(int bits) {
    testing::BmpParams bmpParams;
    bmpParams.bits = bits;
    bmpParams.width = 320;
    bmpParams.height = 240;
    for (int i = 0; i < 16; ++i) bmpParams.palette[i] = 0x111111u * static_cast<std::uint32_t>(i);
    for (int i = 0; i < 320 * 240; ++i)
        bmpParams.pixels.push_back(bits == 24 ? static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF
                                              : static_cast<std::uint32_t>(i % (bits == 1 ? 2 : 16)));
    return bmpParams;
}

void ReadBitmap(benchmark::State& st) {
    // The file is written once, before timing starts, so only the reads are measured.
    const std::string path = writePicture(lcdPicture(static_cast<int>(st.range(0))), "read.bmp");
    BitmapImage image;
    for (auto _ : st) {
        benchmark::DoNotOptimize(readBitmap(image, path));
    }
    // Items are pixels, so the reported rate is pixels read per second.
    st.SetItemsProcessed(st.iterations() * 320 * 240);
}
BENCHMARK(ReadBitmap)->Arg(1)->Arg(4)->Arg(24)->Unit(benchmark::kMicrosecond);

void RenderSource(benchmark::State& st) {
    // range(0) picks the bit depth and range(1) the output mode, as listed in the Args below.
    GlyphState state;
    state.mode = static_cast<int>(st.range(1));
    readBitmap(state.image, writePicture(lcdPicture(static_cast<int>(st.range(0))), "render.bmp"));
    std::string text;
    for (auto _ : st) {
        benchmark::DoNotOptimize(renderSource(state, "img", text));
    }
    // The text is reused on each pass, so this reports the size of the last rendering only.
    st.counters["bytes"] = static_cast<double>(text.size());
    st.SetItemsProcessed(st.iterations() * 320 * 240);
}
BENCHMARK(RenderSource)
    ->Args({1, kModeHorz})
    ->Args({4, kModeColour})
    ->Args({24, kModeColour})
    ->Unit(benchmark::kMicrosecond);

void RenderFont(benchmark::State& st) {
    // 295 glyphs of 6 to 9 columns, 16 rows: a large proportional font.
    std::vector<int> widths;
    // The glyph widths cycle 6, 7, 8, 9.
    for (int i = 0; i < 295; ++i) widths.push_back(6 + i % 4);
    GlyphState state;
    state.mode = kModeFont;
    readBitmap(state.image, writePicture(testing::fontStrip(widths, 16, 8, 16), "font.bmp"));
    std::string text;
    for (auto _ : st) {
        benchmark::DoNotOptimize(renderSource(state, "font", text));
    }
    // Reports the strip's total width in columns.
    st.counters["columns"] = state.image.width;
}
BENCHMARK(RenderFont)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after every benchmark has finished.
    std::filesystem::remove_all(benchDir());
    return 0;
}
