/*
 * Puts the board configuration into the host: registerOn binds menu command ids to lambdas holding
 * the feature by pointer, builds the Configuration and Macros pages on demand, takes configuration
 * lines from the receiver and gives the download job to the transfer thread. The session's table
 * is the shared state; the pages edit it and write back on the tick, on a tab change, or before
 * save, compare and download. File functions take a path and report through the context's output.
 * A model change is detected by comparing the table's identity generation with the one last seen,
 * so modelChanged hooks fire once per change.
 */
#include "config/config_feature.h"

#include "app/line_order.h"
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QWidget>

#include "config/board_write_guard.h"
#include "config/config_file.h"
#include "config/config_grid_page.h"
#include "config/macro_page.h"
#include "core/save_dialog.h"
#include "core/save_path.h"
#include "transfer/transfer_thread.h"

namespace {

// Tab indexes that key host.pages and host.terminalTop and are compared with the tab passed to
// commitEdits.
constexpr int kConfigTab = 1;
constexpr int kMacrosTab = 3;
// Posted after the grid has been rebuilt and after a file load.
constexpr int kCmdLayout = 1057;

// Falls back to a function-static default Catalogue when there is no context or catalogue, so
// callers always get a reference.
const Catalogue& textsOf(const ConfigFeature& feature) {
    static const Catalogue english;
    return feature.session.ctx && feature.session.ctx->texts ? *feature.session.ctx->texts : english;
}

TermOutput* outOf(const ConfigFeature& feature) { return feature.session.ctx ? feature.session.ctx->out : nullptr; }

// Without a context or command queue the post is dropped.
void post(ConfigFeature& feature, int id) {
    if (feature.session.ctx && feature.session.ctx->commands) feature.session.ctx->commands->postCommand(id);
}

// The catalogue's language decides the template; it is known once the settings are read.
void followLanguage(ConfigFeature& feature) {
    const char language = textsOf(feature).language;
    // Only a change of language resets the template, so building a page again costs nothing when
    // it is unchanged.
    if (feature.language == language) return;
    feature.language = language;
    setTemplateLanguage(feature.session.table, language);
}

void notifyModelChange(ConfigFeature& feature) {
    // seenIdentity starts at the constructor's generation, so only later identity changes run the
    // hooks; selecting E then S in the tests counts two changes.
    const std::uint64_t generation = tableSnapshot(feature.session.table).identityGeneration;
    if (generation == feature.seenIdentity) return;
    feature.seenIdentity = generation;
    if (feature.host)
        for (auto& hook : feature.host->modelChanged) hook();
}

// Shows the Configuration tab of the main window, when there is one.
void selectConfigTab(ConfigFeature& feature) {
    if (feature.host && feature.host->selectMainTab) feature.host->selectMainTab(kConfigTab);
}

QString dialogPath(const ConfigFeature& feature) { return QString::fromStdString(feature.lastFilePath); }

// The lambdas keep the raw feature pointer, so the feature must outlive every call the host can
// still make through them; install sets host first, which the ask fallbacks read.
void registerOn(TermFeatureHost& host, ConfigFeature* f) {
    ConfigSession& session = f->session;
    host.commands[kCmdLoadFromBoard] = [f](const std::string&) { configLoadFromBoard(f->session); };
    host.commands[kCmdEraseToFactory] = [f](const std::string&) {
        guardedErase(f->session, f->host ? f->host->ask : AskUser{});
    };
    host.commands[kCmdDownload] = [f](const std::string&) {
        // Typed grid values are written to the table before the download is guarded and queued, so
        // they are part of what is sent.
        configCommitEdits(*f);
        guardedDownload(f->session, f->writeGuard, f->host ? f->host->ask : AskUser{});
    };
    // After a firmware download the recorded origin no longer stands for the board.
    host.firmwareDownloadEnded.push_back([f] { configOriginForgetBoard(f->session.origin); });
    host.commands[kCmdSaveFile] = [f](const std::string&) {
        configCommitEdits(*f);
        // With nothing in the table the user gets a message and no dialog is shown.
        if (!anyPresent(f->session.table)) {
            if (TermOutput* out = outOf(*f)) out->termMessage(msgText(textsOf(*f), "Mnoconf"));
            return;
        }
        // The last configuration file, else a new name; replacing a file takes a yes.
        const std::string proposed =
            f->lastFilePath.empty() ? freeFileName(QDir::currentPath().toStdString(), "config.txt") : f->lastFilePath;
        const std::string path = askSavePath(
            desktopSaveDialogs(f->page), textsOf(*f),
            {QString::fromStdString(msgText(textsOf(*f), "McSave")), proposed, QStringLiteral("*.txt"), ".txt"});
        // An empty path means the dialog was cancelled.
        if (!path.empty()) configSaveToFile(*f, path);
    };
    host.commands[kCmdLoadFile] = [f](const std::string&) {
        const QString path =
            QFileDialog::getOpenFileName(f->page, QString::fromStdString(msgText(textsOf(*f), "McLoad")),
                                         dialogPath(*f), QStringLiteral("*.txt;;*.*"));
        if (!path.isEmpty()) configLoadFromFile(*f, path.toStdString());
    };
    host.commands[kCmdCompareFile] = [f](const std::string&) {
        configCommitEdits(*f);
        if (!anyPresent(f->session.table)) {
            if (TermOutput* out = outOf(*f)) out->termMessage(msgText(textsOf(*f), "Mnoconf"));
            return;
        }
        const QString path =
            QFileDialog::getOpenFileName(f->page, QString::fromStdString(msgText(textsOf(*f), "McCompare")),
                                         dialogPath(*f), QStringLiteral("*.txt;;*.*"));
        if (!path.isEmpty()) configCompareWithFile(*f, path.toStdString());
    };
    // The three model commands are consecutive ids from kCmdModelE: E, then F, then S; each
    // selects the model and rebuilds the views at once.
    const char letters[3] = {'E', 'F', 'S'};
    for (int i = 0; i < 3; ++i) {
        const char letter = letters[i];
        host.commands[kCmdModelE + i] = [f, letter](const std::string&) {
            configSelectModel(f->session, letter);
            configRebuildViews(*f);
        };
    }
    host.commands[kCmdRebuildGrid] = [f](const std::string&) { configRebuildViews(*f); };
    // Mode 0, 1 or 2 passed to sendDateTime follows the order of these three command ids.
    const int clockCommands[3] = {kCmdSendTime, kCmdSendTimeHourBack, kCmdSendTimeAtSecond};
    for (int mode = 0; mode < 3; ++mode)
        host.commands[clockCommands[mode]] = [f, mode](const std::string&) { sendDateTime(f->clock, mode); };
    // The clock shares the session's context; its check reads the host's lfOnEnter through a
    // pointer, and the session routes clock lines to clockCheck.
    f->clock.ctx = session.ctx;
    f->clock.checkEnabled = &host.lfOnEnter;
    session.clockLine = [f](const std::string& line) { return clockCheck(f->clock, line); };
    // On shutdown the host waits until the clock setting is idle.
    host.shutdown.push_back([f] { clockWaitIdle(f->clock); });

    // Each call builds a new grid page and makes it the current one; the destroyed connection
    // clears the pointer so later commits and rebuilds skip a deleted page.
    host.pages[kConfigTab] = [f](QWidget* parent) -> QWidget* {
        followLanguage(*f);
        auto* page = new ConfigGridPage(f->session.table, parent);
        page->setPlaceholderText(QString::fromStdString(msgText(textsOf(*f), "Mnoconf")));
        QStringList headers;
        for (const char* key : {"TgId", "TgValue", "TgDesc", "TgType"})
            headers << QString::fromStdString(msgText(textsOf(*f), key));
        page->setHeaderTexts(headers);
        page->onRebuilt = [f] { post(*f, kCmdLayout); };
        f->page = page;
        QObject::connect(page, &QObject::destroyed, [f] { f->page = nullptr; });
        page->rebuild();
        return page;
    };
    // The rows and the header above them (0 while there are no rows).
    host.terminalTop[kConfigTab] = [f] {
        // In the tests a listing gives 57 for the rows, to which the header height is added.
        return f->page && f->page->gridHeight() > 0 ? f->page->gridHeight() + f->page->headerHeight() : 0;
    };
    // Registered first, so commitEdits[0] is the grid's and commitEdits[1] the Macros page's.
    host.commitEdits.push_back([f](int currentTab) {
        if (currentTab == kConfigTab) configCommitEdits(*f);
    });
    host.pages[kMacrosTab] = [f](QWidget* parent) -> QWidget* {
        followLanguage(*f);
        auto* page = new MacroPage(f->session, parent);
        page->onInnerTabChanged = [f] {
            if (f->host && f->host->innerTabChanged) f->host->innerTabChanged();
        };
        f->macroPage = page;
        QObject::connect(page, &QObject::destroyed, [f] { f->macroPage = nullptr; });
        return page;
    };
    host.commitEdits.push_back([f](int currentTab) {
        if (currentTab == kMacrosTab && f->macroPage) f->macroPage->commit();
    });
    // A tab change rebuilds without discarding, so text typed into the grid survives it.
    host.tabChanged.push_back([f](int) { configRebuildViews(*f); });
    // Configuration lines arrive in the kConfiguration order slot and are held back while a file
    // is being uploaded.
    if (session.ctx && session.ctx->rx)
        session.ctx->rx->subscribeLines(
            line_order::kConfiguration, [f](const std::string& line) { configBoardLine(f->session, line); },
            LineDelivery::NotDuringFileUpload);
    // The menu command only commits and asks; the sending itself runs here on the transfer thread.
    if (session.ctx && session.ctx->transfer)
        session.ctx->transfer->jobs[kCmdDownload] = [f] { configDownloadJob(f->session); };
}

}  // namespace

