#include "transfer/compile_feature.h"

#include <QPointer>

#include <memory>

#include "core/settings.h"
#include "transfer/board_link_adapter.h"
#include "transfer/compile_page.h"
#include "transfer/recover_sequence.h"
#include "transfer/transfer_feature.h"
#include "transfer/transfer_thread.h"
#include "transfer/viewer_launch.h"

namespace {

struct CompileFeature {
    TermFeatureHost* host = nullptr;
    std::unique_ptr<BoardLinkAdapter> link;
    QPointer<CompilePage> page;
};

CompileFeature& feature() {
    static CompileFeature f;
    return f;
}

void recover() {
    CompileFeature& f = feature();
    TermContext& ctx = *f.host->ctx;
    if (!ctx.transfer || !f.link) return;
    if (ctx.transfer->running.load() || !transferStart(*ctx.transfer, kRecoverJob))
        ctx.out->termMessage(msgText(*ctx.texts, "MCrecoverBusy"));
}

}  // namespace

void compileFeatureInstall(TermFeatureHost& host) {
    CompileFeature& f = feature();
    f.host = &host;
    TermContext& ctx = *host.ctx;
    if (ctx.link && ctx.rx) f.link = std::make_unique<BoardLinkAdapter>(*ctx.link, *ctx.rx);
    if (ctx.transfer && f.link)
        ctx.transfer->jobs[kRecoverJob] = [&f] {
            if (!sendRecoverSequence(*f.link)) {
                TermContext& c = *f.host->ctx;
                c.out->termMessage(msgText(*c.texts, "MerWrite"));
            }
        };

    host.pages[5] = [&f](QWidget* parent) -> QWidget* {
        TermFeatureHost& h = *f.host;
        CompilePageServices sv;
        sv.texts = h.ctx->texts;
        Settings* settings = h.ctx->settings;
        sv.settingGet = [settings](const std::string& key) {
            return settings ? settingGet(*settings, key) : std::string();
        };
        sv.settingSet = [settings](const std::string& key, const std::string& value) {
            if (settings) settingSet(*settings, key, value);
        };
        sv.programFolder = executableFolder();
        sv.progressText = [&h](const std::string& t) {
            if (h.progressText) h.progressText(t);
        };
        sv.download = [](const std::string& path) { transferDownloadImage(path); };
        sv.recover = recover;
        f.page = new CompilePage(parent, std::move(sv));
        return f.page.data();
    };

    auto chain = [&host](int id, std::function<void()> also) {
        auto before = host.commands.count(id) ? host.commands[id] : nullptr;
        host.commands[id] = [before, also](const std::string& payload) {
            if (before) before(payload);
            also();
        };
    };
    chain(805, [&f] {
        if (f.page) f.page->clearOutput();
    });
    chain(708, [&f] {
        if (f.page) f.page->stop();
    });
}
