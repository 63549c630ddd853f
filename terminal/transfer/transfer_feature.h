// How the firmware download and the data upload plug into VornTerm's main window.
//
// transferFeatureInstall registers, on the host: the Tools menu's "Download Firmware" (703, a file
// dialog, then transfer job 703), the two recent images (705, 706, inserted into the Tools menu
// before "Download File to memory card"), the Stop entry's upload stop (708), the Upload tab's page
// (main tab 4) and its terminal-top rule, the upload and banner line consumers on the receiver, and
// the link check of a running upload on every tick. The transfer job itself runs the core's
// downloadImage on the transfer thread; its ROM-monitor hook and the debug entries 851-853 are
// samba_feature.h's.
#pragma once

#include <string>

#include "core/feature_host.h"

void transferFeatureInstall(TermFeatureHost& host);

// Make path the selected firmware image (as it is, not lower-cased) and start the firmware download
// (job 703); says so when a transfer runs. 1 when started.
int transferDownloadImage(const std::string& path);
