// What one running VornTerm holds for its main window: product identity, settings, texts,
// terminal view, link, receive thread, transfer thread, the feature context and host.
//
// The application (terminal/app/vornterm_app.h) fills it at start-up and builds the features on
// it; the main window reads and drives it. Members are declared in the order they are built.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "board_model.h"
#include "catalogue.h"
#include "feature_host.h"
#include "link.h"
#include "product_identity.h"
#include "receiver.h"
#include "settings.h"
#include "term_context.h"
#include "term_view.h"
#include "session/board_session.h"
#include "window_layout.h"

struct TermProgram {
    ProductIdentity product;
    Settings settings;
    SettingsCopies copies;  // the settings the program changes while it runs
    Catalogue texts;
    TermView view;
    // The link, the receive thread and the transfer thread; the port comes from the settings.
    BoardSession session{PortDescription{}, SessionOptions{view, texts}};
    Link& link = session.link;
    Receiver& rx = session.rx;
    TransferThread* transfer = &session.transfer;
    TermContext ctx;
    TermFeatureHost host;
    std::atomic<bool> verbose{false};
    std::string workDir;
    // The folder of the program's file, where it finds its data files and the user guide.
    std::string programFolder;
    // The board's model as the feature owning it knows it (status field 771, the default baud,
    // the `target` setting); null when no feature owns it.
    BoardModel* board = nullptr;
    // The toolbar, menus, tabs and status places the main window builds.
    WindowLayout layout;
    // A toolbar list field's text changed (GUI thread): the application keeps it for its settings.
    std::function<void(int id, const std::string& text)> fieldEdited;
};
