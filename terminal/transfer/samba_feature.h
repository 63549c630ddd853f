// How the ROM-monitor download plugs into VornTerm: the firmware download's ROM-monitor hook and
// the debug menu's entries 851 "samba" (the mode, its check mark kept in step with the flag),
// 852 "samba init" (one baud-detection sequence) and 853 "open com" (the USB serial devices).
//
// The mode is the receiver's extra line end '#' (the monitor's prompt ends a terminal line). A
// "binb" download turns it on for its own duration and off when it ends; a "bin" download in the
// mode leaves it on.
#pragma once

#include <string>

#include "core/feature_host.h"
#include "core/term_feature.h"
#include "transfer/transfer_link.h"

inline constexpr int kCmdSambaMode = 851;
inline constexpr int kCmdSambaInit = 852;
inline constexpr int kCmdOpenCom = 853;

class SambaFeature : public TermFeature {
public:
    void install(TermFeatureHost& host) override;
};

// The firmware download's ROM-monitor hook (transfer thread): downloads the image at path through
// the monitor on link. 1 success, 0 failure.
// The mode is on: '#' ends a terminal line.
bool sambaModeOn(const Receiver& rx);

int sambaFeatureDownload(TermFeatureHost& host, TransferLink& link, const std::string& path);
