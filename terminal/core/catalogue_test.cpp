#include "core/catalogue.h"

#include <gtest/gtest.h>

namespace {

Catalogue make(char language, const char* product = "VornLog") {
    Catalogue c;
    c.language = language;
    c.productName = product;
    return c;
}

TEST(Catalogue, EveryKeyHasThreeLanguages) {
    const auto keys = catalogueKeys();
    EXPECT_EQ(keys.size(), 246u);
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
    EXPECT_FALSE(msgLookup("XXXXXXXXXXXXXXXXXXXXXXXXX", 'X').has_value());
    EXPECT_FALSE(msgLookup("Mabout", 'f').has_value());
}

TEST(Catalogue, FormatKeepsPercentOfProductNameLiteral) {
    EXPECT_EQ(msgFormat(make('e'), "MnoReply", 2, 3), "Error no reply (2/3)");
    EXPECT_EQ(msgFormat(make('d'), "MlogErase", "VornTerm.log"), "VornTerm.log löschen");
    // A product name with conversions never reads arguments.
    EXPECT_EQ(msgFormat(make('f', "a%s%n"), "McGet"), "Charger à partir de a%s%n");
    EXPECT_EQ(msgText(make('f', "a%s%n"), "McGet"), "Charger à partir de a%s%n");
    EXPECT_EQ(msgFormat(make('e'), "Nope", 1), "???");
}

}  // namespace
