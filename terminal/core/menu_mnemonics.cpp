// Keyboard letters of the menu bar.
#include "menu_mnemonics.h"

#include <set>

std::vector<std::string> menuTitlesWithMnemonics(const std::vector<std::string>& titles) {
    std::set<char> taken;
    std::vector<std::string> marked;
    marked.reserve(titles.size());
    for (const std::string& title : titles) {
        std::string out;
        bool placed = false;
        for (char c : title) {
            // Lowercasing only A-Z by hand means a byte of a multibyte UTF-8 letter never counts
            // as a letter and so never becomes a key.
            const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            if (!placed && lower >= 'a' && lower <= 'z' && !taken.count(lower)) {
                taken.insert(lower);
                out += '&';
                placed = true;
            }
            // A literal '&' is doubled so that it shows as written: "R&D" becomes "&R&&D".
            if (c == '&') out += '&';
            out += c;
        }
        marked.push_back(out);
    }
    return marked;
}
