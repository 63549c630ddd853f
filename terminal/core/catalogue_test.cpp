/*
 * Tests the message catalogue and the language choice: key counts and three-language coverage,
 * look-ups with fallback and product-name substitution, percent signs inside a product name, and
 * the separate viewer table. It also checks how settings and locale names map to language letters
 * and the order in which chooseLanguage consults the setting and the environment.
 */
#include "core/catalogue.h"

#include <cstdlib>
#include <set>
#include <string>

#include "core/catalogue_language.h"
#include "core/catalogue_tables.h"

#include <gtest/gtest.h>

namespace {

// Builds a catalogue for one language letter and product name; the default product name leaves
// texts unsubstituted.
Catalogue make(char language, const char* product = "VornLog") {
    Catalogue c;
    c.language = language;
    c.productName = product;
    return c;
}

TEST(Catalogue, EveryKeyHasThreeLanguages) {
    const auto keys = catalogueKeys();
    // catalogueKeys is expected to list the 246 keys of the VornTerm table plus every key of the
    // viewer table.
    EXPECT_EQ(keys.size(), 246u + catalogueTableKeys(catalogue_tables::kViewerEntries).size());
    for (auto key : keys)
        for (char lang : {'e', 'f', 'd'}) EXPECT_TRUE(msgLookup(key, lang).has_value()) << key << " " << lang;
}

TEST(Catalogue, TextsByLanguageAndProduct) {
    struct Case {
        char lang;
        const char* product;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {'e', "VornLog", "McGet", "Load from board"},
        {'f', "VornLog", "McGet", "Charger à partir de VornLog"},
        {'f', "Divozev", "McGet", "Charger à partir de Divozev"},
        {'d', "Divozev", "McDown", "Zu Divozev senden"},
        {'d', "VornLog", "Mlanguage", "Programm neu starten für die Deutsche Version"},
        {'f', "VornLog", "Mlanguage", "Redemarrer le programme pour la version Française"},
        {'x', "VornLog", "MerNoOp", "Error Port is not open"},   // unknown letter reads English
        {'F', "VornLog", "MerOp", "Erreur ouverture"},           // letter case does not matter
        {'e', "Divozev", "MhpdfE", "Divozev E: DivozevEF.pdf"},  // both occurrences
        {'e', "VornLog", "Mdownload", "Download Firmware"},      // not MdownloadF
        {'e', "VornLog", "MdownloadF", "Download File to memory card"},
        {'e', "VornLog", "NoSuchKey", "???"},
        {'f', "Divozev", "", "???"},
        {'e', "VornLog", "TKtxt5", ""},  // empty text is a text
        {'e', "VornLog", "MerSform", "Need Phonenumber= ip address port, like \"192.168.0.1 1470\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(msgText(make(c.lang, c.product), c.key), c.expected) << c.key << " " << c.lang;
}

TEST(Catalogue, SeparatorAndHeadEntriesAreNoKeys) {
    // Neither look-up may find a text, even though such entries stand in the tables.
    EXPECT_FALSE(msgLookup("XXXXXXXXXXXXXXXXXXXXXXXXX", 'X').has_value());
    EXPECT_FALSE(msgLookup("Mabout", 'f').has_value());
}

TEST(Catalogue, FormatKeepsPercentOfProductNameLiteral) {
    // The stored text serves as the format, so its placeholders take the arguments in order.
    EXPECT_EQ(msgFormat(make('e'), "MnoReply", 2, 3), "Error no reply (2/3)");
    EXPECT_EQ(msgFormat(make('d'), "MlogErase", "VornTerm.log"), "VornTerm.log löschen");
    // A product name with conversions never reads arguments.
    EXPECT_EQ(msgFormat(make('f', "a%s%n"), "McGet"), "Charger à partir de a%s%n");
    EXPECT_EQ(msgText(make('f', "a%s%n"), "McGet"), "Charger à partir de a%s%n");
    EXPECT_EQ(msgFormat(make('e'), "Nope", 1), "???");
}

TEST(Catalogue, ViewerAndGlyphKeysHaveThreeTextsAndAnOwnTable) {
    const auto term = catalogueTableKeys(catalogue_tables::kTermEntries);
    const auto viewer = catalogueTableKeys(catalogue_tables::kViewerEntries);
    EXPECT_EQ(term.size(), 246u);
    // The viewer table must share no key with the VornTerm table, and every viewer key must start
    // with "Vd" or "Gw".
    EXPECT_GT(viewer.size(), 60u);
    const std::set<std::string_view> termKeys(term.begin(), term.end());
    for (auto key : viewer) {
        EXPECT_FALSE(termKeys.count(key)) << key << " is in both tables";
        EXPECT_TRUE(key.substr(0, 2) == "Vd" || key.substr(0, 2) == "Gw") << key;
        // Each language's text of the key stands in the viewer table itself.
        for (char lang : {'E', 'F', 'D'}) {
            int found = 0;
            // The scan stops at the empty entry that ends the table. An entry counts when it is
            // the key followed by the language letter and '_', so a longer key sharing the prefix
            // never matches.
            for (const char* const* e = catalogue_tables::kViewerEntries; **e; ++e) {
                const std::string_view entry(*e);
                found += entry.size() > key.size() + 1 && entry.substr(0, key.size()) == key &&
                         entry[key.size()] == lang && entry[key.size() + 1] == '_';
            }
            // Exactly one entry per key and language: a missing or duplicated text both fail.
            EXPECT_EQ(found, 1) << key << " " << lang;
        }
    }
}

TEST(Catalogue, ViewerTextsByLanguage) {
    struct Case {
        char lang;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {'e', "VdMenFile", "File"},
        {'f', "VdMenFile", "Fichier"},
        {'d', "VdMenFile", "Datei"},
        {'f', "VdMean", "Moyen"},
        {'e', "VdMean", "Mean"},
        {'f', "GwClose", "Fermer"},
        {'e', "GwClose", "Close"},
        {'d', "VdPageSetup", "Seite einrichten"},
        {'x', "VdBadDate", "invalid date: %s"},
    };
    for (const auto& c : cases) EXPECT_EQ(msgText(make(c.lang), c.key), c.expected) << c.key << " " << c.lang;
    // The French format of VdBadDate takes its %s argument like the VornTerm texts do.
    EXPECT_EQ(msgFormat(make('f'), "VdBadDate", "x"), "date invalide: x");
}

TEST(CatalogueLanguage, SettingThenLocaleThenEnglish) {
    struct Case {
        const char* text;
        char fromSetting;
        char fromLocale;
    };
    // Each text is tried as both a setting and a locale name. "fra" shows the difference: a
    // setting reads only its first letter, while a locale name needs exactly two letters before
    // the separator.
    const Case cases[] = {
        {"", 0, 0},          {"f", 'f', 0},         {"D", 'd', 0},
        {"e", 'e', 0},       {"x", 0, 0},           {"fr_FR.UTF-8", 'f', 'f'},
        {"de-CH", 'd', 'd'}, {"en_GB", 'e', 'e'},   {"C.UTF-8", 0, 0},
        {"C", 0, 0},         {"POSIX", 0, 0},       {"it_IT", 0, 0},
        {"fr", 'f', 'f'},    {"de@euro", 'd', 'd'}, {"fra", 'f', 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(languageFromSetting(c.text), c.fromSetting) << c.text;
        EXPECT_EQ(languageFromLocale(c.text), c.fromLocale) << c.text;
    }
}

#ifndef _WIN32
TEST(CatalogueLanguage, ChooseFollowsTheEnvironmentWhenNothingIsSet) {
    const char* saved[3] = {};
    std::string keep[3];
    const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (int i = 0; i < 3; ++i)
        if (const char* v = std::getenv(names[i])) keep[i] = v, saved[i] = keep[i].c_str();
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "de_DE.UTF-8", 1);
    // With LC_ALL and LC_MESSAGES unset, LANG decides.
    EXPECT_EQ(chooseLanguage(""), 'd');
    EXPECT_EQ(chooseLanguage("f"), 'f');  // the setting wins
    ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
    EXPECT_EQ(chooseLanguage(""), 'f');  // LC_ALL before LANG
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // LC_ALL still takes precedence even though its locale names no catalogue language, so the
    // choice falls to English rather than to LANG.
    EXPECT_EQ(chooseLanguage(""), 'e');  // a locale of no catalogue language: English
    // The saved variables are restored and unset ones removed. Since only EXPECT checks run before
    // this point, a failure still reaches the restore.
    for (int i = 0; i < 3; ++i)
        if (saved[i]) ::setenv(names[i], saved[i], 1);
        else
            ::unsetenv(names[i]);
}
#endif

}  // namespace
