// Test support for the transfer area's features: a feature host wired to a board session (link,
// receiver and transfer thread, no port opened) that prints into one MessageRecorder, with the
// test's QApplication made.
// Tests install the feature they try on `host` and drive it through its commands.
#pragma once

#include "core/catalogue.h"
#include "core/feature_host.h"
#include "core/term_context.h"
#include "session/board_session.h"
#include "transfer/fake_transfer_link.h"
#include "transfer/test_qt_app.h"

struct FeatureHostRig {
    MessageRecorder out;
    Catalogue texts;
    BoardSession session{PortDescription{}, SessionOptions{out, texts}};
    Link& link = session.link;
    Receiver& rx = session.rx;
    TransferThread& transfer = session.transfer;
    TermContext ctx = session.context();
    TermFeatureHost host;

    FeatureHostRig() {
        testQtApp();
        host.ctx = &ctx;
    }
    FeatureHostRig(const FeatureHostRig&) = delete;
    FeatureHostRig& operator=(const FeatureHostRig&) = delete;
};
