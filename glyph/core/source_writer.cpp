/*
 * Turns the current picture into source text for C, for AVR assembler in either syntax, or for
 * Basic11. renderSource validates the state and, in font mode, re-lays out the picture. It then
 * writes a header, the pixel data through DataLines (which splits the values into lines), and in
 * font mode the xpos table. writeSource sends the text to standard output or writes it atomically
 * to a file. The pixel code (1, 4 or 16) sets both the packing and the choice of bytes or 16-bit
 * words.
 */
#include "source_writer.h"

#include "platform/atomic_file.h"
#include "font_relayout.h"
#include "text_append.h"

#include <cstdio>

namespace glyph {
namespace {

// The text forms the writer knows; the assembler comes in two syntaxes.
enum class Syntax { C, Avra, Gnu, Basic11 };

Syntax syntaxOf(const GlyphState& state) {
    // Any key other than 'a' or 'b' is written as C.
    switch (kLanguages[state.language].key) {
    case 'a':
        return state.gnuAssembler ? Syntax::Gnu : Syntax::Avra;
    case 'b':
        return Syntax::Basic11;
    default:
        return Syntax::C;
    }
}

// The data directive of an assembler line: bytes for pixel code 1, 16-bit
// words otherwise (".db" would cut a word to its low byte).
const char* dataDirective(Syntax syntax, bool words) {
    if (syntax == Syntax::Gnu) return words ? "\t.word " : "\t.byte ";
    return words ? "\t.dw " : "\t.db ";
}

// Lays the values out in lines: a line is ended once its counter reaches 64;
// every row ends its line. The data label is written on the first line only.
// ".db" pads a line of an odd number of bytes with a zero byte, so in that
// syntax a row of an odd number of bytes goes on in the next row's line.
class DataLines {
public:
    DataLines(std::string& out, Syntax syntax, bool words, std::string label)
        : out_(out), syntax_(syntax), words_(words), label_(std::move(label)) {}

    // counterStep is 2 for a byte and 4 for a word, so a line holds 32 bytes or 16 words. A full
    // line is closed only when the next value arrives, which leaves the last line of a row to
    // endRow.
    void value(int counterStep, auto&& writeValue) {
        if (counter_ >= 64) endLine();
        if (counter_ == 0) startLine();
        else
            out_ += ',';
        writeValue(out_);
        counter_ += counterStep;
        ++values_;
    }

    void endRow() {
        // values_ counts values on the current line. With three bytes a row, the first row leaves
        // three and stays open; the second brings the count to six and ends the line.
        if (syntax_ == Syntax::Avra && !words_ && values_ % 2 != 0) return;
        endLine();
    }

    // Ends a line a row left open.
    void finish() {
        if (counter_ != 0) endLine();
    }

private:
    // The label precedes the first directive only and is then cleared; C lines start with just a
    // tab.
    void startLine() {
        switch (syntax_) {
        case Syntax::C:
            out_ += '\t';
            break;
        case Syntax::Basic11:
            out_ += label_;
            out_ += "\tfcb ";
            label_.clear();
            break;
        default:
            out_ += label_;
            out_ += dataDirective(syntax_, words_);
            label_.clear();
            break;
        }
    }

    void endLine() {
        // Every C line ends in a comma, so the closing brace follows a trailing comma.
        out_ += syntax_ == Syntax::C ? ",\n" : "\n";
        counter_ = 0;
        values_ = 0;
    }

