/*
 * Plugs the firmware download and the data upload into the host: install registers commands, the
 * download job, the Upload tab page and two receiver line consumers, all capturing this feature by
 * reference, so it has to stay alive while the host, receiver and transfer thread can still call
 * them. The download job runs on the transfer thread, fills a FirmwareDownload from the shared
 * pieces, and posts its GUI work (menu refresh, beep, end hooks) through the Qt event queue.
 * Identity lets a recognised boot banner override the board model's answers. The recent images
 * give both the file dialog's starting path and the two Tools menu entries.
 */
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

#include "app/line_order.h"
#include "core/product_identity.h"
#include "core/settings.h"
#include "transfer/banner_recognition.h"
#include "transfer/board_link_adapter.h"
#include "transfer/card_feature.h"
#include "transfer/data_upload.h"
#include "transfer/firmware_download.h"
#include "transfer/recent_images.h"
#include "transfer/samba_feature.h"
#include "transfer/transfer_thread.h"
#include "transfer/upload_page.h"
#include "transfer/viewer_launch.h"

// The board identity as the board model knows it, overridden by a boot-loader banner while that
// banner counts (the download mode record is set).
class TransferFeature::Identity : public BoardIdentityAccess {
public:
    Identity(TransferFeature& feature) : f_(feature) {}
    // A zero banner model means no banner was seen yet; even a seen banner only counts while the
    // download mode record is set.
    char modelLetter() const override {
        if (bannerModel_.load() && f_.mode.record.load()) return bannerModel_.load();
        return f_.board.modelLetter();
    }
    std::string targetText() const override {
        // The target is read under the mutex because setFromBanner writes it from the receive
        // thread.
        if (bannerModel_.load() && f_.mode.record.load()) {
            std::lock_guard lock(mutex_);
            return bannerTarget_;
        }
        return f_.board.targetText();
    }
    void setFromBanner(char model, const std::string& target) override {
        {
            std::lock_guard lock(mutex_);
            bannerTarget_ = target;
        }
        // Stored after the target: a reader that sees a nonzero model finds the matching target
        // already in place.
        bannerModel_.store(model);
        f_.board.identityFromBanner(model, target);
        TermFeatureHost* host = f_.host;
        // Called from the receive thread, so the modelChanged hooks are queued to run on the GUI
        // thread; the host pointer is captured, not the feature.
        QMetaObject::invokeMethod(
            qApp,
            [host] {
                for (auto& hook : host->modelChanged) hook();
            },
            Qt::QueuedConnection);
    }

private:
    TransferFeature& f_;
    // 0 until a banner sets it.
    std::atomic<char> bannerModel_{0};
    mutable std::mutex mutex_;
    std::string bannerTarget_;
};

namespace {

// Runs work later in qApp's event loop, whichever thread posts it.
void onGuiThread(std::function<void()> work) { QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection); }

// The Tools menu entries of the two recent images, placed before "Download File to memory card".
void updateRecentMenu(TransferFeature& f) {
    auto [newest, older] = recentImagesPair(f.recent);
    // The card download action is the anchor; without a host or an action lookup nothing is
    // placed.
    QAction* before = f.host && f.host->action ? f.host->action(kCmdCardDownload) : nullptr;
    QWidget* menuOwner = nullptr;
    // The menu is found among the anchor action's associated objects; the last QMenu seen is used.
    if (before)
        for (QObject* o : before->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(o)) menuOwner = menu;
    if (!before || !menuOwner) return;
    auto* menu = static_cast<QMenu*>(menuOwner);
    const std::string label = msgText(*f.ctx.texts, "Mdownload");
    // Actions are found again by object name ("id" plus the command number), so repeated calls
    // update one action instead of adding more; an image with an empty path hides its entry.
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
            TermContext* ctx = &f.ctx;
            // Triggering posts the command number instead of starting the download directly.
            QObject::connect(a, &QAction::triggered, menu, [ctx, id] {
                if (ctx->commands) ctx->commands->postCommand(id);
            });
            menu->insertAction(insertBefore, a);
        }
        a->setText(QString::fromLocal8Bit((label + ": " + image.path).c_str()));
        a->setVisible(true);
        return a;
    };
    QAction* newestAction = entry(kCmdRecentImage1, newest, before);
    // The older entry is inserted before the newest one, so it sits above it; if the newest has no
    // action, it goes straight before the anchor.
    entry(kCmdRecentImage2, older, newestAction ? newestAction : before);
}

// Runs on the transfer thread.
void downloadJob(TransferFeature& f) {
    TermContext& ctx = f.ctx;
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
        // Only when recentImagesNote reports a change is the menu rebuilt, and then on the GUI
        // thread.
        if (recentImagesNote(f.recent, path)) onGuiThread([&f] { updateRecentMenu(f); });
    };
    // Without a receiver the ROM-monitor mode is off.
    d.romMonitorMode = ctx.rx && sambaModeOn(*ctx.rx);
    d.romMonitor = [&f](const std::string& path) { return sambaFeatureDownload(*f.host, *f.link, path); };
    // The image downloaded is whatever recent image is selected at this moment.
    downloadImage(d, recentImagesSelected(f.recent).path);
    // Posted however the download ended, including when no image was chosen.
    onGuiThread([host] {
        QApplication::beep();
        for (auto& hook : host->firmwareDownloadEnded) hook();
    });
}

void startDownload(TransferFeature& f) {
    if (f.ctx.transfer) transferStart(*f.ctx.transfer, kCmdDownloadFirmware);
}

