/*
 * Installs the debug menu's three ROM-monitor commands and provides the firmware download's
 * ROM-monitor hook. Both treat the receiver's extra line end as the mode flag, and both keep the
 * menu check mark in step with it. The toggle command changes the flag and updates the check mark
 * at once. The hook changes the flag around its own download and posts the check-mark update to
 * the application's event loop. The baud-detection command refuses to run while a transfer is
 * running or the link is closed, and it spaces its three bytes with timers instead of sleeping.
 */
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
#include "platform/serial_port_names.h"
#include "transfer/usb_port_probe.h"

namespace {

constexpr char kMonitorPrompt = '#';  // ends the monitor's prompt line, which has no line end

// The check mark of the mode's menu entry shows the flag (on the GUI thread).
void showSambaCheck(TermFeatureHost* host, Receiver* rx) {
    QAction* entry = host->action ? host->action(kCmdSambaMode) : nullptr;
    if (entry) entry->setChecked(sambaModeOn(*rx));
}

void postSambaCheck(TermFeatureHost* host, Receiver* rx) {
    // Queued on qApp so that the QAction is touched from the event loop, even when the caller is
    // the transfer thread.
    QMetaObject::invokeMethod(
        qApp, [host, rx] { showSambaCheck(host, rx); }, Qt::QueuedConnection);
}

// One baud-detection sequence on the open link, 100 ms between its bytes, without blocking.
void sambaInit(TermContext& ctx) {
    Link* link = ctx.link;
    termMessagef(*ctx.out, "%d: 0x80 0x80 #", link->currentBaud.load());
    linkWrite(*link, "\x80", 1);
    // The timers nest, so the second 0x80 goes out about 100 ms after the first and the '#' about
    // 200 ms after it, while the caller returns at once.
    QTimer::singleShot(100, qApp, [link] {
        linkWrite(*link, "\x80", 1);
        QTimer::singleShot(100, qApp, [link] { linkWrite(*link, "#", 1); });
    });
}

void openCom(TermContext& ctx) {
    const std::vector<std::string> devices = usbSerialPorts();
    // With no device there is only this line, and the loop below does nothing.
    if (devices.empty()) printText(*ctx.out, *ctx.texts, "MsbNoUsb");
    for (const std::string& path : devices) ctx.out->termMessage(probeDeviceLine(path));
}

}  // namespace

bool sambaModeOn(const Receiver& rx) { return rx.extraLineEnd.load() == kMonitorPrompt; }

int sambaFeatureDownload(TermFeatureHost& host, TransferLink& link, const std::string& path) {
    TermContext& ctx = *host.ctx;
    Receiver* rx = ctx.rx;
    // Only a "binb" image sets the flag here; any other extension leaves the flag as it was found.
    const bool ownMode = imageExtension(path) == "binb";
    if (ownMode && rx) {
        rx->extraLineEnd = kMonitorPrompt;
        postSambaCheck(&host, rx);
    }
    SambaDownload d;
    d.link = &link;
    d.out = ctx.out;
    d.texts = ctx.texts;
    // Without transfer state, stopRequest and verbose keep their SambaDownload defaults.
    if (ctx.transfer) {
        d.stopRequest = &ctx.transfer->stopRequest;
        d.verbose = ctx.transfer->verbose.load();
    }
    TermFeatureHost* h = &host;
    // Progress is forwarded only if the host has set progressText, which may change between calls,
    // so it is checked on each update.
    d.progress = [h](const std::string& text) {
        if (h->progressText) h->progressText(text);
    };
    const int result = sambaDownloadFile(d, path);
    // The flag is cleared even when it was already on before the download: a "binb" started in the
    // mode ends with the mode off.
    if (ownMode && rx) {
        rx->extraLineEnd = 0;
        postSambaCheck(&host, rx);
    }
    return result;
}

void SambaFeature::install(TermFeatureHost& host) {
    TermFeatureHost* h = &host;
    host.commands[kCmdSambaMode] = [h](const std::string&) {
        TermContext& ctx = *h->ctx;
        // The new state is the inverse of the current flag, so each call flips it.
        const bool on = !sambaModeOn(*ctx.rx);
        ctx.rx->extraLineEnd = on ? kMonitorPrompt : 0;
        termMessagef(*ctx.out, "Rssamba=%d", on ? 1 : 0);
        showSambaCheck(h, ctx.rx);
    };
    host.commands[kCmdSambaInit] = [h](const std::string&) {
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
    host.commands[kCmdOpenCom] = [h](const std::string&) { openCom(*h->ctx); };
}
