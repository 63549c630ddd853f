// VornTerm's online area: the phone field's list from the phone book, the phone book window
// (menu 713, button 714), the Online button (712) for the TCP gateway and the modem, and the
// tick steps that watch the window and the connection. onlineFeatureInstall hooks an
// OnlineController into the host and the link; the phone book is looked for in the program's
// folder, then in the user's configuration folder.
#pragma once

#include <memory>
#include <string>

struct TermFeatureHost;
class OnlineController;

struct OnlineFeatureOptions {
    std::string programFolder;   // empty: the running program's folder
    std::string configFolder;    // empty: $XDG_CONFIG_HOME/<program name> (or ~/.config/...)
};

// Installs the area; the returned controller lives as long as the host's hooks (tests use it).
std::shared_ptr<OnlineController> onlineFeatureInstall(TermFeatureHost& host, OnlineFeatureOptions options = {});
