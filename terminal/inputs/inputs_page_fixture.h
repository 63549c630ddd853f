// Test support for the Inputs page: a config and an inputs feature on one host (on a board
// session's link and receiver, or on none) with the page built in a window, the 100 ms tick's
// commit step, waiting for a condition, and the channels' records of the table (to show that
// viewing a page changed nothing).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/config_feature.h"
#include "config/config_gui_test_support.h"
#include "config/config_test_support.h"
#include "inputs/channel_page.h"
#include "inputs/inputs_feature.h"
#include "session/board_session.h"

struct InputsPageFixture {
    MessageRecorder out;
    Catalogue texts;
    QueuedCommands commands;
    TermContext ctx;
    TermFeatureHost host;
    std::unique_ptr<ConfigFeature> config;
    std::unique_ptr<InputsFeature> inputs;
    QWidget window;
    InputsPage* page = nullptr;

    // With a board session (a simulated board's) the features work on its link and receiver;
    // without one they have none.
    void build(BoardSession* session = nullptr, WiringOptions options = {}) {
        testApplication();
        if (session) {
            ctx = session->context(&commands);
            ctx.transfer = nullptr;  // no transfer thread here
        } else {
            ctx.out = &out;
            ctx.texts = &texts;
            ctx.commands = &commands;
        }
        host.ctx = &ctx;
        config = configFeatureCreate(host);
        inputs = inputsFeatureCreate(host, *config, std::move(options));
        window.resize(900, 700);
        page = static_cast<InputsPage*>(host.pages.at(kInputsTab)(&window));
        page->setGeometry(0, 25, 900, 600);
        window.show();
    }
    ParameterTable& table() { return config->session.table; }
    QLineEdit* box(int id) { return static_cast<QLineEdit*>(page->control(id)); }
    // The main window's commit step, as the 100 ms tick runs it.
    void tick(int times = 1) {
        for (int i = 0; i < times; ++i) {
            for (auto& commit : host.commitEdits) commit(kInputsTab);
            QCoreApplication::processEvents();
        }
    }
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000) {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > timeoutMs) return false;
            QTest::qWait(20);
        }
        return true;
    }
    int messagesEqual(const std::string& text) {
        int n = 0;
        for (const auto& m : out.messages()) n += m == text ? 1 : 0;
        return n;
    }
};

// Every channel record of the table as id and "value|description|type".
inline std::vector<std::pair<std::string, std::string>> channelValues(const ParameterTable& table) {
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& r : tableSnapshot(table).records)
        if (channelNumberOfId(r.id) >= 0) values.emplace_back(r.id, r.value + "|" + r.description + "|" + r.type);
    return values;
}
