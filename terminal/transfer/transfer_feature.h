// How the firmware download and the data upload plug into VornTerm's main window.
//
// TransferFeature registers, on the host: the Tools menu's "Download Firmware" (703, a file
// dialog, then transfer job 703), the two recent images (705, 706, inserted into the Tools menu
// before "Download File to memory card"), the Stop entry's upload stop (708), the Upload tab's page
// (main tab 4) and its terminal-top rule, the upload and banner line consumers on the receiver, and
// the link check of a running upload on every tick. The transfer job itself runs the core's
// downloadImage on the transfer thread; its ROM-monitor hook is samba_feature.h's. It reads the
// board model it is given and offers the firmware download to other features (FirmwareDownloader).
#pragma once

#include <QPointer>
#include <memory>
#include <string>

#include "core/board_model.h"
#include "core/command_ids.h"
#include "core/feature_host.h"
#include "core/term_feature.h"
#include "platform/program_files.h"
#include "transfer/banner_recognition.h"
#include "transfer/data_upload.h"
#include "transfer/recent_images.h"

class BoardLinkAdapter;
class UploadPage;

// Starts the firmware download of an image file (what a build hands on).
class FirmwareDownloader {
public:
    virtual ~FirmwareDownloader() = default;
    // Make path the selected firmware image (as it is, not lower-cased) and start the firmware
    // download (job 703); says so when a transfer runs. 1 when started.
    virtual int downloadImage(const std::string& path) = 0;
};

inline constexpr int kCmdDownloadFirmware = 703;
inline constexpr int kCmdRecentImage1 = 705;
inline constexpr int kCmdRecentImage2 = 706;
inline constexpr int kUploadTab = 4;

class TransferFeature : public TermFeature, public FirmwareDownloader {
public:
    TransferFeature(TermContext& ctx, BoardModel& board);
    ~TransferFeature() override;
    void install(TermFeatureHost& host) override;
    int downloadImage(const std::string& path) override;

    // The pieces the functions in transfer_feature.cpp share.
    class Identity;
    TermContext& ctx;
    BoardModel& board;
    TermFeatureHost* host = nullptr;
    std::unique_ptr<BoardLinkAdapter> link;
    DownloadMode mode;
    std::unique_ptr<Identity> identity;
    RecentImages recent;
    UploadState upload;
    std::string productName = "VornLog";
    std::string viewerProgram = "VornData";
    std::string programFolder = executableFolder();  // where the viewer program is looked for
    QPointer<UploadPage> page;
};
