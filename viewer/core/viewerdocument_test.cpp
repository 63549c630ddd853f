/*
 * Tests the pure helpers behind the main window: names and paths derived from the executable and
 * the data file, the main layout's child rectangles, merging loader snapshots into the document,
 * and the timer's zoom delay and reload checks.
 */
#include "mainlayout.h"
#include "programnames.h"
#include "viewerdocument.h"

#include <gtest/gtest.h>

using namespace vorn::viewer;

TEST(ViewerNames, FromTheExecutableName) {
    struct Case {
        const char* exe;
        const char* name;
        const char* lower;
    };
    // The table pins which executable names are kept, with any extension and everything after the
    // first dot removed, and which fall back to "VornData".
    const Case cases[] = {
        {"/usr/bin/VornData", "VornData", "vorndata"},
        {"/opt/viewer.exe", "viewer", "viewer"},
        {"C:\\tools\\Viewer.exe", "Viewer", "viewer"},
        {"/x/vorndata.exe", "VornData", "vorndata"},
        {"/x/VORNplot", "VornData", "vorndata"},
        {"/x/ab", "VornData", "vorndata"},
        {"/x/abc", "abc", "abc"},
        {"/x/a23456789012345678901", "VornData", "vorndata"},
        {"/x/MyLog.1.2", "MyLog", "mylog"},
    };
    for (const auto& c : cases) {
        ProgramNames n = deriveProgramNames(c.exe);
        EXPECT_EQ(n.name, c.name) << c.exe;
        EXPECT_EQ(n.lowerName, c.lower) << c.exe;
    }
}

TEST(ViewerNames, PathsAndTitle) {
    // Only the quoted part of a quoted argument is kept, even when its closing quote is missing.
    EXPECT_EQ(stripQuotes("\"/data/my log.adc\" extra"), "/data/my log.adc");
    EXPECT_EQ(stripQuotes("\"/data/open"), "/data/open");
    EXPECT_EQ(stripQuotes("/data/log.adc"), "/data/log.adc");
    EXPECT_EQ(bareFileName("/data/log.adc"), "log.adc");
    EXPECT_EQ(bareFileName("C:log.adc"), "log.adc");
    EXPECT_EQ(bareFileName("d\\e\\log.adc"), "log.adc");
    // Inside the settings directory, with or without its trailing slash, the name becomes
    // relative; outside it, the full path stays.
    EXPECT_EQ(settingsName("/data/targets/log.adc", "/data/targets"), "log.adc");
    EXPECT_EQ(settingsName("/data/targets/log.adc", "/data/targets/"), "log.adc");
    EXPECT_EQ(settingsName("/other/log.adc", "/data/targets"), "/other/log.adc");
    EXPECT_EQ(windowTitle(ProgramNames{}, "log.adc"), "VornData 1301 log.adc");
    auto m = manualCandidates("/opt/vorn");
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[0], "/opt/vorn/vornlog.pdf");
    EXPECT_EQ(m[3], "/opt/vorn/../ins_e/vornlog.pdf");
    EXPECT_EQ(m[4], "/opt/vorn/../share/vornlog/vornlog.pdf");  // installed under a prefix
}

TEST(ViewerLayout, ChildRectangles) {
    // At 674 × 480 the panel takes the top 99 pixels, the plot keeps a 5-pixel margin on each side
    // (674 − 10 = 664), and the status line and reload button share the bottom 16 pixels.
    MainLayout m = computeMainLayout(674, 480, true);
    EXPECT_EQ(m.panel, (Rect{0, 0, 674, 99}));
    EXPECT_EQ(m.plot, (Rect{5, 99, 664, 363}));
    EXPECT_EQ(m.legend, (Rect{494, 0, 175, 94}));
    EXPECT_EQ(m.reload, (Rect{539, 464, 130, 16}));
    EXPECT_EQ(m.status, (Rect{5, 464, 529, 16}));
    MainLayout off = computeMainLayout(150, 100, false);
    EXPECT_FALSE(off.panelVisible);
    EXPECT_EQ(off.plot, (Rect{5, 0, 140, 100}));
    // At 100 pixels wide the plot takes the whole width instead of losing 10 pixels to margins.
    EXPECT_EQ(computeMainLayout(100, 100, false).plot.w, 100);
    EXPECT_EQ(off.status.w, 140);
    EXPECT_EQ(off.legend.w, 100);
}

