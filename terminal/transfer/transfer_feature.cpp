#include "transfer/transfer_feature.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "app/line_order.h"
#include "core/product_identity.h"
#include "core/settings.h"
#include "transfer/banner_recognition.h"
#include "transfer/board_link_adapter.h"
#include "transfer/card_feature.h"
#include "transfer/compile_feature.h"
#include "transfer/data_upload.h"
#include "transfer/firmware_download.h"
#include "transfer/recent_images.h"
#include "transfer/samba_feature.h"
#include "transfer/transfer_thread.h"
#include "transfer/upload_page.h"
#include "transfer/viewer_launch.h"

namespace {

// The board identity as the main window knows it, overridden by a boot-loader banner while that
// banner counts (the download mode record is set).
class HostBoardIdentity : public BoardIdentityAccess {
public:
    HostBoardIdentity(TermFeatureHost& host, DownloadMode& mode) : host_(host), mode_(mode) {}
    char modelLetter() const override {
        if (bannerModel_.load() && mode_.record.load()) return bannerModel_.load();
        return host_.modelLetter ? host_.modelLetter() : 0;
    }
    std::string targetText() const override {
        if (bannerModel_.load() && mode_.record.load()) {
            std::lock_guard lock(mutex_);
            return bannerTarget_;
        }
        return host_.targetText ? host_.targetText() : std::string();
    }
    void setFromBanner(char model, const std::string& target) override {
        {
            std::lock_guard lock(mutex_);
            bannerTarget_ = target;
        }
        bannerModel_.store(model);
        if (host_.identityFromBanner) host_.identityFromBanner(model, target);
        TermFeatureHost* host = &host_;
        QMetaObject::invokeMethod(qApp, [host] {
            for (auto& hook : host->modelChanged) hook();
        }, Qt::QueuedConnection);
    }

private:
    TermFeatureHost& host_;
    DownloadMode& mode_;
    std::atomic<char> bannerModel_{0};
    mutable std::mutex mutex_;
    std::string bannerTarget_;
};

struct TransferFeature {
    TermFeatureHost* host = nullptr;
    std::unique_ptr<BoardLinkAdapter> link;
    DownloadMode mode;
    std::unique_ptr<HostBoardIdentity> identity;
    RecentImages recent;
    UploadState upload;
    std::string productName = "VornLog";
    std::string viewerProgram = "VornData";
    QPointer<UploadPage> page;
};

TransferFeature& feature() {
    static TransferFeature f;
    return f;
}

void onGuiThread(std::function<void()> work) {
    QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
}

// The Tools menu entries of the two recent images, placed before "Download File to memory card".
void updateRecentMenu() {
    TransferFeature& f = feature();
    auto [newest, older] = recentImagesPair(f.recent);
    QAction* before = nullptr;
    QWidget* menuOwner = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QAction* a : top->findChildren<QAction*>(QStringLiteral("id702"))) {
            for (QObject* o : a->associatedObjects())
                if (auto* menu = qobject_cast<QMenu*>(o)) {
                    before = a;
                    menuOwner = menu;
                }
        }
    }
    if (!before || !menuOwner) return;
    auto* menu = static_cast<QMenu*>(menuOwner);
    const std::string label = msgText(*f.host->ctx->texts, "Mdownload");
    auto entry = [&](int id, const ImageChoice& image, QAction* insertBefore) -> QAction* {
        const QString name = QStringLiteral("id%1").arg(id);
        QAction* a = menu->findChild<QAction*>(name);
        if (image.path.empty()) {
            if (a) a->setVisible(false);
            return a;
        }
        if (!a) {
            a = new QAction(menu);
            a->setObjectName(name);
            QObject::connect(a, &QAction::triggered, menu, [id] {
                TransferFeature& tf = feature();
                if (tf.host->ctx->commands) tf.host->ctx->commands->postCommand(id);
            });
            menu->insertAction(insertBefore, a);
        }
        a->setText(QString::fromLocal8Bit((label + ": " + image.path).c_str()));
        a->setVisible(true);
        return a;
    };
    QAction* newestAction = entry(705, newest, before);
    entry(706, older, newestAction ? newestAction : before);
}

void downloadJob() {
    TransferFeature& f = feature();
    TermContext& ctx = *f.host->ctx;
    FirmwareDownload d;
    d.link = f.link.get();
    d.out = ctx.out;
    d.texts = ctx.texts;
    d.mode = &f.mode;
    d.board = f.identity.get();
    d.stopRequest = &ctx.transfer->stopRequest;
    d.verbose = ctx.transfer->verbose.load();
    d.productName = f.productName;
    TermFeatureHost* host = f.host;
    d.progress = [host](const std::string& text) {
        if (host->progressText) host->progressText(text);
    };
    d.opened = [&f](const std::string& path) {
        if (recentImagesNote(f.recent, path)) onGuiThread(updateRecentMenu);
    };
    d.romMonitorMode = ctx.rx && sambaModeOn(*ctx.rx);
    d.romMonitor = [&f](const std::string& path) { return sambaFeatureDownload(*f.host, *f.link, path); };
    downloadImage(d, recentImagesSelected(f.recent).path);
    onGuiThread([host] {
        QApplication::beep();
        for (auto& hook : host->firmwareDownloadEnded) hook();
    });
}

