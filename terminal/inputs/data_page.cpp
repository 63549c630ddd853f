// The data page: controls, rows, polling and sampling.
#include "inputs/data_page.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "config/config_feature.h"
#include "core/link.h"
#include "inputs/channel_definition.h"
#include "inputs/inputs_feature.h"
#include "inputs/value_scale.h"
#include "inputs/value_units.h"

namespace {

// Shows each board channel in use as a row of painted bar, history graph, level and scale items,
// with min and max scale boxes and a value box, above a header of Listen, display mode, view and
// show-all controls. A 100 ms timer checks the table's identity and sends a poll command when one
// is due; a 200 ms timer turns arrivals into per-second and per-minute samples and repaints the
// history. Everything reads the shared online values under their mutex. Each row control is stored
// in controls_ under the id 1000 + 10 × row + item, and every lookup finds rows through that id
// and rowToChannel_.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Milliseconds from the steady clock, which wall-clock changes cannot move; it is the default
// msClock for poll timing.
std::int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Seconds since the epoch shifted by the current UTC offset, so second and minute boundaries fall
// on local wall time; at UTC+2 the value is 7200 higher than the plain epoch count.
std::int64_t localSeconds() {
    const QDateTime now = QDateTime::currentDateTime();
    return now.toSecsSinceEpoch() + now.offsetFromUtc();
}

// An owner-drawn item: paints through a function, reports clicks.
class PaintedItem : public QWidget {
public:
    // The opaque flag means Qt erases no background before painting, so each paint function has to
    // fill the whole size it is given.
    explicit PaintedItem(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    std::function<void(QPainter&, QSize)> paint;
    std::function<void()> clicked;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (paint) paint(p, size());
    }
    void mousePressEvent(QMouseEvent*) override {
        if (clicked) clicked();
    }
};

// The value box shows the number from its first digit on, with its unit.
void showValue(QLineEdit* box, const Sample& value, const std::string& unit) {
    // An empty sample clears the box. Putting the cursor at 0 makes a text longer than the box
    // show from its first digit.
    box->setText(qs(value ? withUnit(valueText(value), unit) : std::string()));
    box->setCursorPosition(0);
}

}  // namespace

