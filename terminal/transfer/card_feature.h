// How the memory-card file download plugs into VornTerm's main window.
//
// CardFeature registers Tools 702 (the "Download File to memory card" dialog, then transfer
// job 702) and the job itself, which runs cardDownloadFile on the transfer thread with copies of the
// host path and card name taken when the job was started. The host path and card name are kept
// while the program runs (the dialog shows the previous ones); the progress field shows bytes,
// percent and bytes per second.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/feature_host.h"
#include "core/term_feature.h"

class BoardLinkAdapter;

inline constexpr int kCmdCardDownload = 702;

class CardFeature : public TermFeature {
public:
    CardFeature();
    ~CardFeature() override;
    void install(TermFeatureHost& host) override;

    TermFeatureHost* host = nullptr;
    std::unique_ptr<BoardLinkAdapter> link;
    std::mutex mutex;
    std::string hostPath;  // kept while the program runs
    std::string cardName;
    std::string jobHostPath;  // the copies the started job works on
    std::string jobCardName;
};

// The dialog's outcome as the menu entry uses it (tests call it instead of running the dialog):
// prints the "load" line and starts job 702, or says that a transfer is running. 1 started.
int cardDownloadStart(CardFeature& feature, const std::string& hostPath, const std::string& cardName);
