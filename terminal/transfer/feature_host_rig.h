// Test support for the transfer area's features: a feature host wired to a link, a receiver and a
// transfer thread that all print into one MessageRecorder, with the test's QApplication made.
// Tests install the feature they try on `host` and drive it through its commands.
#pragma once

#include "core/catalogue.h"
#include "core/feature_host.h"
#include "core/link.h"
#include "core/receiver.h"
#include "core/term_context.h"
#include "transfer/fake_transfer_link.h"
#include "transfer/test_qt_app.h"
#include "transfer/transfer_thread.h"

struct FeatureHostRig {
    MessageRecorder out;
    Catalogue texts;
    Link link;
    Receiver rx;
    TransferThread transfer;
    TermContext ctx;
    TermFeatureHost host;

    FeatureHostRig() {
        testQtApp();
        link.out = &out;
        link.texts = &texts;
        rx.link = &link;
        rx.out = &out;
        rx.texts = &texts;
        ctx.out = &out;
        ctx.texts = &texts;
        ctx.link = &link;
        ctx.rx = &rx;
        ctx.transfer = &transfer;
        host.ctx = &ctx;
    }
    FeatureHostRig(const FeatureHostRig&) = delete;
    FeatureHostRig& operator=(const FeatureHostRig&) = delete;
};