DataPage::DataPage(InputsFeature& feature, QWidget* parent) : QWidget(parent), feature_(feature) {
    setObjectName(QStringLiteral("anabar"));
    // Sampling and polling read time only through these two function members, so replacing them
    // changes both.
    secondsClock = localSeconds;
    msClock = steadyMs;
    // Records each header control in controls_ under its id and names it "id<n>", which is how
    // control(id) and lookups by object name find it.
    auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
        w->setObjectName(QStringLiteral("id%1").arg(id));
        w->setGeometry(x, y, width, height);
        controls_[id] = w;
    };
    listen_ = new QCheckBox(qs(msg("TKlisten")), this);
    // Listen starts checked, so polling begins once the page is visible and the link is open.
    listen_->setChecked(true);
    place(listen_, 101, 10, 0, 72, 18);
    minCaption_ = new QLabel(QStringLiteral("min"), this);
    minCaption_->setGeometry(85, 0, 50, 18);
    maxCaption_ = new QLabel(QStringLiteral("max"), this);
    maxCaption_->setGeometry(150, 0, 50, 18);
    modeBox_ = new QComboBox(this);
    // Item i of this list stands for DisplayMode i + 1; the activated handler and checkIdentity
    // both convert with that offset.
    for (const char* key : {"TbRaw", "TbMv", "TbReal"}) modeBox_->addItem(qs(msg(key)));
    place(modeBox_, 102, 205, 0, 100, 20);
    viewBox_ = new QComboBox(this);
    const Catalogue* texts = feature_.host && feature_.host->ctx ? feature_.host->ctx->texts : nullptr;
    // With no host texts, an empty default catalogue supplies the English captions.
    static const Catalogue english;
    viewBox_->addItem(qs(msg("TbBar")));
    viewBox_->addItem(qs(msgFormat(texts ? *texts : english, "TbHistS", kHistoryLength)));
    viewBox_->addItem(qs(msgFormat(texts ? *texts : english, "TbHistM", kHistoryLength)));
    place(viewBox_, 105, 315, 0, 130, 20);
    showAll_ = new QCheckBox(qs(msg("TbAll")), this);
    place(showAll_, 106, 455, 0, showAll_->sizeHint().width(), 18);
    connect(showAll_, &QCheckBox::toggled, this, [this] { rebuildRows(); });
    // The time axis spans the history graphs. It stays hidden in Bar view, and layoutRows shows it
    // for the two history views.
    auto* axis = new PaintedItem(this);
    axis->paint = [this](QPainter& p, QSize size) {
        paintTimeAxis(p, size, view_ == ViewKind::HistoryMinutes, lastIndex());
    };
    timeAxis_ = axis;
    place(timeAxis_, 110, 208, 22, 300, 14);
    timeAxis_->hide();

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_ = new QWidget;
    rows_->setObjectName(QStringLiteral("anabardata"));
    scroll_->setWidget(rows_);
    // The rows widget is not resized by the scroll area: layoutRows gives it the viewport's width
    // and row count × row height, so only vertical scrolling is needed.
    scroll_->setWidgetResizable(false);

    connect(modeBox_, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { setDisplayMode(static_cast<DisplayMode>(i + 1)); });
    connect(viewBox_, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { setViewKind(static_cast<ViewKind>(i)); });

    pollTimer_ = new QTimer(this);
    connect(pollTimer_, &QTimer::timeout, this, [this] { pollStep(); });
    // Polling is checked every 100 ms. Sampling every 200 ms notices a new local second within
    // about a fifth of a second.
    pollTimer_->start(100);
    sampleTimer_ = new QTimer(this);
    connect(sampleTimer_, &QTimer::timeout, this, [this] { sampleStep(); });
    sampleTimer_->start(200);

    if (feature_.host && feature_.host->setValueSource) {
        // The guarded pointer makes the value source return NaN once the page is gone, instead of
        // reading a destroyed page.
        QPointer<DataPage> self = this;
        feature_.host->setValueSource([self](QWidget* window, int channel, int x) -> double {
            // Only windows marked "dataGraph" (the history graphs made in rebuildRows) give
            // values; any other window gets NaN.
            if (!self || !window || !window->property("dataGraph").toBool())
                return std::numeric_limits<double>::quiet_NaN();
            const ChannelSamples s = channelCopy(self->values(), channel);
            const Sample v =
                historySampleAt(s, self->viewKind() == ViewKind::HistoryMinutes, self->lastIndex(), x, window->width());
            return v ? static_cast<double>(*v) : std::numeric_limits<double>::quiet_NaN();
        });
    }
    // Fills the mode list and rows from the table as soon as the page is built; a hidden page
    // leaves the rows to showEvent.
    checkIdentity();
}

DataPage::~DataPage() {
    // Clears the feature's pointer only when it still points at this page.
    if (feature_.dataPage == this) feature_.dataPage = nullptr;
}

std::string DataPage::msg(const char* key) const {
    static const Catalogue english;
    const TermContext* ctx = feature_.host ? feature_.host->ctx : nullptr;
    return msgText(ctx && ctx->texts ? *ctx->texts : english, key);
}

OnlineValues& DataPage::values() { return *feature_.online; }

std::int64_t DataPage::lastIndex() const {
    std::lock_guard lock(feature_.online->mutex);
    // The history views index by minute or by second, so the last index follows the view.
    return view_ == ViewKind::HistoryMinutes ? feature_.online->lastMinute : feature_.online->lastSecond;
}

QWidget* DataPage::control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// Linear search over the rows; -1 when the channel has no row, e.g. a channel switched off while
// show-all is unchecked.
int DataPage::rowOfChannel(int channel) const {
    for (std::size_t k = 0; k < rowToChannel_.size(); ++k)
        if (rowToChannel_[k] == channel) return static_cast<int>(k);
    return -1;
}

// Generation and model are copied under the table lock, and the work is done after it is released.
void DataPage::checkIdentity() {
    if (!feature_.config) return;
    ParameterTable& table = feature_.config->session.table;
    std::uint64_t generation = 0;
    char model = 'S';
    {
        std::lock_guard lock(table.mutex);
        generation = table.identityGeneration;
        model = table.identity.modelLetter;
    }
    // Rows are rebuilt only when the table identity generation moves, not on every 100 ms tick.
    if (generation == seenGeneration_) return;
    seenGeneration_ = generation;
    onlineIdentityAccepted(values(), model);
    modeBox_->setCurrentIndex(static_cast<int>(values().mode) - 1);
    rebuildRows();
}

