/*
 * Runs glyphgen. Leading options are parsed first. Then each named bitmap is either rendered as
 * source through renderSource, with a fonts[] table collected for C fonts, or turned into a grfw
 * command list in two passes over the files. All standard output goes through a Console: after one
 * write fails it writes nothing more and reports "Error write" once at the end. Any other error
 * flushes what was already written, prints one line to err and ends the run with status 1.
 */
#include "glyphgen_run.h"

#include "bitmap_reader.h"
#include "command_list.h"
#include "source_writer.h"
#include "text_append.h"

#include <string_view>

namespace glyph {
namespace {

// The value renderSource takes as a language. It is compared again to leave out the fonts[] table.
constexpr int kAssemblerLanguage = 2;  // "Assembler pour AVR"

struct Options {
    int mode = kModeHorz;
    int language = 0;  // C
    bool gnuAssembler = false;
    bool commandList = false;
    bool verbose = false;
    std::size_t firstImage = 0;
};

// A later option overrides an earlier one, so "-cl -c" still writes a command list, because -c
// does not clear commandList. An unknown argument ends the options and becomes the first image
// name.
Options parseOptions(const std::vector<std::string>& args) {
    Options opt;
    std::size_t i = 0;
    // Every argument but the last may be an option, up to the first that is none.
    for (; i + 1 < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-f") opt.mode = kModeFont;
        else if (a == "-c")
            opt.mode = kModeColour;
        else if (a == "-cl") {
            opt.mode = kModeColour;
            opt.commandList = true;
        } else if (a == "-v")
            opt.verbose = true;
        else if (a == "-asm" || a == "-gas") {
            opt.language = kAssemblerLanguage;
            opt.gnuAssembler = a == "-gas";
        } else
            break;
    }
    opt.firstImage = i;
    return opt;
}

// Wraps the two streams. ok_ records whether every write to out has succeeded so far.
class Console {
public:
    Console(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

    bool write(std::string_view text) {
        if (!ok_) return false;
        // Empty text is skipped. A short fwrite clears ok_, and every later write then returns
        // false without writing.
        if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out_) != text.size()) ok_ = false;
        return ok_;
    }

    // Flushes the output; a failed write anywhere is reported as an error.
    bool finish() {
        // The flush catches failures that buffered writes only reveal at flush time, such as a
        // write to /dev/full.
        if (std::fflush(out_) != 0 || std::ferror(out_)) ok_ = false;
        if (!ok_) error("Error write");
        return ok_;
    }

    void error(const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), err_);
        std::fputc('\n', err_);
        std::fflush(err_);
    }

    // Returns the exit status, so callers can write "return console.fail(err)".
    int fail(const std::string& text) {
        std::fflush(out_);  // what was written so far stays
        error(text);
        return 1;
    }

private:
    std::FILE* out_;
    std::FILE* err_;
    bool ok_ = true;
};

// Right-aligns to three columns: 12 becomes " 12". Numbers of three or more digits are left as
// they are.
std::string padded3(int value) {
    std::string digits;
    appendDec(digits, value);
    return std::string(digits.size() < 3 ? 3 - digits.size() : 0, ' ') + digits;
}

// One GlyphState keeps the options for every picture, and readBitmap replaces its image each time.
int writeSources(const std::vector<std::string>& args, const Options& opt, Console& console) {
    GlyphState state;
    state.mode = opt.mode;
    state.language = opt.language;
    state.gnuAssembler = opt.gnuAssembler;
    std::string fontTable;
    for (std::size_t i = opt.firstImage; i < args.size(); ++i) {
        const std::string& arg = args[i];
        char first = '?';
        std::string name = arg;
        // "X=name" gives the font's first character X and the file name. A plain name keeps '?'.
        // "A=font1" gives 'A' and "font1".
        if (arg.size() >= 2 && arg[1] == '=') {
            first = arg[0];
            name = arg.substr(2);
        }
        if (std::string err = readBitmap(state.image, name + ".bmp"); !err.empty()) return console.fail(err);
        std::string text;
        int width = state.image.width;  // a re-laid-out font may be wider
        // An error text containing "Error" ends the run. Any other text goes to err as a line, and
        // the rendered text is still written.
        if (std::string err = renderSource(state, name, text, &width); !err.empty()) {
            if (err.find("Error") != std::string::npos) return console.fail(err);
            console.error(err);
        }
        // A failed write stops the loop; finish then reports it and the run returns 1.
        if (!console.write(text)) break;
        fontTable += "{ '" + cCharLiteral(first) + "', ";
        appendDec(fontTable, state.image.height);
        // Bytes per row round the written width up to whole bytes. A re-spaced width of 89 gives
        // (89 + 7) / 8 = 12.
        fontTable += ", " + padded3((width + 7) / 8) + ", " + name + ", " + name + "xpos },\n";
    }
    // The fonts[] table is a C structure of the board program: C output only.
    if (kModes[opt.mode].font && opt.language != kAssemblerLanguage)
        console.write("struct font fonts[]= {\n" + fontTable + "{ 0, 0, 0, 0, 0 }\n};\n");
    return console.finish() ? 0 : 1;
}