TEST(ViewerDocument, MergeKeepsUserChangesAndWidensRanges) {
    ViewerDocument doc;
    DataFileState s;
    s.scanGeneration = 1;
    s.fullStart = 100;
    s.fullSpan = 1000;
    ColumnRecord c;
    c.name = "temp";
    c.low = c.high = c.min = c.max = 5;
    s.columns = {c};
    EXPECT_EQ(mergeSnapshot(doc, s), MergeNewScan);
    EXPECT_EQ(doc.view.viewStart, 100);
    EXPECT_EQ(doc.view.viewSpan, 1000);
    EXPECT_TRUE(showsFullPeriod(doc));

    // These are user edits and a narrowed period; the refresh must keep them because it copies
    // only the loader's statistics.
    doc.columns[0].name = "renamed";
    doc.columns[0].colour = 7;
    doc.view.viewSpan = 10;
    s.columns[0].min = -3;
    s.columns[0].max = 12;
    s.columns[0].valueCount = 10;
    EXPECT_EQ(mergeSnapshot(doc, s), MergeRefresh);
    EXPECT_EQ(doc.columns[0].name, "renamed");
    EXPECT_EQ(doc.columns[0].colour, 7);
    // valueCount went from 0 to 10, so the new min −3 and max 12 widen the range 5..5.
    EXPECT_EQ(doc.columns[0].low, -3);
    EXPECT_EQ(doc.columns[0].high, 12);
    EXPECT_EQ(doc.view.viewSpan, 10) << "a refresh keeps the period";

    s.scanGeneration = 2;
    // A new generation replaces the columns, which brings back the loader's name.
    EXPECT_EQ(mergeSnapshot(doc, s), MergeNewScan);
    EXPECT_EQ(doc.columns[0].name, "temp");
}

TEST(ViewerDocument, TimerHelpers) {
    ZoomDelay z;
    z.paintWantsZoom();
    EXPECT_FALSE(z.tick()) << "not armed";
    z.arm();
    z.paintWantsZoom();
    // arm sets −7 and paintWantsZoom turns it into 20, so 19 ticks return false and the 20th
    // returns true.
    int ticks = 0;
    while (!z.tick() && ticks < 100) ++ticks;
    EXPECT_EQ(ticks, 19);
    EXPECT_FALSE(z.tick());
    // A loaded length of 0 means no full load noted a length, so nothing counts as grown.
    EXPECT_FALSE(fileHasGrown(0, 500));
    EXPECT_FALSE(fileHasGrown(500, 500));
    EXPECT_TRUE(fileHasGrown(500, 501));
    EXPECT_STREQ(reloadButtonText(0), "Fichier a changé");
    EXPECT_STREQ(reloadButtonText(70), "Recharger");
    EXPECT_STREQ(reloadButtonText(140), "Fichier a changé");
}

// A load that raises the last time widens "all": a view showing "all" follows, a chosen one stays.
TEST(ViewerDocument, RefreshWithALaterLastTimeWidensAShownFullPeriod) {
    DataFileState s;
    s.scanGeneration = 1;
    s.fullStart = 100;
    s.fullSpan = 0;  // the scan saw no data line in the file's tail
    // s is shared between the rounds, so its span is reset each time; the first merge into a fresh
    // document (generation 0) is a new scan showing 100..100.
    for (bool chosen : {false, true}) {
        ViewerDocument doc;
        s.fullSpan = 0;
        mergeSnapshot(doc, s);
        if (chosen) doc.view.viewStart = 50;
        s.fullSpan = 5000;
        EXPECT_EQ(mergeSnapshot(doc, s), MergeRefresh);
        EXPECT_EQ(doc.view.viewStart, chosen ? 50 : 100);
        EXPECT_EQ(doc.view.viewSpan, chosen ? 0 : 5000);
        EXPECT_EQ(showsFullPeriod(doc), !chosen);
        if (!chosen) {
            // The middle is 100 + 5000 / 2 = 2600.
            EXPECT_EQ(doc.view.viewMiddle, 2600);
        }
    }
}
