// A feature of VornTerm: one area (a tab page with its menu entries, a toolbar control with its
// tick work, ...) that the application builds, owns and installs into the main window's host.
//
// The application builds its features in one list (terminal/app/feature_list.cpp), in the order
// given there, passing each the context and the typed interfaces it needs from the features built
// before it (e.g. the board model the configuration owns). install() then registers everything the
// feature adds with the TermFeatureHost (core/feature_host.h): actions by command id, pages by main
// tab index, status-line controls, tick steps with their stage and order, the events it hears and
// its line handlers. The core knows features only through this interface and the host.
//
// How to add a feature (a "notes" page with a menu action, a line handler and a tick step):
//
//   // terminal/notes/notes_feature.h
//   class NotesFeature : public TermFeature {
//   public:
//       explicit NotesFeature(TermContext& ctx) : ctx_(ctx) {}
//       void install(TermFeatureHost& host) override {
//           host.commands[kCmdNotesClear] = [this](const std::string&) { lines_.clear(); };
//           host.pages[kNotesTab] = [this](QWidget* parent) { return page_ = new NotesPage(parent); };
//           addTickWork(host, TickStage::Main, tick_order::kNotes, [this] { page_->refresh(); });
//           ctx_.rx->consumers.notes = [this](const std::string& line) { keep(line); };
//       }
//   private: ...
//   };
//
//   1. Pick command ids and a main tab index that no other feature uses (terminal/app/ keeps the
//      tick and line orders; the menu layout names the entry's id and text key).
//   2. Add texts to the catalogue (core/catalogue.cpp) in three languages.
//   3. Add one line to the feature list in terminal/app/feature_list.cpp:
//        features.push_back(std::make_unique<NotesFeature>(ctx));
//   4. Link the folder's library into vorn_term_app (terminal/app/CMakeLists.txt).
// Nothing in terminal/core changes; a test builds the feature on its own host (see
// terminal/app/test_feature_test.cpp).
#pragma once

struct TermFeatureHost;

class TermFeature {
public:
    virtual ~TermFeature() = default;
    // Registers what the feature adds with the host; called once, in the order of the list.
    virtual void install(TermFeatureHost& host) = 0;
};
