// VornTerm's online area: the phone field's list from the phone book, the phone book window
// (menu 713, button 714), the Online button (712) for the TCP gateway and the modem, and the
// tick steps that watch the window and the connection. OnlineFeature hooks an OnlineController
// into the host and the link; the phone book is looked for in the program's folder, then in the
// user's configuration folder.
#pragma once

#include <memory>
#include <string>

#include "core/term_feature.h"

struct TermFeatureHost;
class OnlineController;

inline constexpr int kCmdPhoneField = 711;
inline constexpr int kCmdOnline = 712;
inline constexpr int kCmdPhoneBook = 713;
inline constexpr int kCmdPhoneBookButton = 714;

struct OnlineFeatureOptions {
    std::string programFolder;  // empty: the running program's folder
    std::string configFolder;   // empty: $XDG_CONFIG_HOME/<program name> (or ~/.config/...)
};

class OnlineFeature : public TermFeature {
public:
    explicit OnlineFeature(OnlineFeatureOptions options = {}) : options_(std::move(options)) {}
    void install(TermFeatureHost& host) override;
    // The controller, once installed (tests use it).
    const std::shared_ptr<OnlineController>& controller() const { return controller_; }

private:
    OnlineFeatureOptions options_;
    std::shared_ptr<OnlineController> controller_;
};
