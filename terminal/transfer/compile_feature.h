// How the compile tab plugs into VornTerm's main window: main tab 5 (its page), the Clear command
// (805) that also empties the build output, Stop (708) that also ends a running build, and the
// "recover" sequence as transfer job 709 (refused, with a message, while another transfer runs).
// A build's image goes to the firmware download it is given at construction.
#pragma once

#include <QPointer>
#include <memory>

#include "core/feature_host.h"
#include "core/term_feature.h"
#include "transfer/transfer_feature.h"

class BoardLinkAdapter;
class CompilePage;

inline constexpr int kCompileTab = 5;

class CompileFeature : public TermFeature {
public:
    explicit CompileFeature(FirmwareDownloader& download);
    ~CompileFeature() override;
    void install(TermFeatureHost& host) override;

    FirmwareDownloader& firmware;
    TermFeatureHost* host = nullptr;
    std::unique_ptr<BoardLinkAdapter> link;
    QPointer<CompilePage> page;
};