// The session starts before the language and identity generation are read, so both record the
// starting state and only later changes count.
ConfigFeature::ConfigFeature(TermContext* ctx) {
    session.ctx = ctx;
    configSessionStart(session);
    language = textsOf(*this).language;
    seenIdentity = tableSnapshot(session.table).identityGeneration;
}

void ConfigFeature::install(TermFeatureHost& h) {
    host = &h;
    registerOn(h, this);
}

char ConfigFeature::modelLetter() const { return boardIdentity(session.table).modelLetter; }

std::string ConfigFeature::targetText() const { return boardIdentity(session.table).targetText; }

void ConfigFeature::offerTarget(const std::string& target) {
    followLanguage(*this);
    // Parameters are reset from the template only when applyBoardIdentity returns true; a target
    // it cannot use, such as "nonsense" in the tests, leaves the previous one in place.
    if (applyBoardIdentity(session.table, target)) resetParametersFromTemplate(session.table);
}

void ConfigFeature::identityFromBanner(char letter, const std::string& target) {
    setIdentityFromBanner(session.table, letter, target);
}

std::unique_ptr<ConfigFeature> configFeatureCreate(TermFeatureHost& host) {
    auto feature = std::make_unique<ConfigFeature>(host.ctx);
    feature->install(host);
    return feature;
}