void chooseAndDownload(TransferFeature& f) {
    if (f.ctx.transfer && f.ctx.transfer->running.load()) return;  // one transfer at a time
    ImageChoice selected = recentImagesSelected(f.recent);
    QString chosen = QFileDialog::getOpenFileName(nullptr, QString::fromStdString(msgText(*f.ctx.texts, "Mdownload")),
                                                  QString::fromLocal8Bit(selected.path.c_str()),
                                                  QStringLiteral("*.hex *.bin *.binb (*.hex *.bin *.binb);;*.* (*)"));
    // A cancelled dialog starts nothing.
    if (chosen.isEmpty()) return;
    // Selected first, because the job reads the selected image when it runs.
    recentImagesSetSelected(f.recent, chosen.toLocal8Bit().toStdString());
    startDownload(f);
}

void openViewer(TransferFeature& f) {
    UploadView v = uploadView(f.upload);
    ViewerLaunch r = startViewer(f.programFolder, f.viewerProgram, v.hostPath);
    // On failure the error number, viewer program and path go to the terminal.
    if (!r.ok) termMessagef(*f.ctx.out, "Error %d: %s %s", r.error, f.viewerProgram.c_str(), v.hostPath.c_str());
}

}  // namespace

TransferFeature::TransferFeature(TermContext& context, BoardModel& model) : ctx(context), board(model) {
    // Without a product the name and viewer keep their defaults.
    if (ctx.product) {
        productName = ctx.product->productName;
        viewerProgram = ctx.product->viewerProgram;
    }
    // Dereferences ctx.link and ctx.rx, so both must be set.
    link = std::make_unique<BoardLinkAdapter>(*ctx.link, *ctx.rx);
    identity = std::make_unique<Identity>(*this);
}

TransferFeature::~TransferFeature() = default;

int TransferFeature::downloadImage(const std::string& path) {
    // Without a transfer thread nothing can start.
    if (!ctx.transfer) return 0;
    if (ctx.transfer->running.load()) {
        ctx.out->termMessage(msgText(*ctx.texts, "MtrRunning"));
        return 0;
    }
    // The path becomes the selected image, which downloadJob reads.
    recentImagesSetSelected(recent, path);
    return transferStart(*ctx.transfer, kCmdDownloadFirmware);
}

void TransferFeature::install(TermFeatureHost& on) {
    // Kept for the download job and for Identity's hooks.
    host = &on;
    TransferFeature& f = *this;

    // The upload.
    f.upload.link = f.link.get();
    f.upload.out = ctx.out;
    f.upload.texts = ctx.texts;
    Receiver* rx = ctx.rx;
    // While an upload is active the receiver's capturing flag is set.
    f.upload.activeChanged = [rx](bool active) { rx->capturing = active; };
    // Without a product the data file name defaults to "vornlog.adc".
    uploadSetup(f.upload, currentFolder(), ctx.product ? ctx.product->dataFileName : "vornlog.adc");

    // Line consumers (receive thread).
    rx->subscribeLines(
        line_order::kUpload, [&f](const std::string& line) { uploadLine(f.upload, line); }, LineDelivery::Always);
    // Banners are not looked for while a file upload runs.
    rx->subscribeLines(
        line_order::kBootBanner,
        [&f](const std::string& line) { recogniseBanner(f.mode, *f.identity, line, f.productName); },
        LineDelivery::NotDuringFileUpload);

    // The transfer job and the menu entries.
    if (ctx.transfer) ctx.transfer->jobs[kCmdDownloadFirmware] = [&f] { downloadJob(f); };
    on.commands[kCmdDownloadFirmware] = [&f](const std::string&) { chooseAndDownload(f); };
    for (int id : {kCmdRecentImage1, kCmdRecentImage2})
        on.commands[id] = [&f, id](const std::string&) {
            // An id with no recent image selects nothing and starts nothing.
            if (recentImagesSelect(f.recent, id)) startDownload(f);
        };
    on.commands[cmd::kStop] = [&f](const std::string&) {
        // Stop asks both the transfer job and the upload to end.
        if (f.ctx.transfer) transferRequestStop(*f.ctx.transfer);
        uploadStop(f.upload);
    };

    // The Upload tab.
    on.pages[kUploadTab] = [&f](QWidget* parent) -> QWidget* {
        UploadPageServices sv;
        sv.upload = &f.upload;
        sv.texts = f.ctx.texts;
        sv.viewerProgram = f.viewerProgram;
        Settings* settings = f.ctx.settings;
        // Fast upload is on unless a settings store holds "0".
        sv.fastAtStart = !settings || settingGet(*settings, "Upload115200", "1") != "0";
        sv.fastChanged = [settings](bool fast) {
            if (settings) settingSet(*settings, "Upload115200", fast ? "1" : "0");
        };
        sv.openViewer = [&f] { openViewer(f); };
        // Held as a QPointer, which becomes null once the widget is destroyed; the tab hook checks
        // it.
        f.page = new UploadPage(parent, std::move(sv));
        return f.page.data();
    };
    on.terminalTop[kUploadTab] = [] { return 100000; };  // the terminal keeps the bottom 100 pixels
    on.tabChanged.push_back([&f](int tab) {
        if (tab == kUploadTab && f.page) f.page->refreshTab();
    });
    on.commitEdits.push_back([&f](int) { uploadCheckLink(f.upload); });
    on.shutdown.push_back([&f] {
        // An active upload is abandoned at shutdown with the reason key "MupExit".
        if (uploadActive(f.upload)) uploadAbandon(f.upload, "MupExit");
    });
}