void DataPage::pollStep() {
    checkIdentity();
    const std::int64_t now = msClock();
    const TermContext* c = feature_.host ? feature_.host->ctx : nullptr;
    // Line speed as bytes per second, at ten line bits per byte, so 9600 baud gives 960. Over
    // tcp/ip it is 0.
    poll_.bytesPerSecond = c && c->link && c->link->comText != "tcp/ip" ? c->link->currentBaud.load() / 10 : 0;
    // The expected length of a value line grows with the number of rows polled.
    poll_.expectedLineBytes = expectedValueLineBytes(static_cast<int>(rowToChannel_.size()));
    // pollTick runs on every tick, before the checks that may skip sending, so its state keeps up
    // with arrivals even while nothing is sent.
    const bool due = pollTick(poll_, arrivalsOf(values()), now);
    const TermContext* ctx = feature_.host ? feature_.host->ctx : nullptr;
    if (!due || !isVisible() || !listen_->isChecked() || !ctx || !ctx->link || !linkIsOpen(*ctx->link)) return;
    char model = 'S';
    {
        std::lock_guard lock(values().mutex);
        model = values().model;
    }
    const std::string command = pollCommand(poll_, model);
    // The poll is recorded with its model and time before the write. The command is echoed to the
    // terminal, then sent with a trailing newline, size + 1 bytes.
    pollSent(poll_, model, now);
    if (ctx->out) ctx->out->termMessage(command);
    linkWrite(*ctx->link, (command + "\n").c_str(), command.size() + 1);
}

void DataPage::sampleStep() {
    // Each tick turns arrivals into samples. The result says whether a new second or a new minute
    // began.
    const SampleTickResult r = sampleTick(values(), secondsClock());
    if (!r.newSecond) return;
    // Bar view has neither axis nor graphs to move, so only the history views repaint here.
    if (view_ == ViewKind::Bar) return;
    timeAxis_->update();
    // The seconds history repaints every second; the minutes history only when a minute completes.
    // Item 6 is each row's graph.
    if (view_ == ViewKind::HistorySeconds || r.newMinute)
        for (std::size_t k = 0; k < rowToChannel_.size(); ++k)
            if (QWidget* graph = control(1000 + 10 * static_cast<int>(k) + 6)) graph->update();
}

// Repaints the bar (4), graph (6) and level (7) items of each channel with a row, and rewrites its
// value box (9). Channels without a row are skipped.
void DataPage::valuesArrived(const std::vector<int>& channels) {
    for (int ch : channels) {
        const int row = rowOfChannel(ch);
        if (row < 0) continue;
        for (int item : {4, 6, 7})
            if (QWidget* w = control(1000 + 10 * row + item)) w->update();
        if (auto* box = qobject_cast<QLineEdit*>(control(1000 + 10 * row + 9)))
            showValue(box, channelCopy(values(), ch).value, rowUnit(row));
    }
}

std::string DataPage::rowUnit(int row) const {
    // A row outside the known units gets an empty unit.
    if (row < 0 || row >= static_cast<int>(rowRealUnits_.size())) return {};
    DisplayMode mode = DisplayMode::Millivolt;
    {
        std::lock_guard lock(feature_.online->mutex);
        mode = feature_.online->mode;
    }
    return displayUnit(mode, rowRealUnits_[static_cast<std::size_t>(row)]);
}

// The row must already exist in rowRealUnits_ and rowToChannel_; rebuildRows pushes both before
// calling this.
void DataPage::refreshUnit(int row, const std::string& definition, const std::string& type) {
    char model = 'S';
    {
        std::lock_guard lock(feature_.online->mutex);
        model = feature_.online->model;
    }
    rowRealUnits_[static_cast<std::size_t>(row)] =
        channelRealUnit(feature_.options, rowToChannel_[static_cast<std::size_t>(row)], model, definition, type);
}

