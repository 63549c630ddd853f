/*
 * GoogleTest cases for TextWindow on a real QApplication that is built on first use and shared by
 * both tests. One test loads, edits and saves a Latin-1 file, then checks its bytes and a failed
 * save; the other drives the close question and watches the window delete itself.
 */
#include "textwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using vorn::textview::TextWindow;

namespace {
QApplication& app() {
    static int argc = 1;
    static char name[] = "textview_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own globals may already be gone.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
}  // namespace

TEST(TextWindow, LoadEditSaveKeepsBytesAndWritesWhole) {
    app();
    EXPECT_EQ(vorn::textview::TextraVer(), 1);
    QTemporaryDir dir;
    const QString path = dir.filePath("phonebook.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The byte 0xE9 is not valid UTF-8 on its own, so this checks that loading keeps 8-bit
        // bytes.
        f.write("caf\xe9 12\nline two\n");
    }
    auto* w = new TextWindow;
    ASSERT_TRUE(w->loadFile(path));
    EXPECT_EQ(w->text(), QString::fromLatin1("caf\xe9 12\nline two\n"));
    EXPECT_FALSE(w->isModified());
    w->show();
    w->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->editor(), "added");
    EXPECT_TRUE(w->isModified());
    ASSERT_TRUE(w->save());
    // The typed text had no line end; save added one, so the file ends in "added\n".
    EXPECT_EQ(readAll(path), QByteArray("caf\xe9 12\nline two\nadded\n"));
    // Only the target is left in the folder, so the save file's temporary was renamed rather than
    // left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"phonebook.txt"}) << "no temporary left";

    // A save that cannot be done leaves the file as it was.
    EXPECT_FALSE(w->saveAs(dir.filePath("no/such/folder/x.txt")));
    EXPECT_FALSE(w->lastError().isEmpty());
    EXPECT_EQ(readAll(path), QByteArray("caf\xe9 12\nline two\nadded\n"));
    // The text was saved, so closing asks nothing and the window deletes itself.
    w->close();

    auto* missing = new TextWindow;
    EXPECT_FALSE(missing->loadFile(dir.filePath("none.txt")));
    // This window was never shown or closed, so it is deleted directly.
    delete missing;
}

TEST(TextWindow, OwnerSeesTheClose) {
    app();
    QTemporaryDir dir;
    auto* w = new TextWindow;
    w->setText(QStringLiteral("Erreur\nLe fichier utilise plusieurs formats"));
    w->setWindowTitle(QStringLiteral("Erreur"));
    QPointer<TextWindow> watch(w);
    QSignalSpy closed(w, &TextWindow::closed);
    w->show();

    // An edited text asks first; "stay open" keeps the window.
    QTest::keyClicks(w->editor(), "x");
    w->setCloseQuestion([] { return -1; });
    EXPECT_FALSE(w->close());
    EXPECT_EQ(closed.count(), 0);
    w->setCloseQuestion([] { return 0; });
    EXPECT_TRUE(w->close());
    EXPECT_EQ(closed.count(), 1);
    QTest::qWait(1);
    // The deletion is deferred; posting those events makes it happen before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull()) << "the window is deleted when closed";
}
