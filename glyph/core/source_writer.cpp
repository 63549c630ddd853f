#include "source_writer.h"

#include "atomic_file.h"
#include "font_relayout.h"
#include "text_append.h"

#include <cstdio>

namespace glyph {
namespace {

// Lays the values out in lines: a line is ended once its counter reaches 64;
// every row ends its line. The data label is written on the first line only.
class DataLines {
public:
    DataLines(std::string& out, char language, std::string label)
        : out_(out), language_(language), label_(std::move(label)) {}

    void value(int counterStep, auto&& writeValue)
    {
        if (counter_ >= 64) {
            endLine();
            counter_ = 0;
        }
        if (counter_ == 0)
            startLine();
        else
            out_ += ',';
        writeValue(out_);
        counter_ += counterStep;
    }

    void endRow()
    {
        endLine();
        counter_ = 0;
    }

private:
    void startLine()
    {
        switch (language_) {
        case 'c':
            out_ += '\t';
            break;
        case 'b':
            out_ += label_;
            out_ += "\tfcb ";
            label_.clear();
            break;
        default:
            out_ += label_;
            out_ += "\t.db ";
            label_.clear();
            break;
        }
    }

    void endLine() { out_ += language_ == 'c' ? ",\n" : "\n"; }

    std::string& out_;
    char language_;
    std::string label_;
    int counter_ = 0;
};

void appendHeader(std::string& out, const GlyphState& state, const BitmapImage& image,
                  const std::string& name, int code, std::string& label)
{
    const char language = kLanguages[state.language].key;
    const bool font = kModes[state.mode].font;
    if (language == 'c') {
        out += "// Do not change ! \n";
        out += "// This file was created by glyphgen \n";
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
    } else if (language == 'b') {
        out += "' created by glyphasm.exe \n";
        out += name + ":\tfdb ";
        appendDec(out, image.width);
        out += ',';
        appendDec(out, image.height);
        out += ',' + name + "d\n";
        label = name + "d:";
    } else {
        out += "; created by glyphasm.exe \n";
        label = name + ":";
    }
}

void appendData(std::string& out, const BitmapImage& image, char language, int code, std::string label)
{
    DataLines lines(out, language, std::move(label));
    for (int y = 0; y < image.height; ++y) {
        if (code == 1) {
            for (int x = 0; x < image.width; x += 8) {
                int bits = 0;
                for (int k = 0; k < 8; ++k)
                    if (image.at(x + k, y) != kBlack)
                        bits |= 0x80 >> k;
                lines.value(2, [&](std::string& s) { appendDec(s, 255 - bits); });
            }
        } else if (code == 4) {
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
}

void appendXpos(std::string& out, const std::vector<int>& xpos, const std::string& name)
{
    out += "const int " + name + "xpos[";
    appendDec(out, static_cast<long long>(xpos.size()));
    out += "]={\n";
    for (std::size_t i = 0; i < xpos.size(); ++i) {
        if (i % 16 == 0)
            out += '\t';
        else if (i % 16 == 8)
            out += ' ';
        appendDec(out, xpos[i]);
        out += ',';
        if (i % 16 == 15)
            out += '\n';
    }
    out += "\n};\n";
}

} // namespace

int pixelCode(const GlyphState& state)
{
    if (!kModes[state.mode].colour)
        return 1;
    switch (state.image.bitsPerPixel) {
    case 24:
        return 16;
    case 4:
        return 4;
    default:
        return 1;
    }
}

std::string renderSource(const GlyphState& state, const std::string& name, std::string& text)
{
    text.clear();
    if (state.image.empty())
        return "Error no image read";
    if (state.language < 0 || state.language >= kLanguageCount || state.mode < 0 || state.mode >= kModeCount)
        return "Error bad language or mode";

    const int code = pixelCode(state);
    const char language = kLanguages[state.language].key;
    const bool font = kModes[state.mode].font;

    FontLayout layout;
    const BitmapImage* image = &state.image;
    if (font) {
        std::string err = relayoutFont(state.image, layout);
        if (!err.empty())
            return err;
        image = &layout.image;
    }

    std::string out;
    std::string label;
    appendHeader(out, state, *image, name, code, label);
    appendData(out, *image, language, code, std::move(label));
    out += language == 'c' ? "\n};\n" : "\n";
    if (font)
        appendXpos(out, layout.xpos, name);
    text = std::move(out);
    return {};
}

std::string writeSource(const GlyphState& state, const std::string& outputPath, const std::string& name)
{
    std::string text;
    std::string err = renderSource(state, name, text);
    if (!err.empty())
        return err;
    if (outputPath.empty()) {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
            return "Error write";
        return {};
    }
    switch (writeFileAtomically(outputPath, text)) {
    case WriteResult::Ok:
        return {};
    case WriteResult::OpenFailed:
        return "Error open";
    default:
        return "Error write";
    }
}

} // namespace glyph