void DataPage::setShowAll(bool all) { showAll_->setChecked(all); }

void DataPage::definitionChanged(int channel) {
    // Out-of-range channels and channels with no parameter in the table are ignored.
    if (!feature_.config || channel < 0 || channel >= kOnlineChannels) return;
    const std::string id = "a" + std::to_string(channel);
    const auto value = parameterValue(feature_.config->session.table, id);
    if (!value) return;
    // reset tells whether the channel's samples were reset by the new definition; then its graphs
    // are repainted too.
    const bool reset = refreshChannelDefinition(values(), channel, *value);
    const int row = rowOfChannel(channel);
    // A channel switched on or off comes or goes (unless every channel has a row).
    if (!showAll_->isChecked() && (row >= 0) != channelInUse(*value)) {
        // Rebuilds only if a row must go, or if a row must come for a channel the table holds.
        // Otherwise there is nothing to show either way.
        if (row >= 0 || channelPresence(feature_.config->session.table).test(static_cast<std::size_t>(channel)))
            rebuildRows();
        return;
    }
    if (row < 0) return;
    // Only a changed definition text updates the label, the real unit and the row; the graphs wait
    // for reset.
    if (rowDefinitions_[static_cast<std::size_t>(row)] != *value) {
        rowDefinitions_[static_cast<std::size_t>(row)] = *value;
        std::string description, type;
        // If several records share the id, the last one gives the description and type.
        for (const auto& r : tableSnapshot(feature_.config->session.table).records)
            if (r.id == id) {
                description = r.description;
                type = r.type;
            }
        if (auto* label = qobject_cast<QLabel*>(control(1000 + 10 * row)))
            label->setText(qs(channelLabel(*value, description, channel)));
        refreshUnit(row, *value, type);
        repaintRow(row, false);
    }
    if (reset) repaintRow(row, true);
}

void DataPage::repaintRow(int row, bool graphs, bool boxes) {
    const int channel = rowToChannel_[static_cast<std::size_t>(row)];
    const ChannelSamples s = channelCopy(values(), channel);
    const int base = 1000 + 10 * row;
    // The previous flag is restored, so a call from inside rebuildRows leaves it set until
    // rebuildRows clears it.
    const bool was = rebuilding_;
    rebuilding_ = true;
    const double lo = s.scaleMin, hi = s.scaleMax;
    // Boxes with focus are left alone so the user's typing is not replaced. The edit handler
    // passes boxes = false for the same reason.
    if (auto* box = qobject_cast<QLineEdit*>(control(base + 1)); boxes && box && !box->hasFocus())
        box->setText(qs(scaleEndText(lo, lo, hi)));
    if (auto* box = qobject_cast<QLineEdit*>(control(base + 2)); boxes && box && !box->hasFocus())
        box->setText(qs(scaleEndText(hi, lo, hi)));
    if (auto* box = qobject_cast<QLineEdit*>(control(base + 9))) showValue(box, s.value, rowUnit(row));
    rebuilding_ = was;
    // Repaints items 3 to 8; the graph (6) only when graphs is true.
    for (int item = 3; item <= 8; ++item)
        if (QWidget* w = control(base + item); w && (graphs || item != 6)) w->update();
}

