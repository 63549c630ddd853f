// The "Data" page of the Inputs tab: a row per present channel in use (all present channels when
// the user ticks "All channels") with its label, scale boxes,
// colour swatch and either a bar with its scale or a 120-point history with its level bar and
// vertical scale; above the rows the Listen box (101), the display mode (102), the view kind (105)
// and the time axis (110).
//
// The values live in the feature's OnlineValues (online_values.h), filled by the receive thread;
// this page polls the board while it is shown and Listen is checked (data_poll.h paces it), runs
// the once-a-second sample tick from an injectable clock, converts on mode changes and repaints
// the rows of channels whose values arrived. Drawing is data_rows_paint.h. Values carry the unit
// of the display mode (value_units.h); the label column is as wide as the widest label.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "inputs/data_poll.h"
#include "inputs/data_rows_paint.h"
#include "inputs/online_values.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QScrollArea;
class QTimer;
struct InputsFeature;
struct Catalogue;

class DataPage : public QWidget {
    Q_OBJECT
public:
    DataPage(InputsFeature& feature, QWidget* parent);
    ~DataPage() override;

    // The clocks: local calendar seconds for the sample tick, a steady millisecond count for the
    // poll's pacing. Tests replace them.
    std::function<std::int64_t()> secondsClock;
    std::function<std::int64_t()> msClock;

    // The page's 100 ms step: identity check, then the poll when due.
    void pollStep();
    // The sample tick: samples when the clock's second changed; repaints.
    void sampleStep();
    // Values of these channels were stored (GUI thread).
    void valuesArrived(const std::vector<int>& channels);
    // A channel's definition was stored in the table.
    void definitionChanged(int channel);
    // Rebuilds the rows from the present channels.
    void rebuildRows();

    void setDisplayMode(DisplayMode mode);
    void setViewKind(ViewKind view);
    // Rows also for channels that are off or have no definition.
    void setShowAll(bool all);
    // The unit a row's values are shown in.
    std::string rowUnit(int row) const;
    ViewKind viewKind() const { return view_; }
    OnlineValues& values();
    std::int64_t lastIndex() const;  // last second or minute of the view
    // Controls by id (101, 102, 105, 110, and 1000 + 10 k + i of row k).
    QWidget* control(int id) const;
    std::vector<int> rowChannels() const { return rowToChannel_; }
    int rowOfChannel(int channel) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layoutRows();
    void layoutHeader();
    void refreshUnit(int row, const std::string& definition, const std::string& type);
    // boxes: rewrite the scale boxes too (not while the user types into one).
    void repaintRow(int row, bool graphs, bool boxes = true);
    void checkIdentity();
    std::string msg(const char* key) const;

    InputsFeature& feature_;
    QCheckBox* listen_ = nullptr;
    QCheckBox* showAll_ = nullptr;
    QWidget* minCaption_ = nullptr;
    QWidget* maxCaption_ = nullptr;
    int labelWidth_ = kRowLabelWidth;
    QComboBox* modeBox_ = nullptr;
    QComboBox* viewBox_ = nullptr;
    QWidget* timeAxis_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* rows_ = nullptr;
    QTimer* pollTimer_ = nullptr;
    QTimer* sampleTimer_ = nullptr;
    std::map<int, QWidget*> controls_;
    std::vector<int> rowToChannel_;
    std::vector<std::string> rowDefinitions_;
    std::vector<std::string> rowRealUnits_;  // the unit of each row's real values
    ViewKind view_ = ViewKind::Bar;
    DataPoll poll_;
    std::uint64_t seenGeneration_ = ~std::uint64_t{0};
    bool rebuilding_ = false;
};
