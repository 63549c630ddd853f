/*
 * Connects a FactoryTest to the feature host. registerOn points the test at the host's context and
 * at the board model, places the report file in the settings folder, and routes sounds and lamp
 * repaints through queued GUI-thread calls. It then registers the start and dump commands, the
 * lamp status control, an early tick step, the model-change and firmware-download hooks, and a
 * line subscription on the receiver. factoryFeatureCreate builds and installs a feature only while
 * the debug setting is on.
 */
#include "factory/factory_feature.h"

#include <QApplication>
#include <QMetaObject>

#include "app/line_order.h"
#include "core/product_identity.h"
#include "core/settings.h"
#include "app/tick_order.h"
#include "transfer/viewer_launch.h"

namespace {

// The folder of the settings file: the folder VornTerm was started in.
std::string startFolder(const TermContext& ctx) {
    // The result is the text before the last '/' of the settings path: "/x" gives "/", while "x"
    // or a missing settings object gives ".".
    if (!ctx.settings) return ".";
    const std::string& path = ctx.settings->path;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void registerOn(TermFeatureHost& host, FactoryFeature* f) {
    FactoryTest& test = f->test;
    test.ctx = host.ctx;
    test.clock.ctx = host.ctx;
    BoardModel* board = f->board;
    test.modelLetter = [board] { return board->modelLetter(); };
    test.boardText = [board] { return board->targetText(); };
    // lastModel is seeded before any line or model change arrives.
    test.lastModel = test.modelLetter();
    const std::string folder = startFolder(*host.ctx);
    test.reportPath = pathInDirectory(folder, kFactoryReportFile);
    f->player.startFolder = folder;
    f->player.programFolder = executableFolder();
    // Queued sounds use guard as their context object. Qt discards such calls once the guard,
    // owned by the feature, is destroyed.
    f->guard = std::make_unique<QObject>();
    QObject* guard = f->guard.get();
    test.sound = [f, guard](FactorySound sound) {
        QMetaObject::invokeMethod(
            guard, [f, sound] { playFactorySound(f->player, sound); }, Qt::QueuedConnection);
    };
    // The lamp repaints on the GUI thread whenever a state changed.
    test.repaint = [f] {
        QPointer<FactoryLamp> lamp = f->lamp;
        if (!lamp) return;
        QMetaObject::invokeMethod(
            lamp.data(),
            [lamp] {
                if (lamp) lamp->update();
            },
            Qt::QueuedConnection);
    };

    host.commands[kCmdFactoryTest] = [f](const std::string&) { factoryStart(f->test); };
    host.commands[kCmdFactoryLamp] = [f](const std::string&) { factoryStatusDump(f->test); };
    // The lamp widget is created when the status line asks for it. lampShown stays true until the
    // widget is destroyed.
    host.statusControls[kCmdFactoryLamp] = [f](QWidget* parent) -> QWidget* {
        auto* lamp = new FactoryLamp(parent);
        lamp->checks = [f] { return factoryChecks(f->test); };
        lamp->model = [f] { return f->test.modelLetter(); };
        f->lamp = lamp;
        f->test.lampShown = true;
        QObject::connect(lamp, &QObject::destroyed, [f] { f->test.lampShown = false; });
        return lamp;
    };
    addTickStep(host, TickStage::Early, tick_order::kFactoryCountdowns, [f] { return factoryTick(f->test); });
    host.modelChanged.push_back([f] {
        factoryModelSeen(f->test, f->test.modelLetter());
        if (f->lamp) f->lamp->update();
    });
    host.firmwareDownloadEnded.push_back([f] { factoryReset(f->test); });
    // Lines are subscribed only when the context has a receiver.
    if (host.ctx->rx)
        host.ctx->rx->subscribeLines(
            line_order::kFactoryTest, [f](const std::string& line) { factoryLine(f->test, line); },
            LineDelivery::Always);
}

}  // namespace

void FactoryFeature::install(TermFeatureHost& h) {
    host = &h;
    registerOn(h, this);
}

std::unique_ptr<FactoryFeature> factoryFeatureCreate(TermFeatureHost& host, BoardModel& model) {
    // The result is null when there is no context, no settings, or the debug flag is off.
    if (!host.ctx || !host.ctx->settings || !debugFlag(*host.ctx->settings)) return nullptr;
    auto feature = std::make_unique<FactoryFeature>(model);
    feature->install(host);
    return feature;
}
