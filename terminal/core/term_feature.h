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
// How to add a feature (a "notes" tab with a menu entry, a line handler and a tick step):
//
//   // terminal/notes/notes_feature.h
//   inline constexpr int kNotesTab = 6;            // a main tab index no other feature uses
//   inline constexpr int kCmdNotesClear = 4711;    // a command id no other control uses
//   class NotesFeature : public TermFeature {
//   public:
//       NotesFeature(TermContext& ctx, BoardModel& board) : ctx_(ctx), board_(board) {}
//       void install(TermFeatureHost& host) override {
//           host.pages[kNotesTab] = [this](QWidget* parent) { return page_ = new NotesPage(parent); };
//           host.pageTitles[kNotesTab] = "MtabNotes";   // a catalogue key
//           host.commands[kCmdNotesClear] = [this](const std::string&) { page_->clear(); };
//           addTickWork(host, TickStage::Main, tick_order::kNotes, [this] { page_->refresh(); });
//           host.modelChanged.push_back([this] { page_->setModel(board_.modelLetter()); });
//           ctx_.rx->subscribeLines(line_order::kNotes, [this](const std::string& line) { keep(line); },
//                                   LineDelivery::Always);   // receive thread
//       }
//   private: ...
//   };
//
//   1. The feature's folder: the class above, its page, its library in the folder's CMakeLists.txt.
//   2. Its texts in the catalogue (core/catalogue.cpp), in English, French and German.
//   3. terminal/app/: one line in feature_list.cpp where it belongs in the order, given what it
//      needs from the features before it,
//        list.push_back(std::make_unique<NotesFeature>(ctx, configuration));
//      its menu entry in window_layout.cpp ({kCmdNotesClear, text("MnotesClear")} in a menu),
//      its order values in tick_order.h and line_order.h, and its library in CMakeLists.txt.
// Nothing in terminal/core changes. A test builds the feature on a host of its own, or into the
// real main window with VornTermApp's feature builder (terminal/app/test_feature_test.cpp).
#pragma once

struct TermFeatureHost;

class TermFeature {
public:
    virtual ~TermFeature() = default;
    // Registers what the feature adds with the host; called once, in the order of the list.
    virtual void install(TermFeatureHost& host) = 0;
};