void DataPage::rebuildRows() {
    // A hidden page rebuilds when it is shown.
    if (!isVisible()) return;
    rebuilding_ = true;
    // Removes every row control (ids from 1000 up) from the map and keeps the header controls
    // below 1000.
    for (auto it = controls_.begin(); it != controls_.end();)
        it = it->first >= 1000 ? controls_.erase(it) : std::next(it);
    for (QObject* child : rows_->children())
        if (auto* w = qobject_cast<QWidget*>(child)) {
            w->hide();
            // Each old row widget is hidden at once and deleted later by the event loop.
            w->deleteLater();
        }
    rowToChannel_.clear();
    rowDefinitions_.clear();
    rowRealUnits_.clear();
    if (!feature_.config) {
        rebuilding_ = false;
        return;
    }
    const TableSnapshot snapshot = tableSnapshot(feature_.config->session.table);
    for (int ch = 0; ch < kChannelCount; ++ch) {
        if (!snapshot.channels.test(static_cast<std::size_t>(ch))) continue;
        std::string definition, description, type;
        const std::string id = "a" + std::to_string(ch);
        for (const auto& r : snapshot.records)
            if (r.id == id) {
                definition = r.value;
                description = r.description;
                type = r.type;
            }
        // Every channel present in the table passes its definition to the online values, including
        // channels that get no row.
        refreshChannelDefinition(values(), ch, definition);
        // Channels that are off or undefined only on request.
        if (!showAll_->isChecked() && !channelInUse(definition)) continue;
        // Rows follow channel order, and ids derive from the row, not the channel: row 2's value
        // box is 1029 even if it shows channel a7.
        const int k = static_cast<int>(rowToChannel_.size());
        rowToChannel_.push_back(ch);
        rowDefinitions_.push_back(definition);
        rowRealUnits_.emplace_back();
        refreshUnit(k, definition, type);
        const int base = 1000 + 10 * k;
        auto named = [&](QWidget* w, int item) {
            w->setObjectName(QStringLiteral("id%1").arg(base + item));
            controls_[base + item] = w;
            return w;
        };
        named(new QLabel(qs(channelLabel(definition, description, ch)), rows_), 0);
        for (int item : {1, 2}) {
            auto* edit = new QLineEdit(rows_);
            named(edit, item);
            // Only user typing triggers this. Text that is not a finite number is ignored; box 2
            // sets the scale maximum and box 1 the minimum. The row is looked up again because
            // rows may have been rebuilt since.
            connect(edit, &QLineEdit::textEdited, this, [this, ch, item](const QString& text) {
                if (rebuilding_) return;
                bool ok = false;
                const double v = text.trimmed().toDouble(&ok);
                if (!ok || !std::isfinite(v)) return;
                setScale(values(), ch, item == 2, static_cast<float>(v));
                const int row = rowOfChannel(ch);
                if (row >= 0) repaintRow(row, true, false);
            });
        }
        auto* valueBox = new QLineEdit(rows_);
        valueBox->setReadOnly(true);
        named(valueBox, 9);
        auto painted = [&](int item, std::function<void(QPainter&, QSize)> paint) {
            auto* w = new PaintedItem(rows_);
            w->paint = std::move(paint);
            named(w, item);
            return w;
        };
        auto* swatch =
            painted(3, [this, ch](QPainter& p, QSize z) { paintSwatch(p, z, channelCopy(values(), ch).colour); });
        swatch->clicked = [this, ch] {
            // Fills the dialog's 16 custom colours with the default channel colours before it
            // opens.
            for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, colourOf(defaultColour(i)));
            const QColor chosen = QColorDialog::getColor(colourOf(channelCopy(values(), ch).colour), this);
            // A cancelled dialog returns an invalid colour and leaves the channel's colour as it
            // was.
            if (!chosen.isValid()) return;
            setColour(values(), ch, colourValue(chosen.red(), chosen.green(), chosen.blue()));
            const int row = rowOfChannel(ch);
            if (row >= 0) repaintRow(row, true);
        };
        painted(4, [this, ch](QPainter& p, QSize z) {
            paintBar(p, z, channelCopy(values(), ch), rowUnit(rowOfChannel(ch)));
        });
        painted(5, [this, ch](QPainter& p, QSize z) {
            const ChannelSamples s = channelCopy(values(), ch);
            paintHorizontalScale(p, z, s.scaleMin, s.scaleMax);
        });
        auto* graph = painted(6, [this, ch](QPainter& p, QSize z) {
            paintHistory(p, z, channelCopy(values(), ch), view_ == ViewKind::HistoryMinutes, lastIndex());
        });
        // The "dataGraph" property is what makes the value source answer for this window.
        graph->setProperty("dataGraph", true);
        graph->setMouseTracking(true);
        if (feature_.host && feature_.host->registerValueWindow) feature_.host->registerValueWindow(graph, ch);
        painted(7, [this, ch](QPainter& p, QSize z) { paintLevel(p, z, channelCopy(values(), ch)); });
        painted(8, [this, ch](QPainter& p, QSize z) {
            const ChannelSamples s = channelCopy(values(), ch);
            paintVerticalScale(p, z, s.scaleMin, s.scaleMax);
        });
    }
    // Every new row is painted with its scale and value texts while the flag is still set; the
    // layout comes after.
    for (std::size_t k = 0; k < rowToChannel_.size(); ++k) repaintRow(static_cast<int>(k), true);
    rebuilding_ = false;
    layoutRows();
}

