#include "transfer/samba_feature.h"

#include <QAction>
#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "transfer/firmware_image.h"
#include "transfer/samba_download.h"
#include "transfer/transfer_thread.h"
#include "transfer/transfer_messages.h"
#include "transfer/usb_port_probe.h"

namespace {

constexpr char kMonitorPrompt = '#';   // ends the monitor's prompt line, which has no line end

// The check mark of menu entry 851 shows the flag (on the GUI thread).
void showSambaCheck(Receiver* rx) {
    const bool on = sambaModeOn(*rx);
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QAction* a : top->findChildren<QAction*>(QStringLiteral("id851"))) a->setChecked(on);
}

void postSambaCheck(Receiver* rx) {
    QMetaObject::invokeMethod(qApp, [rx] { showSambaCheck(rx); }, Qt::QueuedConnection);
}

// One baud-detection sequence on the open link, 100 ms between its bytes, without blocking.
void sambaInit(TermContext& ctx) {
    Link* link = ctx.link;
    termMessagef(*ctx.out, "%d: 0x80 0x80 #", link->currentBaud.load());
    linkWrite(*link, "\x80", 1);
    QTimer::singleShot(100, qApp, [link] {
        linkWrite(*link, "\x80", 1);
        QTimer::singleShot(100, qApp, [link] { linkWrite(*link, "#", 1); });
    });
}

void openCom(TermContext& ctx) {
    const std::vector<std::string> devices = usbSerialDevices();
    if (devices.empty()) printText(*ctx.out, *ctx.texts, "MsbNoUsb");
    for (const std::string& path : devices) ctx.out->termMessage(probeDeviceLine(path));
}

}  // namespace

bool sambaModeOn(const Receiver& rx) { return rx.extraLineEnd.load() == kMonitorPrompt; }

int sambaFeatureDownload(TermFeatureHost& host, TransferLink& link, const std::string& path) {
    TermContext& ctx = *host.ctx;
    Receiver* rx = ctx.rx;
    const bool ownMode = imageExtension(path) == "binb";
    if (ownMode && rx) {
        rx->extraLineEnd = kMonitorPrompt;
        postSambaCheck(rx);
    }
    SambaDownload d;
    d.link = &link;
    d.out = ctx.out;
    d.texts = ctx.texts;
    if (ctx.transfer) {
        d.stopRequest = &ctx.transfer->stopRequest;
        d.verbose = ctx.transfer->verbose.load();
    }
    TermFeatureHost* h = &host;
    d.progress = [h](const std::string& text) {
        if (h->progressText) h->progressText(text);
    };
    const int result = sambaDownloadFile(d, path);
    if (ownMode && rx) {
        rx->extraLineEnd = 0;
        postSambaCheck(rx);
    }
    return result;
}

void sambaFeatureInstall(TermFeatureHost& host) {
    TermFeatureHost* h = &host;
    host.commands[851] = [h](const std::string&) {
        TermContext& ctx = *h->ctx;
        const bool on = !sambaModeOn(*ctx.rx);
        ctx.rx->extraLineEnd = on ? kMonitorPrompt : 0;
        termMessagef(*ctx.out, "Rssamba=%d", on ? 1 : 0);
        showSambaCheck(ctx.rx);
    };
    host.commands[852] = [h](const std::string&) {
        TermContext& ctx = *h->ctx;
        if (ctx.transfer && ctx.transfer->running.load()) {
            printText(*ctx.out, *ctx.texts, "MtrRunning");
            return;
        }
        if (!linkIsOpen(*ctx.link)) {
            printText(*ctx.out, *ctx.texts, "MerNoOp");
            return;
        }
        sambaInit(ctx);
    };
    host.commands[853] = [h](const std::string&) { openCom(*h->ctx); };
}
