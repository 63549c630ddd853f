// The online area's GUI side; see online_feature.h.
#include "online/online_feature.h"

#include <QCoreApplication>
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

std::int64_t monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct PhoneBook {
    TermFeatureHost& host;
    OnlineFeatureOptions folders;
    QPointer<vorn::textview::TextWindow> window;
    bool windowKnown = false;
    bool loaded = false;

    void loadList() {
        if (!host.setFieldList) return;
        loaded = true;
        const std::string text = phoneBookRead(phoneBookPath(folders.programFolder, folders.configFolder));
        const auto entries = phoneBookEntries(text);
        const std::string phone = host.fieldText ? host.fieldText(kCmdPhoneField) : std::string();
        host.setFieldList(kCmdPhoneField, entries,
                          phone.empty() ? phoneListSelection(entries, "") : phoneListSelection(entries, phone));
    }

    void open(bool user) {
        if (!loaded) loadList();  // the first tick fills the list
        if (windowKnown && !window) {
            windowKnown = false;  // the user closed it
            loadList();
        }
        if (windowKnown || !user) return;
        std::string error;
        const std::string path = phoneBookEnsure(folders.programFolder, folders.configFolder, &error);
        TermContext& ctx = *host.ctx;
        if (path.empty()) {
            termMessagef(*ctx.out, "%s %s", msgText(*ctx.texts, "MerOp").c_str(), error.c_str());
            return;
        }
        auto* w = new vorn::textview::TextWindow();
        w->setWindowTitle(QString::fromStdString(path));
        w->resize(400, 500);
        if (!w->loadFile(QString::fromStdString(path))) {
            termMessagef(*ctx.out, "%s %s", msgText(*ctx.texts, "MerOp").c_str(), path.c_str());
            delete w;
            return;
        }
        w->show();
        window = w;
        windowKnown = true;
    }
};

}  // namespace

void OnlineFeature::install(TermFeatureHost& host) {
    OnlineFeatureOptions options = options_;
    TermContext& ctx = *host.ctx;
    if (options.programFolder.empty()) {
        const QString dir = QCoreApplication::applicationDirPath();
        options.programFolder = dir.isEmpty() ? std::string(".") : programFolderOf(dir.toStdString() + "/x");
    }
    if (options.configFolder.empty())
        options.configFolder = userConfigFolder(ctx.product ? ctx.product->productName : std::string("VornLog"));

    auto controller = std::make_shared<OnlineController>(ctx);
    controller->phoneText = [&host] { return host.fieldText ? host.fieldText(kCmdPhoneField) : std::string(); };
    controller->statusText = [&host, &ctx](const std::string& text) {
        if (host.statusText) host.statusText(text);
        else
            termMessagef(*ctx.out, "%s", text.c_str());
    };
    controller->install();
    auto book = std::make_shared<PhoneBook>(PhoneBook{host, options, {}});

    auto showButton = [&host, controller] {
        if (host.setCheckState) host.setCheckState(kCmdOnline, controller->buttonState());
    };
    host.commands[kCmdPhoneField] = [](const std::string&) {};  // the main window keeps the text
    host.commands[kCmdOnline] = [controller, showButton](const std::string&) {
        controller->step(true, monotonicMs());
        showButton();
    };
    host.commands[kCmdPhoneBook] = [book](const std::string&) { book->open(true); };
    host.commands[kCmdPhoneBookButton] = host.commands[kCmdPhoneBook];
    addTickWork(host, TickStage::Main, tick_order::kPhoneBookWatch, [book] { book->open(false); });
    addTickWork(host, TickStage::Main, tick_order::kOnlineStep, [controller, showButton] {
        controller->step(false, monotonicMs());
        showButton();
    });
    host.shutdown.push_back([controller, book] {
        controller->shutdown();
        if (book->window) book->window->close();
    });
    controller_ = controller;
}
