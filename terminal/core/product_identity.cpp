// Product identity from the executable's name.
#include "product_identity.h"

#include <cctype>

namespace {

// Joins product, model letter and version: "Divozev" and 'E' give "Divozev E v1404".
std::string modelString(const std::string& product, char model) {
    return product + " " + model + " v" + std::to_string(ProductIdentity::kVersion);
}

}  // namespace

ProductIdentity productIdentityFrom(std::string_view commandLine) {
    std::string_view base = commandLine;
    // Backslash and slash are stripped in turn, so "C:\x\Divozev.exe" keeps "Divozev.exe"; then
    // the first dot cuts it to "Divozev" (a base of "a.b.c" keeps "a").
    if (const auto slash = base.find_last_of('\\'); slash != std::string_view::npos) base.remove_prefix(slash + 1);
    if (const auto slash = base.find_last_of('/'); slash != std::string_view::npos) base.remove_prefix(slash + 1);
    if (const auto dot = base.find('.'); dot != std::string_view::npos) base = base.substr(0, dot);

    std::string firstFour;
    for (std::size_t i = 0; i < base.size() && i < 4; ++i)
        firstFour += static_cast<char>(std::tolower(static_cast<unsigned char>(base[i])));

    ProductIdentity id;
    // Only the first four characters, lowercased, are compared, so "VORNtest" keeps the default; a
    // base of 2 or of 20 characters also keeps "VornLog".
    if (base.size() > 2 && base.size() < 20 && firstFour != "vorn") id.productName = std::string(base);

    id.productLower.clear();
    for (char c : id.productName) id.productLower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The default product keeps its fixed names (VornTerm.ini, VornData), which are not derived
    // from "VornLog"; only the data file uses the lowercase form.
    if (!id.isDefaultProduct()) {
        id.viewerProgram = id.productName + "Data";
        id.settingsFileName = id.productName + ".ini";
        id.logFileName = id.productName + ".log";
        id.dataFileName = id.productLower + ".adc";
    }
    id.modelStrings[0] = modelString(id.productName, 'E');
    id.modelStrings[1] = modelString(id.productName, 'F');
    id.modelStrings[2] = modelString(id.productName, 'S');
    return id;
}

// An empty directory yields the bare name, and a trailing slash is not doubled.
std::string pathInDirectory(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}
