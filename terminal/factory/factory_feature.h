// How the factory test plugs into VornTerm's main window (only while the `debug` setting is on):
// button 891 starts the test, the lamp 894 on the status line shows the checks and prints the
// status dump, the tick runs the test's counters, the receive thread hands every line to the test,
// a new board model and every firmware download reset it, and the desktop plays its sounds.
//
// The application builds one FactoryFeature on the board model (only with the debug setting on);
// factoryFeatureCreate does the same for a test, which owns the result and may replace the hooks
// (clock, sound, timing).
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "core/board_model.h"
#include "core/feature_host.h"
#include "core/term_feature.h"
#include "factory/factory_lamp.h"
#include "factory/factory_run.h"
#include "factory/factory_sound.h"

inline constexpr int kCmdFactoryTest = 891;
inline constexpr int kCmdFactoryLamp = 894;

struct FactoryFeature : TermFeature {
    explicit FactoryFeature(BoardModel& model) : board(&model) {}
    void install(TermFeatureHost& host) override;

    TermFeatureHost* host = nullptr;
    BoardModel* board = nullptr;
    FactoryTest test;
    FactorySoundPlayer player;
    QPointer<FactoryLamp> lamp;
    std::unique_ptr<QObject> guard;  // queued sounds die with the feature
};

// Builds and installs one (tests); null when the debug setting is off (nothing is installed then).
std::unique_ptr<FactoryFeature> factoryFeatureCreate(TermFeatureHost& host, BoardModel& model);