void startDownload() {
    TermContext& ctx = *feature().host->ctx;
    if (ctx.transfer) transferStart(*ctx.transfer, 703);
}

void chooseAndDownload() {
    TransferFeature& f = feature();
    if (f.host->ctx->transfer && f.host->ctx->transfer->running.load()) return;   // one transfer at a time
    ImageChoice selected = recentImagesSelected(f.recent);
    QString chosen = QFileDialog::getOpenFileName(
        nullptr, QString::fromStdString(msgText(*f.host->ctx->texts, "Mdownload")),
        QString::fromLocal8Bit(selected.path.c_str()), QStringLiteral("*.hex *.bin *.binb (*.hex *.bin *.binb);;*.* (*)"));
    if (chosen.isEmpty()) return;
    recentImagesSetSelected(f.recent, chosen.toLocal8Bit().toStdString());
    startDownload();
}

void openViewer() {
    TransferFeature& f = feature();
    UploadView v = uploadView(f.upload);
    ViewerLaunch r = startViewer(executableFolder(), f.viewerProgram, v.hostPath);
    if (!r.ok)
        termMessagef(*f.host->ctx->out, "Error %d: %s %s", r.error, f.viewerProgram.c_str(), v.hostPath.c_str());
}

std::string currentDirectory() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

}  // namespace

int transferDownloadImage(const std::string& path) {
    TransferFeature& f = feature();
    TermContext& ctx = *f.host->ctx;
    if (!ctx.transfer) return 0;
    if (ctx.transfer->running.load()) {
        ctx.out->termMessage(msgText(*ctx.texts, "MtrRunning"));
        return 0;
    }
    recentImagesSetSelected(f.recent, path);
    return transferStart(*ctx.transfer, 703);
}

void transferFeatureInstall(TermFeatureHost& host) {
    TransferFeature& f = feature();
    f.host = &host;
    TermContext& ctx = *host.ctx;
    if (ctx.product) {
        f.productName = ctx.product->productName;
        f.viewerProgram = ctx.product->viewerProgram;
    }
    f.link = std::make_unique<BoardLinkAdapter>(*ctx.link, *ctx.rx);
    f.identity = std::make_unique<HostBoardIdentity>(host, f.mode);

    // The upload.
    f.upload.link = f.link.get();
    f.upload.out = ctx.out;
    f.upload.texts = ctx.texts;
    Receiver* rx = ctx.rx;
    f.upload.activeChanged = [rx](bool active) { rx->capturing = active; };
    uploadSetup(f.upload, currentDirectory(), ctx.product ? ctx.product->dataFileName : "vornlog.adc");

    // Line consumers (receive thread).
    rx->subscribeLines(line_order::kUpload, [&f](const std::string& line) { uploadLine(f.upload, line); },
                       LineDelivery::Always);
    rx->subscribeLines(line_order::kBootBanner, [&f](const std::string& line) {
        recogniseBanner(f.mode, *f.identity, line, f.productName);
    }, LineDelivery::NotDuringFileUpload);

    // The transfer job and the menu entries.
    if (ctx.transfer) ctx.transfer->jobs[703] = downloadJob;
    host.commands[703] = [](const std::string&) { chooseAndDownload(); };
    for (int id : {705, 706})
        host.commands[id] = [id](const std::string&) {
            if (recentImagesSelect(feature().recent, id)) startDownload();
        };
    host.commands[708] = [](const std::string&) {
        TermContext& c = *feature().host->ctx;
        if (c.transfer) transferRequestStop(*c.transfer);
        uploadStop(feature().upload);
    };

    // The Upload tab.
    host.pages[4] = [&f](QWidget* parent) -> QWidget* {
        UploadPageServices sv;
        sv.upload = &f.upload;
        sv.texts = f.host->ctx->texts;
        sv.viewerProgram = f.viewerProgram;
        Settings* settings = f.host->ctx->settings;
        sv.fastAtStart = !settings || settingGet(*settings, "Upload115200", "1") != "0";
        sv.fastChanged = [settings](bool fast) {
            if (settings) settingSet(*settings, "Upload115200", fast ? "1" : "0");
        };
        sv.openViewer = openViewer;
        f.page = new UploadPage(parent, std::move(sv));
        return f.page.data();
    };
    host.terminalTop[4] = [] { return 100000; };   // the terminal keeps the bottom 100 pixels
    host.tabChanged.push_back([&f](int tab) {
        if (tab == 4 && f.page) f.page->refreshTab();
    });
    host.commitEdits.push_back([&f](int) { uploadCheckLink(f.upload); });
    host.shutdown.push_back([&f] {
        if (uploadActive(f.upload)) uploadAbandon(f.upload, "MupExit");
    });

    // The ROM-monitor debug entries (851-853), the memory-card file download (Tools 702, job 702)
    // and the compile tab (main tab 5).
    sambaFeatureInstall(host);
    cardFeatureInstall(host);
    compileFeatureInstall(host);
}
