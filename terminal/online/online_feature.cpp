// The online area's GUI side; see online_feature.h.
#include "online/online_feature.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <QPointer>
#include <chrono>

#include "core/feature_host.h"
#include "app/tick_order.h"
#include "core/product_identity.h"
#include "online/online_controller.h"
#include "online/phone_book.h"
#include "online/phone_text.h"
#include "textwindow.h"

namespace {

// steady_clock cannot jump with the wall clock, which would upset the dial time-out and the guard
// time.
std::int64_t monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// 400 × 500 beside the main window, inside the screen's available area.
void placeOnScreen(QWidget* w) {
    // Without an active window it falls back to the primary screen, and without a screen to a 400
    // × 500 area at the origin.
    QWidget* main = QApplication::activeWindow();
    const QScreen* screen = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 400, 500);
    // 400 × 500, or what its button row needs, and room for the frame.
    const QSize size = QSize(400, 500).expandedTo(w->minimumSizeHint()).boundedTo(area.size() - QSize(16, 40));
    QPoint at = main ? main->frameGeometry().topRight() + QPoint(8, 0) : area.topLeft();
    // For example, with the area's right edge at 1919 and the main window's right at 1500, x
    // starts at 1508. 1508 + 400 + 16 exceeds 1919, so x becomes 1919 - 400 - 16 = 1503.
    if (at.x() + size.width() + 16 > area.right()) at.setX(area.right() - size.width() - 16);
    if (at.y() + size.height() + 40 > area.bottom()) at.setY(area.bottom() - size.height() - 40);
    // The clamps to the left and top come last, so on a small area the top-left corner stays
    // visible.
    at.setX(std::max(at.x(), area.left()));
    at.setY(std::max(at.y(), area.top()));
    w->resize(size);
    w->move(at);
}

// windowKnown together with the QPointer tells "never opened" from "opened and since closed",
// because the pointer turns null when the window is destroyed.
struct PhoneBook {
    TermFeatureHost& host;
    OnlineFeatureOptions folders;
    QPointer<vorn::textview::TextWindow> window;
    bool windowKnown = false;
    bool loaded = false;

    // Does nothing until the host can set field lists. Otherwise it reads the book and selects the
    // entry matching the phone field, or the default selection when the field is empty.
    void loadList() {
        if (!host.setFieldList) return;
        loaded = true;
        const std::string text = phoneBookRead(phoneBookPath(folders.programFolder, folders.configFolder));
        const auto entries = phoneBookEntries(text);
        const std::string phone = host.fieldText ? host.fieldText(kCmdPhoneField) : std::string();
        host.setFieldList(kCmdPhoneField, entries,
                          phone.empty() ? phoneListSelection(entries, "") : phoneListSelection(entries, phone));
    }

    // Called on every tick with user false and by the commands with user true. The ticks only load
    // the list and notice a closed window, reloading the list so edits take effect. Only a user
    // call opens a window, and only when none is open.
    void open(bool user) {
        if (!loaded) loadList();  // the first tick fills the list
        if (windowKnown && !window) {
            windowKnown = false;  // the user closed it
            loadList();
        }
        if (windowKnown || !user) return;
        std::string error;
        // An empty path means the book could not be found or made; error then holds the reason.
        const std::string path = phoneBookEnsure(folders.programFolder, folders.configFolder, &error);
        TermContext& ctx = *host.ctx;
        if (path.empty()) {
            termMessagef(*ctx.out, "%s %s", msgText(*ctx.texts, "MerOp").c_str(), error.c_str());
            return;
        }
        auto* w = new vorn::textview::TextWindow();
        const QString file = QString::fromStdString(path);
        w->setWindowTitle(QFileInfo(file).fileName());  // the whole path is in the window's path row
        // A window whose file fails to load is deleted and never shown.
        if (!w->loadFile(file)) {
            termMessagef(*ctx.out, "%s %s", msgText(*ctx.texts, "MerOp").c_str(), path.c_str());
            delete w;
            return;
        }
        w->addButtonRow(QString::fromStdString(msgText(*ctx.texts, "TbSave")),
                        QString::fromStdString(msgText(*ctx.texts, "TbClose")));
        placeOnScreen(w);
        w->show();
        window = w;
        windowKnown = true;
    }
};

}  // namespace

void OnlineFeature::install(TermFeatureHost& host) {
    // Works on a copy, so the stored options keep their empty folders.
    OnlineFeatureOptions options = options_;
    TermContext& ctx = *host.ctx;
    if (options.programFolder.empty()) {
        const QString dir = QCoreApplication::applicationDirPath();
        options.programFolder = dir.isEmpty() ? std::string(".") : programFolderOf(dir.toStdString() + "/x");
    }
    if (options.configFolder.empty())
        options.configFolder = userConfigFolder(ctx.product ? ctx.product->productName : std::string("VornLog"));

    // One controller, shared by the command, tick and shutdown closures, lives as long as the
    // longest of them.
    auto controller = std::make_shared<OnlineController>(ctx);
    // Both callbacks capture host and ctx by reference, so these must outlive the controller.
    controller->phoneText = [&host] { return host.fieldText ? host.fieldText(kCmdPhoneField) : std::string(); };
    controller->statusText = [&host, &ctx](const std::string& text) {
        if (host.statusText) host.statusText(text);
        else
            termMessagef(*ctx.out, "%s", text.c_str());
    };
    controller->install();
    // The window pointer starts empty, and the flags start false.
    auto book = std::make_shared<PhoneBook>(PhoneBook{host, options, {}});

    auto showButton = [&host, controller] {
        if (host.setCheckState) host.setCheckState(kCmdOnline, controller->buttonState());
    };
    // An empty command, because the main window keeps the phone field's text itself.
    host.commands[kCmdPhoneField] = [](const std::string&) {};  // the main window keeps the text
    host.commands[kCmdOnline] = [controller, showButton](const std::string&) {
        controller->step(true, monotonicMs());
        showButton();
    };
    host.commands[kCmdPhoneBook] = [book](const std::string&) { book->open(true); };
    host.commands[kCmdPhoneBookButton] = host.commands[kCmdPhoneBook];
    // The phone-book watch and the online step run as ordered tick work, every tick.
    addTickWork(host, TickStage::Main, tick_order::kPhoneBookWatch, [book] { book->open(false); });
    addTickWork(host, TickStage::Main, tick_order::kOnlineStep, [controller, showButton] {
        controller->step(false, monotonicMs());
        showButton();
    });
    // On shutdown the controller cancels or closes the link, then any open phone-book window is
    // closed.
    host.shutdown.push_back([controller, book] {
        controller->shutdown();
        if (book->window) book->window->close();
    });
    controller_ = controller;
}