// Every record needs its picture's data address before any pixel line is written. So the first
// pass reads each bitmap only for its size, and the second pass reads it again for its pixels, so
// that only one image is held at a time.
int writeCommandList(const std::vector<std::string>& args, const Options& opt, Console& console) {
    const int count = static_cast<int>(args.size() - opt.firstImage);
    std::vector<std::uint32_t> dataAddresses;
    // Pixel data starts after count records plus the end record, each eight words long. Two
    // pictures start their data at recordAddress(3) = 0x18018.
    std::uint32_t dataAddress = recordAddress(count + 1);
    BitmapImage image;
    for (int k = 0; k < count; ++k) {
        if (std::string err = readBitmap(image, args[opt.firstImage + k] + ".bmp"); !err.empty())
            return console.fail(err);
        std::string lines;
        if (opt.verbose) appendRecordComment(lines, dataAddress, image.width, image.height);
        appendRecordLine(lines, recordAddress(k), dataAddress, image.width, image.height);
        console.write(lines);
        dataAddresses.push_back(dataAddress);
        // The next picture's words follow directly: a 2 x 2 picture at 0x18018 puts the next one
        // at 0x1801c.
        dataAddress += static_cast<std::uint32_t>(image.width) * static_cast<std::uint32_t>(image.height);
    }
    std::string end;
    appendEndRecordLine(end, recordAddress(count));
    console.write(end);
    for (int k = 0; k < count; ++k) {
        if (std::string err = readBitmap(image, args[opt.firstImage + k] + ".bmp"); !err.empty())
            return console.fail(err);
        std::string lines;
        appendPixelLines(lines, dataAddresses[k], image);
        if (!console.write(lines)) break;
    }
    return console.finish() ? 0 : 1;
}

}  // namespace

const char* const kGlyphgenUsage =
    "usage: glyphgen [options] name...\n"
    "       glyphgen --help | --version\n"
    "Converts the bitmaps name.bmp (1, 4 or 24 bits per pixel) into source text on the standard output.\n"
    "  -f    font: the picture is a strip of glyphs from '!' on, re-spaced as a proportional\n"
    "        font with its xpos table; a name written X=name gives the font's first character X.\n"
    "        In C a fonts[] table of all fonts follows.\n"
    "  -c    colour: RGB565 words (24-bit bitmaps) or 4-bit palette indexes (4-bit bitmaps)\n"
    "  -cl   colour pictures as grfw commands that load them into the board's graphic memory\n"
    "  -v    with -cl: a comment line before each picture record\n"
    "  -asm  AVR assembler (.db bytes, .dw words), as glyphwin's Assembler language\n"
    "  -gas  AVR assembler in GNU syntax for avr-as (.byte, .word, global labels in .progmem.data)\n"
    "Without -asm or -gas the output is C. -asm and -gas do not change -cl's output.\n";

// A quote or backslash gets a backslash before it. Control bytes and bytes from 0x7F up become
// three octal digits taken from the unsigned value, so 0xE9 gives "\351" and 0x01 gives "\001".
std::string cCharLiteral(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\'' || c == '\\') return std::string{'\\', c};
    if (u < 0x20 || u >= 0x7F) {
        std::string s = "\\";
        s += static_cast<char>('0' + (u >> 6));
        s += static_cast<char>('0' + ((u >> 3) & 7));
        s += static_cast<char>('0' + (u & 7));
        return s;
    }
    return std::string(1, c);
}

int runGlyphgen(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    Console console(out, err);
    // With no arguments the run writes nothing and returns 0.
    if (args.empty()) return 0;
    // "--help" is special only when it stands alone. With other arguments it is no option, so it
    // is taken as an image name.
    if (args.size() == 1 && args[0] == "--help") {
        console.write(kGlyphgenUsage);
        return console.finish() ? 0 : 1;
    }
    const Options opt = parseOptions(args);
    // The command-list path ignores language and gnuAssembler.
    return opt.commandList ? writeCommandList(args, opt, console) : writeSources(args, opt, console);
}

}  // namespace glyph
