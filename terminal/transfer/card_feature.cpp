/*
 * Wires the card download into the terminal: install builds a BoardLinkAdapter over the context's
 * link and receiver, then registers both the transfer job and the command for kCmdCardDownload.
 * The command opens the dialog filled with the last paths and passes an accepted pair to
 * cardDownloadStart. That function stores the paths under the feature's mutex, prints the load
 * line and starts the transfer thread. The job runs on that thread, copies the paths back out
 * under the same mutex, and calls cardDownloadFile with the receiver's Ok wait, its quiet flag,
 * the stop request and a throttled progress field.
 */
#include "transfer/card_feature.h"

#include <QApplication>

#include <chrono>
#include <memory>
#include <mutex>

#include "transfer/board_link_adapter.h"
#include "transfer/card_download.h"
#include "transfer/card_download_dialog.h"
#include "transfer/transfer_thread.h"

namespace {

void cardJob(CardFeature& f) {
    TermContext& ctx = *f.host->ctx;
    std::string hostPath, cardName;
    {
        // cardDownloadStart writes these fields on another thread, so they are copied while the
        // lock is held.
        std::lock_guard lock(f.mutex);
        hostPath = f.jobHostPath;
        cardName = f.jobCardName;
    }
    Receiver* rx = ctx.rx;
    CardDownload d;
    d.link = f.link.get();
    d.out = ctx.out;
    d.texts = ctx.texts;
    d.sendLineAwaitOk = [rx](std::string_view line) { return sendLineAwaitOk(*rx, line); };
    d.setQuiet = [rx](bool quiet) { rx->quiet = quiet; };
    d.stopRequest = &ctx.transfer->stopRequest;
    d.verbose = ctx.transfer->verbose.load();
    TermFeatureHost* host = f.host;
    // Shared so every copy of the lambda sees one timestamp; the default time point lies far in
    // the past, so the first report always shows.
    auto lastShown = std::make_shared<std::chrono::steady_clock::time_point>();
    d.progress = [host, lastShown](const CardProgress& p) {
        // The field changes at most ten times a second, and always at the end.
        const auto now = std::chrono::steady_clock::now();
        if (p.bytes < p.total && now - *lastShown < std::chrono::milliseconds(100)) return;
        *lastShown = now;
        if (host->progressText) host->progressText(cardProgressText(p));
    };
    // The field is reset to 0 before the first piece is acknowledged.
    if (host->progressText) host->progressText("0");
    cardDownloadFile(d, hostPath, cardName);
}

}  // namespace

CardFeature::CardFeature() = default;
CardFeature::~CardFeature() = default;

int cardDownloadStart(CardFeature& f, const std::string& hostPath, const std::string& cardName) {
    TermContext& ctx = *f.host->ctx;
    if (!ctx.transfer) return 0;
    if (ctx.transfer->running.load()) {
        ctx.out->termMessage(msgText(*ctx.texts, "MtrRunning"));
        return 0;
    }
    {
        std::lock_guard lock(f.mutex);
        // hostPath and cardName fill the next dialog; the job* copies are what the started job
        // reads.
        f.hostPath = f.jobHostPath = hostPath;
        f.cardName = f.jobCardName = cardName;
    }
    ctx.out->termMessage("load " + hostPath + " to " + cardName);
    // If transferStart refuses, the same busy message is shown and 0 is returned.
    if (transferStart(*ctx.transfer, kCmdCardDownload)) return 1;
    ctx.out->termMessage(msgText(*ctx.texts, "MtrRunning"));
    return 0;
}

void CardFeature::install(TermFeatureHost& on) {
    host = &on;
    TermContext& ctx = *on.ctx;
    // Without a link, a receiver or a transfer, nothing is registered, though host is already set.
    if (!ctx.link || !ctx.rx || !ctx.transfer) return;
    link = std::make_unique<BoardLinkAdapter>(*ctx.link, *ctx.rx);
    CardFeature& cf = *this;
    // Both lambdas keep a reference to this feature, so it has to outlive the transfer's job table
    // and the command table.
    ctx.transfer->jobs[kCmdCardDownload] = [&cf] { cardJob(cf); };
    on.commands[kCmdCardDownload] = [&cf](const std::string&) {
        TermContext& c = *cf.host->ctx;
        if (c.transfer->running.load()) {
            c.out->termMessage(msgText(*c.texts, "MtrRunning"));
            return;
        }
        std::string hostPath, cardName;
        {
            std::lock_guard lock(cf.mutex);
            hostPath = cf.hostPath;
            cardName = cf.cardName;
        }
        // exec blocks until Cancel, or until Start with an acceptable name.
        CardDownloadDialog dialog(QApplication::activeWindow(), *c.texts, hostPath, cardName);
        if (dialog.exec() != QDialog::Accepted) return;
        // cardDownloadStart checks running again, because a job may have started while the dialog
        // was open.
        cardDownloadStart(cf, dialog.hostPath(), dialog.cardName());
    };
}
