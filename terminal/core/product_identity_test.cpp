/*
 * Checks that the product name and every derived file name follow the executable's base name, and
 * that the model strings carry that name and the version. The first test feeds each command line
 * through productIdentityFrom and compares five fields. Its cases cover both path separators, an
 * extension, the 3- and 19-character bounds and a leading "vorn" in any case. The second test also
 * checks that pathInDirectory joins with a slash.
 */
#include "core/product_identity.h"

#include <gtest/gtest.h>

namespace {

TEST(ProductIdentity, FromExecutableName) {
    struct Case {
        const char* commandLine;
        const char* product;
        const char* ini;
        const char* log;
        const char* viewer;
        const char* data;
    };
    // Base names of 2 and 20 characters fall outside the accepted range and keep every default,
    // while 3 and 19 characters become product names.
    const Case cases[] = {
        {"/opt/vorn/VornTerm", "VornLog", "VornTerm.ini", "VornTerm.log", "VornData", "vornlog.adc"},
        {"./vornterm", "VornLog", "VornTerm.ini", "VornTerm.log", "VornData", "vornlog.adc"},
        {"C:\\Programs\\VornTerm.exe", "VornLog", "VornTerm.ini", "VornTerm.log", "VornData", "vornlog.adc"},
        {"/usr/bin/Divozev", "Divozev", "Divozev.ini", "Divozev.log", "DivozevData", "divozev.adc"},
        {"C:\\x\\Divozev.exe", "Divozev", "Divozev.ini", "Divozev.log", "DivozevData", "divozev.adc"},
        {"/bin/Ab", "VornLog", "VornTerm.ini", "VornTerm.log", "VornData", "vornlog.adc"},  // 2 characters
        {"/bin/Abc", "Abc", "Abc.ini", "Abc.log", "AbcData", "abc.adc"},                    // 3 characters
        {"/bin/Abcdefghijklmnopqrs", "Abcdefghijklmnopqrs", "Abcdefghijklmnopqrs.ini",      // 19 characters
         "Abcdefghijklmnopqrs.log", "AbcdefghijklmnopqrsData", "abcdefghijklmnopqrs.adc"},
        {"/bin/Abcdefghijklmnopqrst", "VornLog", "VornTerm.ini", "VornTerm.log", "VornData", "vornlog.adc"},  // 20
        {"/bin/VORNtest", "VornLog", "VornTerm.ini", "VornTerm.log", "VornData", "vornlog.adc"},
    };
    for (const auto& c : cases) {
        const ProductIdentity id = productIdentityFrom(c.commandLine);
        EXPECT_EQ(id.productName, c.product) << c.commandLine;
        EXPECT_EQ(id.settingsFileName, c.ini) << c.commandLine;
        EXPECT_EQ(id.logFileName, c.log) << c.commandLine;
        EXPECT_EQ(id.viewerProgram, c.viewer) << c.commandLine;
        EXPECT_EQ(id.dataFileName, c.data) << c.commandLine;
    }
}

TEST(ProductIdentity, ModelStringsCarryNameAndVersion) {
    const ProductIdentity id = productIdentityFrom("/usr/bin/Divozev");
    EXPECT_EQ(id.modelStrings[0], "Divozev E v1404");
    EXPECT_EQ(id.modelStrings[2], "Divozev S v1404");
    // A base name beginning with "Vorn" keeps the default product, so the model string names
    // "VornLog", not "VornTerm".
    EXPECT_EQ(productIdentityFrom("VornTerm").modelStrings[1], "VornLog F v1404");
    EXPECT_EQ(pathInDirectory("/home/u", "VornTerm.ini"), "/home/u/VornTerm.ini");
}

}  // namespace
