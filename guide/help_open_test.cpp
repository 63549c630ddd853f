// The Help entries: which file the desktop is handed (the URL is caught by a handler of the "file"
// scheme, so nothing is opened), and what is said when the file is not there.
#include "help_open.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QObject>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

void ensureApp() {
    static int argc = 1;
    static char name[] = "help_open_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

QString urlOf(const fs::path& p) { return QUrl::fromLocalFile(QString::fromStdString(p.string())).toString(); }

class HelpOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        root = fs::temp_directory_path() / ("vorn_help_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "bin");
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        fs::remove_all(root);
    }
    static void touch(const fs::path& p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "<html></html>\n";
    }

    UrlCatcher catcher;
    fs::path root;
    Catalogue english{'e', "VornLog"};
};

// An installed program (PREFIX/bin) opens PREFIX/share/vornlog/guide/index.html; one with the
// guide beside it (the build folder) opens that one; the desktop gets exactly one file URL.
TEST_F(HelpOpenTest, GuideIsOpenedWhereTheProgramFindsItsData) {
    const fs::path installed = root / "share" / "vornlog" / "guide" / "index.html";
    touch(installed);
    HelpOpen r = openUserGuide((root / "bin").string(), english);
    EXPECT_EQ(r.ok, 1) << r.message;
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toString(), urlOf(installed));

    const fs::path beside = root / "bin" / "guide" / "index.html";
    touch(beside);
    r = openUserGuide((root / "bin").string(), english);
    EXPECT_EQ(r.ok, 1);
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[1].toString(), urlOf(beside));
}

// Missing files hand nothing over and say where they belong, in each language.
TEST_F(HelpOpenTest, MissingFilesSayWhereTheyBelong) {
    const std::string guide = (root / "bin" / "guide" / "index.html").string();
    const std::string manual = (root / "vornlogS.pdf").string();
    const struct {
        char language;
        const char* guideText;
        const char* manualText;
    } cases[] = {
        {'e', "User guide not found: ", "put the maker's PDF manual at "},
        {'f', "Guide de l'utilisateur introuvable : ", "placez le manuel PDF du fabricant en "},
        {'d', "Benutzerhandbuch nicht gefunden: ", "legen Sie das PDF-Handbuch des Herstellers unter "},
    };
    for (const auto& c : cases) {
        const Catalogue texts{c.language, "VornLog"};
        HelpOpen g = openUserGuide((root / "bin").string(), texts);
        EXPECT_EQ(g.ok, 0);
        EXPECT_NE(g.message.find(c.guideText + guide), std::string::npos) << g.message;
        HelpOpen m = openBoardManual(manual, texts);
        EXPECT_EQ(m.ok, 0);
        EXPECT_NE(m.message.find(c.manualText + manual), std::string::npos) << m.message;
    }
    EXPECT_TRUE(catcher.urls.empty());

    touch(root / "vornlogS.pdf");
    HelpOpen m = openBoardManual(manual, english);
    EXPECT_EQ(m.ok, 1);
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toString(), urlOf(manual));
}

// The build folder holds the built guide beside the programs: every chapter and every picture
// it shows.
TEST(UserGuideBuild, GuideBesideTheProgramsHasEveryChapterAndPicture) {
    const fs::path bin = fs::path(std::getenv("VORN_BUILD_DIR")) / "bin";
    ASSERT_EQ(userGuidePath(bin.string()), (bin / "guide" / "index.html").string());
    std::ifstream in(bin / "guide" / "index.html");
    ASSERT_TRUE(in) << "the guide was not built into " << bin;
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const fs::path chapters = fs::path(std::getenv("VORN_SOURCE_DIR")) / "guide" / "chapters";
    int count = 0;
    for (const auto& entry : fs::directory_iterator(chapters)) {
        if (entry.path().extension() != ".md") continue;
        ++count;
        EXPECT_NE(page.find("id=\"" + entry.path().stem().string() + "\""), std::string::npos) << entry.path();
    }
    EXPECT_GE(count, 13);
    for (std::size_t at = page.find("<img src=\""); at != std::string::npos; at = page.find("<img src=\"", at + 1)) {
        const std::size_t start = at + 10;
        const std::string src = page.substr(start, page.find('"', start) - start);
        EXPECT_TRUE(fs::is_regular_file(bin / "guide" / src)) << src;
    }
}

// Run by the install and package tests with the prefix they installed into (VORN_INSTALLED_PREFIX):
// a program in PREFIX/bin hands the desktop the installed guide's URL.
TEST(InstalledGuide, HelpOpensTheInstalledPage) {
    const char* prefix = std::getenv("VORN_INSTALLED_PREFIX");
    if (!prefix) GTEST_SKIP() << "needs VORN_INSTALLED_PREFIX (the install and package tests set it)";
    ensureApp();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    const HelpOpen r = openUserGuide((fs::path(prefix) / "bin").string(), Catalogue{});
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(r.ok, 1) << r.message;
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toString(), urlOf(fs::path(prefix) / "share" / "vornlog" / "guide" / "index.html"));
}

}  // namespace

#include "help_open_test.moc"