// The macro page commits before its refresh unless edits are being discarded, so typed macros are
// not lost; a file load passes true so the file's values replace typed ones.
void configRebuildViews(ConfigFeature& feature, bool discardEdits) {
    configTakeRebuild(feature.session);
    if (feature.page) feature.page->rebuild(discardEdits);
    if (feature.macroPage) {
        if (!discardEdits) feature.macroPage->commit();
        feature.macroPage->refresh(discardEdits);
    }
    notifyModelChange(feature);
}

void configCommitEdits(ConfigFeature& feature) {
    if (feature.page) feature.page->commit();
}

// Returns 0 without an output; otherwise the save's result. The path actually written can differ
// from the one asked, e.g. "saved" becomes "saved.txt", and that name is remembered.
int configSaveToFile(ConfigFeature& feature, const std::string& path) {
    configCommitEdits(feature);
    TermOutput* out = outOf(feature);
    if (!out) return 0;
    std::string saved;
    const int result = saveConfigurationFile(feature.session.table, path, *out, textsOf(feature), &saved);
    if (!saved.empty()) feature.lastFilePath = saved;
    return result;
}

// lastFilePath is set before the load, so it stays even when loading fails; only a successful load
// records the origin, rebuilds discarding edits, shows the tab and posts the layout command.
int configLoadFromFile(ConfigFeature& feature, const std::string& path) {
    TermOutput* out = outOf(feature);
    if (!out) return 0;
    feature.lastFilePath = path;
    bool newChannel = false;
    std::string target;
    const int result = loadConfigurationFile(feature.session.table, path, *out, textsOf(feature),
                                             &feature.session.hooks, &newChannel, &target);
    if (!result) return 0;
    configOriginFileLoaded(feature.session.origin, fileTitle(path), parseBoardIdentity(target));
    // A file that brings a new channel marks the receiver as waiting for the next burst.
    if (newChannel && feature.session.ctx && feature.session.ctx->rx) feature.session.ctx->rx->afterBurstPending = true;
    configRebuildViews(feature, true);
    selectConfigTab(feature);
    post(feature, kCmdLayout);
    return 1;
}

// Returns -1 without an output, else the comparer's count, which is 0 when the file matches the
// table.
int configCompareWithFile(ConfigFeature& feature, const std::string& path) {
    configCommitEdits(feature);
    TermOutput* out = outOf(feature);
    if (!out) return -1;
    feature.lastFilePath = path;
    const int errors = compareConfigurationFile(feature.session.table, path, *out, textsOf(feature));
    // The comparison is with the PC's copy, not the board: say which copy, so that "0 errors" is
    // not read as "the board matches".
    const std::string loadedAt = configOriginView(feature.session.origin, 0).loadedAt;
    if (errors >= 0 && !loadedAt.empty()) out->termMessage(msgFormat(textsOf(feature), "McCoWith", loadedAt.c_str()));
    return errors;
}