    std::string& out_;
    Syntax syntax_;
    bool words_;
    std::string label_;
    int counter_ = 0;
    int values_ = 0;  // on the current line
};

// Writes the text before the data and sets label for the first data line. For Basic11 the label is
// name plus "d:", which the header's fdb points to; for assembler it is name plus ":"; C leaves it
// empty.
void appendHeader(std::string& out, const GlyphState& state, const BitmapImage& image, const std::string& name,
                  int code, std::string& label) {
    const Syntax syntax = syntaxOf(state);
    const bool font = kModes[state.mode].font;
    if (syntax == Syntax::C) {
        out += "// Do not change ! \n";
        out += "// This file was created by glyphgen \n";
        // Font mode writes no Info array; with code 4, Info also lists the 16 palette colours in
        // RGB565.
        if (!font) {
            out += "const unsigned short " + name + "Info[]={ ";
            appendDec(out, image.width);
            out += ", ";
            appendDec(out, image.height);
            out += ", ";
            appendDec(out, code);
            if (code == 4) {
                out += ",\n\t";
                for (std::uint32_t colour : image.palette) {
                    out += "0x";
                    appendHex(out, toRgb565(colour), 4);
                    out += ',';
                }
            }
            out += " };\n";
        }
        out += code == 1 ? "const unsigned char " : "const unsigned short ";
        out += name + "[]={\n";
    } else if (syntax == Syntax::Basic11) {
        out += "' created by glyphasm.exe \n";
        out += name + ":\tfdb ";
        appendDec(out, image.width);
        out += ',';
        appendDec(out, image.height);
        out += ',' + name + "d\n";
        label = name + "d:";
    } else {
        out += "; created by glyphasm.exe \n";
        if (syntax == Syntax::Gnu) {
            // Program memory, where the C side's PROGMEM data lies; global for the link.
            out += "\t.section .progmem.data,\"a\",@progbits\n";
            out += "\t.global " + name + "\n";
        }
        label = name + ":";
    }
}

void appendData(std::string& out, const BitmapImage& image, Syntax syntax, int code, std::string label) {
    DataLines lines(out, syntax, code != 1, std::move(label));
    for (int y = 0; y < image.height; ++y) {
        if (code == 1) {
            // Eight pixels make a byte, the leftmost in bit 7. Non-black pixels set bits and 255 -
            // bits inverts them, so one black pixel followed by seven others gives 255 - 0x7F =
            // 128.
            for (int x = 0; x < image.width; x += 8) {
                int bits = 0;
                for (int k = 0; k < 8; ++k)
                    if (image.at(x + k, y) != kBlack) bits |= 0x80 >> k;
                lines.value(2, [&](std::string& s) { appendDec(s, 255 - bits); });
            }
        } else if (code == 4) {
            // Four palette indexes make a word, the leftmost in the top nibble, so indexes 5, 1,
            // 0, 0 give 0x5100.
            for (int x = 0; x < image.width; x += 4) {
                unsigned word = 0;
                for (int k = 0; k < 4; ++k)
                    word = (word << 4) | static_cast<unsigned>(paletteIndex(image, image.at(x + k, y)));
                lines.value(4, [&](std::string& s) {
                    s += "0x";
                    appendHex(s, word, 4);
                });
            }
        } else {
            for (int x = 0; x < image.width; ++x)
                lines.value(4, [&](std::string& s) {
                    s += "0x";
                    appendHex(s, toRgb565(image.at(x, y)), 4);
                });
        }
        lines.endRow();
    }
    lines.finish();
}

void appendXpos(std::string& out, const std::vector<int>& xpos, const std::string& name, Syntax syntax) {
    if (syntax == Syntax::Avra || syntax == Syntax::Gnu) {
        // Sixteen 16-bit entries a line, the label on the first.
        if (syntax == Syntax::Gnu) out += "\t.global " + name + "xpos\n";
        std::string label = name + "xpos:";
        for (std::size_t i = 0; i < xpos.size(); ++i) {
            if (i % 16 == 0) {
                if (i) out += '\n';
                out += label;
                out += dataDirective(syntax, true);
                label.clear();
            } else {
                out += ',';
            }
            appendDec(out, xpos[i]);
        }
        out += "\n";
        return;
    }
    // The C table states its size, holds sixteen values a line with an extra space after the
    // eighth, and puts a comma after every value.
    out += "const int " + name + "xpos[";
    appendDec(out, static_cast<long long>(xpos.size()));
    out += "]={\n";
    for (std::size_t i = 0; i < xpos.size(); ++i) {
        if (i % 16 == 0) out += '\t';
        else if (i % 16 == 8)
            out += ' ';
        appendDec(out, xpos[i]);
        out += ',';
        if (i % 16 == 15) out += '\n';
    }
    out += "\n};\n";
}

}  // namespace

int pixelCode(const GlyphState& state) {
    // Modes without colour always use code 1. Colour mode follows the picture's depth, and any
    // depth other than 24 or 4 also falls back to 1.
    if (!kModes[state.mode].colour) return 1;
    switch (state.image.bitsPerPixel) {
    case 24:
        return 16;
    case 4:
        return 4;
    default:
        return 1;
    }
}

std::string renderSource(const GlyphState& state, const std::string& name, std::string& text, int* writtenWidth) {
    // Clearing text first means the caller holds an empty string after any error.
    text.clear();
    if (state.image.empty()) return "Error no image read";
    if (state.language < 0 || state.language >= kLanguageCount || state.mode < 0 || state.mode >= kModeCount)
        return "Error bad language or mode";

    const int code = pixelCode(state);
    const Syntax syntax = syntaxOf(state);
    const bool font = kModes[state.mode].font;

    FontLayout layout;
    const BitmapImage* image = &state.image;
    // In font mode the data, the width and xpos all come from the re-laid-out picture, which may
    // be wider than the picture that was read.
    if (font) {
        std::string err = relayoutFont(state.image, layout);
        if (!err.empty()) return err;
        image = &layout.image;
    }

    std::string out;
    std::string label;
    appendHeader(out, state, *image, name, code, label);
    appendData(out, *image, syntax, code, std::move(label));
    // This closes the C array after the last line's trailing comma; the other syntaxes just end
    // with a newline.
    out += syntax == Syntax::C ? "\n};\n" : "\n";
    if (font) appendXpos(out, layout.xpos, name, syntax);
    text = std::move(out);
    if (writtenWidth) *writtenWidth = image->width;
    return {};
}

std::string writeSource(const GlyphState& state, const std::string& outputPath, const std::string& name) {
    std::string text;
    std::string err = renderSource(state, name, text);
    if (!err.empty()) return err;
    // An empty path means standard output; a short write or a failed flush is reported as a write
    // error.
    if (outputPath.empty()) {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
            return "Error write";
        return {};
    }
    const AtomicWriteResult written = writeFileAtomically(outputPath, text);
    if (written.ok) return {};
    // A file that could not be created gives "Error open"; any later failure gives "Error write".
    return written.createFailed ? "Error open" : "Error write";
}

}  // namespace glyph
