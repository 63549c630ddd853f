// The analogue inputs' place in the main window.
#include "inputs/inputs_feature.h"

#include <QMetaObject>
#include <QPointer>
#include <chrono>

#include "app/line_order.h"
#include "config/config_feature.h"
#include "platform/program_files.h"
#include "inputs/channel_page.h"
#include "inputs/data_page.h"

namespace {

// Connects the feature to the host and to the configuration's hooks. Every lambda keeps the raw
// feature pointer, so the feature must outlive the host and the hooks that can call them.
void registerOn(TermFeatureHost& host, InputsFeature* f) {
    // The parser fills a channel's empty type from the options (read-only: any thread may ask).
    f->config->session.hooks.typeForMode = [f](std::string_view value, char model) {
        return typeForValue(f->options, value, model);
    };
    // The page is built only when the host asks for tab 2's widget. Until then f->page is null,
    // and each callback below checks it.
    host.pages[kInputsTab] = [f](QWidget* parent) -> QWidget* {
        f->page = new InputsPage(*f, parent);
        return f->page;
    };
    // Before the page exists, a fixed top is reported.
    host.terminalTop[kInputsTab] = [f] { return f->page ? f->page->terminalTop() : 486; };
    // The tick's commit step reaches the page only for the inputs tab.
    host.commitEdits.push_back([f](int tab) {
        if (tab == kInputsTab && f->page) f->page->commitEdits();
    });
    host.tabChanged.push_back([f](int tab) {
        if (tab == kInputsTab && f->page) {
            f->page->rebuildChannelTabs(false);
            f->page->loadChannelEditor();
        }
    });
    host.modelChanged.push_back([f] {
        if (f->page) f->page->rebuildChannelTabs(false);
    });
    // The command's text argument is ignored.
    host.commands[kCmdShowData] = [f](const std::string&) { f->showPage(kInputsDataPage); };
    // A channel record written by a board line or a file: its data row follows (GUI thread).
    f->config->session.hooks.channelUpdated = [f](int channel) {
        // The page may be gone by the time the queued call runs, so the QPointer is checked again
        // inside the call, which runs on the data page's thread.
        QPointer<DataPage> data = f->dataPage;
        if (!data) return;
        QMetaObject::invokeMethod(
            data.data(),
            [data, channel] {
                if (data) data->definitionChanged(channel);
            },
            Qt::QueuedConnection);
    };
    TermContext* ctx = host.ctx;
    // Without a receiver, as in a fixture built with no board session, no lines are subscribed.
    if (ctx && ctx->rx) {
        // Receive thread: value lines and new channels go to the page on the GUI thread.
        ctx->rx->subscribeLines(
            line_order::kChannelValues,
            [f](const std::string& line) {
                QPointer<InputsPage> page = f->page;
                if (!page) return;
                QMetaObject::invokeMethod(
                    page.data(),
                    [page, line] {
                        if (page) page->listenValue(line, 0);
                    },
                    Qt::QueuedConnection);
            },
            LineDelivery::Always);
        // Receive thread: every line's values into the data page's store; the rows repaint on the
        // GUI thread and the value pop-up follows.
        ctx->rx->subscribeLines(
            line_order::kDataValues,
            [f](const std::string& line) {
                // Milliseconds on the steady clock stamp the stored values.
                const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
                // storeDataLine returns the channels the line touched, and a line that touched
                // none posts nothing. refreshValue runs here on the receive thread, once per
                // channel.
                std::vector<int> channels = storeDataLine(*f->online, line, now);
                if (channels.empty()) return;
                if (f->host && f->host->refreshValue)
                    for (int ch : channels) f->host->refreshValue(ch);
                QPointer<DataPage> data = f->dataPage;
                if (!data) return;
                QMetaObject::invokeMethod(
                    data.data(),
                    [data, channels] {
                        if (data) data->valuesArrived(channels);
                    },
                    Qt::QueuedConnection);
            },
            LineDelivery::Always);
        // After a burst of received lines, the channel tabs are rebuilt once on the GUI thread.
        ctx->rx->afterBurst = [f] {
            QPointer<InputsPage> page = f->page;
            if (!page) return;
            QMetaObject::invokeMethod(
                page.data(),
                [page] {
                    if (page) page->rebuildChannelTabs(true);
                },
                Qt::QueuedConnection);
        };
    }
}

}  // namespace

// Looks for ainputs.txt through findDataFile, starting from the executable's folder.
std::string wiringOptionsPath() { return findDataFile(executableFolder(), "ainputs.txt"); }

InputsFeature::InputsFeature(ConfigFeature& configuration, WiringOptions wiring)
    : config(&configuration), options(std::move(wiring)) {}

void InputsFeature::install(TermFeatureHost& h) {
    // host is set before the callbacks are registered, because showPage and the data-line callback
    // read it.
    host = &h;
    registerOn(h, this);
}

void InputsFeature::showPage(int pageId) {
    // The inner page is chosen first, then main tab 2. Without a built page, only the main tab
    // changes.
    if (page) page->selectPage(pageId);
    if (host && host->selectMainTab) host->selectMainTab(kInputsTab);
}

std::unique_ptr<InputsFeature> inputsFeatureCreate(TermFeatureHost& host, ConfigFeature& config,
                                                   WiringOptions options) {
    // Builds the feature on the configuration and then installs it, as the application does. The
    // caller owns the result.
    auto f = std::make_unique<InputsFeature>(config, std::move(options));
    f->install(host);
    return f;
}
