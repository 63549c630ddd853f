#include "formats.h"

#include <cstdio>

namespace vorn::viewer {
namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

void FormatTable::clear() {
    for (auto& r : records) r = FormatRecord{};
    lastHit = -1;
}

int FormatTable::used() const {
    int n = 0;
    for (const auto& r : records)
        if (r.lineCount > 0) ++n;
    return n;
}

void FormatTable::classify(std::string_view signature, std::string_view line, int lineNumber) {
    if (signature.empty()) return;
    std::string_view text = line.substr(0, kMaxLineText);
    auto hit = [&](FormatRecord& r) {
        r.lastLineNumber = lineNumber;
        r.lastLine.assign(text);
        ++r.lineCount;
    };
    if (lastHit >= 0 && records[lastHit].signature == signature) return hit(records[lastHit]);
    for (int i = 0; i < kMaxFormats; ++i) {
        FormatRecord& r = records[i];
        if (r.lineCount == 0) {
            r.signature.assign(signature);
            r.firstLine.assign(text);
            r.lastLine.clear();
            r.firstLineNumber = r.lastLineNumber = lineNumber;
            r.lineCount = 1;
            lastHit = i;
            return;
        }
        if (r.signature == signature) {
            lastHit = i;
            return hit(r);
        }
    }
}

std::string_view lineSignature(std::string_view line, std::size_t dataRest, char separator, std::string& out) {
    out.clear();
    line = line.substr(0, kMaxLineText);
    std::size_t cut = line.find_first_of("\r\n#");
    if (cut != std::string_view::npos) line = line.substr(0, cut);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.empty()) return out;
    std::size_t i = 0;
    if (dataRest != std::string_view::npos) {
        out.push_back('D');
        i = dataRest < line.size() ? dataRest : line.size();
    }
    while (i < line.size()) {
        char c = line[i];
        if (isDigit(c) || c == '+' || c == '-') {
            ++i;
            while (i < line.size() &&
                   (isDigit(line[i]) || line[i] == '.' || (line[i] == ',' && separator != ',')))
                ++i;
            out.push_back('9');
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

std::string formatWarningText(const FormatTable& table, const std::string& path) {
    std::string text =
        "Erreur\n"
        "Le fichier utilise plusieurs formats de données differents\n"
        "Le logiciel ne peut pas traiter toutes les données correctement\n";
    text += "Effacer toutes les données dans le fichier " + path + " avant d'enregistrer d'autres données";
    text += "\nVous pouvez egalement effacer des lignes avec l'editeur de texte";
    text += "\n\n";
    for (int i = 0; i < kMaxFormats && text.size() <= 9000; ++i) {
        const FormatRecord& r = table.records[i];
        if (r.lineCount == 0) continue;
        char head[160];
        std::snprintf(head, sizeof head, "Format %d: 1.ligne: %d, dernière ligne: %d, total lignes: %d", i + 1,
                      r.firstLineNumber, r.lastLineNumber, r.lineCount);
        text += head;
        text += "\n\t" + r.firstLine;
        if (!r.lastLine.empty()) text += "\n\t" + r.lastLine;
        text += "\n\n";
    }
    return text;
}

}  // namespace vorn::viewer
