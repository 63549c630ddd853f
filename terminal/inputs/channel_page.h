// The Inputs page: the inner tab control (channels a<n>, Plan, Data) and the channel editor with
// the calibration calculator in its lower half.
//
// The editor takes the selected channel's definition apart (channel_definition.h) into its boxes;
// the 100 ms tick composes the definition from the boxes and writes it into the table only when the
// user changed something since the boxes were filled (core/tick_form.h), so looking at a channel
// never changes it. The input type list shows the option of the type the configuration holds
// (wiring_options.h, selectByChannel), or, when no option bears it, the stored type and the
// definition as text; the definition keeps its own mode code until the user picks an option.
// Beside the tabs, once they are more than the width shows, a channel chooser (type or pick a
// number or name, channel_choice.h) and buttons for Plan and Data keep every page one step away.
// A channel without a wiring option still shows its editor with "off": the option of mode "-", or
// where the options have none, an "off" entry at the end of the type list.
// The editor lies in a scroll area; its height (the lowest control shown) sets the terminal's top.
// Labels grow to their text in each language and push the columns after them along.
// Apply sends the definition to the board only when the page committed a change of it that was not
// applied yet, after refusing names and expressions that would break the board's command line and
// definitions longer than a record holds. All arithmetic is in calibration.h; the page reads boxes
// into it and shows what comes back.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/board_identity.h"
#include "core/save_dialog.h"
#include "core/tick_form.h"
#include "inputs/channel_choice.h"
#include "inputs/channel_definition.h"
#include "inputs/wiring_overlay.h"

class QTabBar;
class QTimer;
class QLineEdit;
class QCheckBox;
class QComboBox;
class QTextEdit;
class QPushButton;
class QScrollArea;
struct InputsFeature;
struct BoardIdentity;
struct Catalogue;

class InputsPage : public QWidget {
    Q_OBJECT
public:
    InputsPage(InputsFeature& feature, QWidget* parent);

    // Rebuilds the inner tabs when forced or when the board's identity changed.
    void rebuildChannelTabs(bool forced);
    // Fills the editor from the selected channel's record.
    void loadChannelEditor();
    // The tick: writes the user's changes of the shown channel into the table.
    void commitEdits();
    // Value lines (mode 0), the page's own 100 ms tick (1), the Listen box clicked (2).
    void listenValue(const std::string& line, int mode);
    // Catch for calibration point 810 or 820; 0 when a fresh value has just arrived.
    void catchValue(int point);
    // Apply: commit, check, send the definition to the board.
    void apply();

    void selectPage(int pageId);
    int selectedPageId() const;
    QTabBar* tabs() const { return tabs_; }
    // The channel chooser and the Plan and Data buttons beside the tabs (shown when the tabs
    // overflow the width).
    QComboBox* chooser() const { return chooser_; }
    QPushButton* planButton() const { return planButton_; }
    QPushButton* dataButton() const { return dataButton_; }
    // Selects the page of the channel the text names; false when none fits.
    bool chooseTyped(const QString& typed);
    // The editor's height: the bottom of its lowest control shown.
    int editorContentHeight() const;
    QWidget* control(int id) const;
    QString text(int id) const;
    // The definition the editor's boxes make now.
    std::string composedDefinition() const;
    // The terminal view's top on this page.
    int terminalTop() const;

    // The Table button's save dialog and the opening of the written table (a test answers in their
    // place).
    SaveDialogUi saveDialogs;
    std::function<void(const QString& path)> openTable;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildEditor();
    QLineEdit* edit(int id, int x, int y, int w, bool readOnly = false);
    void label(int id, int x, int y, int w, const QString& text);
    void place(QWidget* w, int id, int x, int y, int width, int height);
    // Widens the calculator's number boxes to their whole text, moving the columns after them.
    void fitCalculatorRows();
    // Widens labels and boxes to their texts and places the columns after them.
    void fitTexts();
    void refillChooser();
    void syncChooser();
    void refreshUnitCaptions();

    BoardIdentity identity() const;
    char model() const;
    int channel() const;  // channel of the loaded editor, -1 when none
    std::string channelId() const;
    std::string modeCode() const;  // the selected option's mode, else the definition's own
    ChannelDefinition editorDefinition() const;
    bool boxesEdited() const;  // the boxes differ from what was filled or last committed

    void refillOptionList();
    void refreshAfterOptionChoice();
    void selectOptionByUser(int listIndex);
    void showDescription();
    void refreshVisibility();
    void refreshHelp();
    void refreshProposals();
    void refreshCalculator(int source);
    void readPoints();
    void solve();
    void exportTable();
    void alarmRealEdited(int which);
    void operationEdited(int id);
    void setTextIfDifferent(int id, const QString& text);
    void message(const std::string& text);
    std::string msg(const char* key) const;
    const Catalogue& catalogue() const;

    InputsFeature& feature_;
    QTabBar* tabs_ = nullptr;
    QComboBox* chooser_ = nullptr;
    QPushButton* planButton_ = nullptr;
    QPushButton* dataButton_ = nullptr;
    QScrollArea* editorScroll_ = nullptr;
    std::vector<ChannelEntry> entries_;
    std::vector<int> pageIds_;
    QWidget* editor_ = nullptr;
    QWidget* plan_ = nullptr;
    QWidget* data_ = nullptr;
    QWidget* picture_ = nullptr;
    QTimer* pollTimer_ = nullptr;
    std::map<int, QWidget*> controls_;
    std::map<int, QRect> baseGeometry_;  // the controls' places before any widening

    std::string seenTarget_;
    bool built_ = false;
    int loadedChannel_ = -1;
    std::string loadedValue_;             // the record's value when the editor was filled
    std::string loadedMode_;              // its own mode code
    std::string loadedType_;              // its stored type (the grid shows it)
    bool userPicked_ = false;             // the user chose the selected option since the fill
    bool offPicked_ = false;              // the user chose "off" since the fill
    bool offEntry_ = false;               // the list ends with "off" (no option of mode "-")
    std::map<int, std::string> unsent_;   // channel -> definition committed by the page, not yet applied
    std::uint64_t loadedGeneration_ = 0;  // the table identity the boxes were filled from
    std::vector<int> listed_;             // option indices of list 710
    std::optional<int> selected_;         // selected option index
    ChannelOperation op_;
    TickForm form_;
    bool filling_ = false;
    int reportedHeight_ = -1;  // the editor height the window last laid out for

    // Live values.
    int listenChannel_ = -1;
    bool fresh_ = false;
    int pendingCatch_ = 0;
    int tickCount_ = 0;

    // Calculator.
    std::string alarmWritten_[2];
    std::int64_t alarmEditedMs_[2] = {0, 0};

    friend class ChannelPicture;
};
