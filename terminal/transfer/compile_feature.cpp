/*
 * Plugs the compile page into the feature host. install builds a BoardLinkAdapter when the context
 * has both a link and a receiver, and registers the recover job only when there is also a transfer
 * thread. It adds a factory for the compile tab that gives CompilePage its settings, folder check,
 * progress, firmware download and recover services. It also chains extra work onto the Clear and
 * Stop commands. Every lambda captures the feature by reference, so the feature must outlive the
 * host's commands, pages and jobs.
 */
#include "transfer/compile_feature.h"

#include <filesystem>

#include <QPointer>

#include <memory>

#include "core/settings.h"
#include "transfer/board_link_adapter.h"
#include "transfer/compile_page.h"
#include "transfer/recover_sequence.h"
#include "transfer/transfer_thread.h"
#include "transfer/viewer_launch.h"

namespace {

void recover(CompileFeature& f) {
    TermContext& ctx = *f.host->ctx;
    // Without a transfer thread or an adapter no recover job was registered, so nothing is started
    // and no message is printed.
    if (!ctx.transfer || !f.link) return;
    // A transfer already running and a start that transferStart refuses both end in the same busy
    // message.
    if (ctx.transfer->running.load() || !transferStart(*ctx.transfer, kRecoverJob))
        ctx.out->termMessage(msgText(*ctx.texts, "MCrecoverBusy"));
}

}  // namespace

CompileFeature::CompileFeature(FirmwareDownloader& download) : firmware(download) {}
CompileFeature::~CompileFeature() = default;

void CompileFeature::install(TermFeatureHost& host) {
    CompileFeature& f = *this;
    f.host = &host;
    TermContext& ctx = *host.ctx;
    if (ctx.link && ctx.rx) f.link = std::make_unique<BoardLinkAdapter>(*ctx.link, *ctx.rx);
    if (ctx.transfer && f.link)
        ctx.transfer->jobs[kRecoverJob] = [&f] {
            // The job runs on the transfer thread; only a failed send writes anything to the
            // terminal.
            if (!sendRecoverSequence(*f.link)) {
                TermContext& c = *f.host->ctx;
                c.out->termMessage(msgText(*c.texts, "MerWrite"));
            }
        };

    host.pages[kCompileTab] = [&f](QWidget* parent) -> QWidget* {
        TermFeatureHost& h = *f.host;
        CompilePageServices sv;
        sv.texts = h.ctx->texts;
        Settings* settings = h.ctx->settings;
        // The lambdas hold the Settings pointer taken when the page is built, and a null pointer
        // reads as empty and ignores writes.
        sv.settingGet = [settings](const std::string& key) {
            return settings ? settingGet(*settings, key) : std::string();
        };
        sv.settingSet = [settings](const std::string& key, const std::string& value) {
            if (settings) settingSet(*settings, key, value);
        };
        sv.programFolder = executableFolder();
        sv.folderExists = [](const std::string& folder) {
            std::error_code ec;
            return std::filesystem::is_directory(folder, ec);
        };
        sv.progressText = [&h](const std::string& t) {
            if (h.progressText) h.progressText(t);
        };
        sv.download = [&f](const std::string& path) { f.firmware.downloadImage(path); };
        sv.recover = [&f] { recover(f); };
        f.page = new CompilePage(parent, std::move(sv));
        return f.page.data();
    };

    auto chain = [&host](int id, std::function<void()> also) {
        // The handler already registered for the id, if any, is kept and runs before the added
        // work, so an earlier install is not lost.
        auto before = host.commands.count(id) ? host.commands[id] : nullptr;
        host.commands[id] = [before, also](const std::string& payload) {
            if (before) before(payload);
            also();
        };
    };
    chain(cmd::kClear, [&f] {
        // page is a QPointer, so it reads null once the widget has been destroyed, and the check
        // then skips the call.
        if (f.page) f.page->clearOutput();
    });
    chain(cmd::kStop, [&f] {
        if (f.page) f.page->stop();
    });
}