void DataPage::layoutHeader() {
    // The captions stand over the scale boxes, the lists after them, each as wide as its texts.
    const int extra = labelWidth_ - kRowLabelWidth;
    const int listenWidth = std::max(72, listen_->sizeHint().width());
    listen_->setGeometry(10, 0, listenWidth, 18);
    // The scale captions start after the widened label column or after the Listen box, whichever
    // ends further right.
    const int boxes = std::max(75 + extra, 10 + listenWidth + 4);
    minCaption_->setGeometry(boxes, 0, 60, 18);
    maxCaption_->setGeometry(boxes + 65, 0, 60, 18);
    int x = boxes + 130;
    for (QComboBox* box : {modeBox_, viewBox_}) {
        int widest = 0;
        for (int i = 0; i < box->count(); ++i)
            widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
        // Each list is as wide as its widest item plus 40, and at least 100 (mode) or 130 (view);
        // the next list starts 10 pixels after it.
        const int wanted = std::max(box == modeBox_ ? 100 : 130, widest + 40);
        box->setGeometry(x, 0, wanted, 20);
        x += wanted + 10;
    }
    showAll_->setGeometry(x, 0, showAll_->sizeHint().width(), 18);
}

void DataPage::layoutRows() {
    // The label column: as wide as the widest label, within bounds.
    int widest = 0;
    for (std::size_t k = 0; k < rowToChannel_.size(); ++k)
        if (auto* label = qobject_cast<QLabel*>(control(1000 + 10 * static_cast<int>(k))))
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(label->text()) + 4);
    // The label column takes the widest label plus 4 pixels, kept between kRowLabelWidth and
    // kRowLabelWidthMax.
    labelWidth_ = std::clamp(widest, kRowLabelWidth, kRowLabelWidthMax);
    const int extra = labelWidth_ - kRowLabelWidth;
    layoutHeader();
    // The rows start at y 36, below the header lists (0–20) and the time axis (22–36).
    scroll_->setGeometry(0, 36, width(), std::max(0, height() - 36));
    scroll_->verticalScrollBar()->setSingleStep(132);
    scroll_->verticalScrollBar()->setPageStep(132);
    // Rows are at least 300 + extra wide and otherwise fill the viewport.
    const int w = std::max(300 + extra, scroll_->viewport()->width());
    const int h = rowHeight(view_);
    timeAxis_->setGeometry(208 + extra, 22, std::max(41, width() - 265 - extra), 14);
    timeAxis_->setVisible(view_ != ViewKind::Bar);
    for (std::size_t k = 0; k < rowToChannel_.size(); ++k) {
        const int y = static_cast<int>(k) * h;
        for (int item = 0; item <= 9; ++item) {
            QWidget* widget = control(1000 + 10 * static_cast<int>(k) + item);
            if (!widget) continue;
            widget->setGeometry(rowItemRect(item, w, view_, labelWidth_).translated(0, y));
            widget->setVisible(rowItemShown(item, view_));
        }
    }
    // The rows widget's height is the row count times the row height of the current view.
    rows_->resize(w, static_cast<int>(rowToChannel_.size()) * h);
}

void DataPage::setDisplayMode(DisplayMode mode) {
    changeDisplayMode(values(), static_cast<int>(mode), -1);
    modeBox_->setCurrentIndex(static_cast<int>(mode) - 1);
    // A new display mode changes units and scales, so the rows are rebuilt, not just repainted.
    rebuildRows();
}

void DataPage::setViewKind(ViewKind view) {
    view_ = view;
    viewBox_->setCurrentIndex(static_cast<int>(view));
    // Row height and the items shown depend on the view, so the rows are rebuilt.
    rebuildRows();
}

void DataPage::resizeEvent(QResizeEvent*) { layoutRows(); }

void DataPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // rebuildRows does nothing while the page is hidden, so showing the page catches up with any
    // change missed meanwhile.
    rebuildRows();
}
