// How the compile tab plugs into VornTerm's main window: main tab 5 (its page), the Clear command
// (805) that also empties the build output, Stop (708) that also ends a running build, and the
// "recover" sequence as transfer job 709 (refused, with a message, while another transfer runs).
// A build's image goes to the firmware download through transferDownloadImage.
#pragma once

#include "core/feature_host.h"

void compileFeatureInstall(TermFeatureHost& host);
