// The Inputs page: inner tabs, channel editor, calibration calculator.
#include "inputs/channel_page.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCompleter>
#include <QScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

#include "config/config_feature.h"
#include "config/config_line.h"
#include "core/command_ids.h"
#include "core/link.h"
#include "core/save_path.h"
#include "core/settings.h"
#include "inputs/calibration.h"
#include "inputs/data_page.h"
#include "inputs/inputs_feature.h"
#include "inputs/online_values.h"
#include "inputs/plan_drawing.h"
#include "inputs/plan_page.h"
#include "inputs/value_units.h"
#include "resources/input_pictures.h"
#include "resources/toolbar_strip.h"
#include "transfer/transfer_thread.h"

namespace {

// The "value" label over the calculator's value column (an id no menu entry uses).
constexpr int kValueLabel = 845;

// Reads the generation under the table's mutex. commitEdits compares it with loadedGeneration_ to
// tell that a new identity has replaced the records the boxes were filled from.
std::uint64_t tableSnapshotGeneration(const ParameterTable& table) {
    std::lock_guard lock(table.mutex);
    return table.identityGeneration;
}

// Tick-form fields of the editor.
constexpr int kFieldValue = 1;
// loadChannelEditor fills kFieldValue with the composed definition and kFieldName with the name
// box. commitEdits and boxesEdited compare the boxes against these filled texts.
constexpr int kFieldName = 2;

// These are the modes whose calculator rows refreshVisibility shows; 'd' and '-' get none.
bool isOperationMode(char m) { return m == 'a' || m == 'c' || m == 'k' || m == 'p' || m == 'v'; }

QString qs(const std::string& s) { return QString::fromStdString(s); }

// An empty definition or "-": the channel is off.
bool offDefinition(const std::string& value) {
    // Leading blanks are skipped, so "", "   " and "  -x" all count as off, while "a" does not.
    const auto at = value.find_first_not_of(' ');
    return at == std::string::npos || value[at] == '-';
}

// The width a widget's text needs (labels, check boxes, radio and push buttons); 0 without text.
int textWidth(const QWidget* w) {
    // A label needs its text advance plus its left and right margins plus 2. An empty text gives
    // 0, so the fit functions keep the base width.
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        const QMargins m = l->contentsMargins();
        return l->text().isEmpty() ? 0 : l->fontMetrics().horizontalAdvance(l->text()) + m.left() + m.right() + 2;
    }
    // Check boxes and radio buttons use their size hint, which includes the indicator beside the
    // text.
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return static_cast<const QAbstractButton*>(w)->text().isEmpty() ? 0 : w->sizeHint().width();
    // A push button needs its text advance plus 12 pixels.
    if (auto* b = qobject_cast<const QPushButton*>(w))
        return b->text().isEmpty() ? 0 : b->fontMetrics().horizontalAdvance(b->text()) + 12;
    return 0;
}

std::string ss(const QString& s) { return s.toStdString(); }

// Wall-clock milliseconds; refreshCalculator uses them to leave an alarm's typed real value alone
// for 100 ms after an edit.
std::int64_t nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

// The owner-drawn picture of the channel page: board and option picture with the option's marks.
class ChannelPicture : public QWidget {
public:
    // The page is held by reference and read at every paint: its options, chosen option, loaded
    // channel and model. An update() after any of these changes therefore redraws the current
    // state.
    ChannelPicture(InputsPage& page, QWidget* parent) : QWidget(parent), page_(page) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The window colour is painted first because the picture function draws over it; the marks
        // use a 9-pixel font.
        p.fillRect(rect(), palette().window());
        QFont font = p.font();
        font.setPixelSize(9);
        paintChannelPicture(p, size(), page_.feature_.options, page_.selected_, page_.channel(), page_.model(), font);
    }

private:
    InputsPage& page_;
};

// The constructor builds the tab bar, the chooser, the Plan and Data buttons, the scrolled editor
// and the plan and data pages, connects them, and starts polling. buildEditor must run before
// rebuildChannelTabs, because the rebuild writes into calculator boxes such as 811 and 821 that
// only buildEditor creates.
InputsPage::InputsPage(InputsFeature& feature, QWidget* parent) : QWidget(parent), feature_(feature) {
    setObjectName(QStringLiteral("analog"));
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("inputsTabs"));
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    chooser_ = new QComboBox(this);
    chooser_->setObjectName(QStringLiteral("channelChooser"));
    // The chooser is editable but inserts nothing, and its completer pops up the entries that
    // contain the typed text, ignoring case.
    chooser_->setEditable(true);
    chooser_->setInsertPolicy(QComboBox::NoInsert);
    chooser_->setMaxVisibleItems(20);
    chooser_->completer()->setFilterMode(Qt::MatchContains);
    chooser_->completer()->setCompletionMode(QCompleter::PopupCompletion);
    chooser_->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    planButton_ = new QPushButton(this);
    planButton_->setObjectName(QStringLiteral("planButton"));
    dataButton_ = new QPushButton(this);
    dataButton_->setObjectName(QStringLiteral("dataButton"));
    connect(planButton_, &QPushButton::clicked, this, [this] { selectPage(kInputsPlanPage); });
    connect(dataButton_, &QPushButton::clicked, this, [this] { selectPage(kInputsDataPage); });
    // When the edit text equals the activated item's text, the entry was picked from the list;
    // otherwise the typed text is matched by chooseTyped.
    connect(chooser_, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        // A picked entry selects its page; a typed text is matched as typed.
        if (chooser_->currentText() == chooser_->itemText(i)) selectPage(chooser_->itemData(i).toInt());
        else
            chooseTyped(chooser_->currentText());
    });
    connect(chooser_->lineEdit(), &QLineEdit::returnPressed, this, [this] { chooseTyped(chooser_->currentText()); });
    editorScroll_ = new QScrollArea(this);
    editorScroll_->setObjectName(QStringLiteral("channelEditorScroll"));
    editorScroll_->setFrameShape(QFrame::NoFrame);
    // The editor keeps the size resizeEvent gives it, so the scroll area scrolls only when that
    // size exceeds the visible area.
    editorScroll_->setWidgetResizable(false);
    editor_ = new QWidget;
    editor_->setObjectName(QStringLiteral("channelEditor"));
    editorScroll_->setWidget(editor_);
    plan_ = new PlanPage(feature_, this);
    auto* dataPage = new DataPage(feature_, this);
    // The data page is registered with the feature so that rebuildChannelTabs and commitEdits can
    // reach it.
    feature_.dataPage = dataPage;
    data_ = dataPage;
    buildEditor();
    chooser_->setToolTip(qs(msg("MinpChoose")));
    chooser_->lineEdit()->setPlaceholderText(qs(msg("MinpChoose")));
    planButton_->setText(qs(msg("MtabAnnaPlan")));
    dataButton_->setText(qs(msg("MtabAnnaBar")));
    // Tab changes during a rebuild are ignored through built_, and the rebuild also blocks the
    // bar's signals. Here loadedChannel_ still names the channel being left, so commitEdits stores
    // that channel's edits before loadChannelEditor fills the newly selected one.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int) {
        if (!built_) return;
        // The channel left keeps its edits; the new one is filled from the table.
        commitEdits();
        loadChannelEditor();
        syncChooser();
        // Relayout shows the editor, the plan or the data page for the new tab.
        resizeEvent(nullptr);
        if (feature_.host && feature_.host->innerTabChanged) feature_.host->innerTabChanged();
    });
    // Both hooks are members so they can be swapped; openTable opens an exported table with the
    // desktop's default handler.
    saveDialogs = desktopSaveDialogs(this);
    openTable = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    pollTimer_ = new QTimer(this);
    // Every 100 ms tick calls listenValue in mode 1, which asks the board for a value only while
    // listening or while a catch is waiting.
    connect(pollTimer_, &QTimer::timeout, this, [this] { listenValue({}, 1); });
    pollTimer_->start(100);
    // The forced rebuild fills the tabs from the identity known at construction.
    rebuildChannelTabs(true);
}

// Without a host, a context or a text catalogue, messages come from a static default-constructed
// catalogue.
const Catalogue& InputsPage::catalogue() const {
    static const Catalogue english;
    const TermContext* ctx = feature_.host ? feature_.host->ctx : nullptr;
    return ctx && ctx->texts ? *ctx->texts : english;
}

std::string InputsPage::msg(const char* key) const { return msgText(catalogue(), key); }

// Messages are dropped when there is no context or output.
void InputsPage::message(const std::string& text) {
    const TermContext* ctx = feature_.host ? feature_.host->ctx : nullptr;
    if (ctx && ctx->out) ctx->out->termMessage(text);
}

// Without a configuration the identity is a default one, so model() gives its letter.
BoardIdentity InputsPage::identity() const {
    return feature_.config ? boardIdentity(feature_.config->session.table) : BoardIdentity{};
}

char InputsPage::model() const { return identity().modelLetter; }

// Returns -1 while the Plan or Data page is selected or no channel is loaded.
int InputsPage::channel() const { return loadedChannel_; }

std::string InputsPage::channelId() const { return "a" + std::to_string(loadedChannel_); }

// Controls are looked up by the numeric ids buildEditor gave them; an unknown id gives nullptr.
QWidget* InputsPage::control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// Only line edits and labels have a text here; any other control gives an empty string.
QString InputsPage::text(int id) const {
    QWidget* w = control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    return {};
}

// The base geometry is kept apart from the live one, so the fit functions always measure growth
// from the built size and repeated fitting does not accumulate.
void InputsPage::place(QWidget* w, int id, int x, int y, int width, int height) {
    w->setObjectName(QStringLiteral("id%1").arg(id));
    w->setGeometry(x, y, width, height);
    controls_[id] = w;
    baseGeometry_[id] = QRect(x, y, width, height);
}

// The blocks are fitted separately. Within a block, columns are widened to their widest content
// and pushed right by the growth of the columns before them.
void InputsPage::fitCalculatorRows() {
    // Labels and the Catch buttons grow to their text; the small +, - and clear buttons keep theirs.
    auto sizedByText = [this](int id) {
        // Labels and the Catch buttons 815 and 825 count as sized by their text; other buttons do
        // not.
        return qobject_cast<QLabel*>(control(id)) != nullptr || id == 815 || id == 825;
    };
    // Each block is a list of columns, left to right; a column as wide as its widest number, the
    // columns after it moved along by what it grew. Labels keep their width and move with theirs.
    using Column = std::vector<int>;
    // The first block is the operation row (caption, "*", multiplier, "+", offset, pattern, the
    // +/- buttons, clear). The second holds the alarm rows and the third the calibration point
    // rows with their proposal lists.
    static const std::vector<std::vector<Column>> blocks = {
        {{760}, {761}, {750}, {762}, {751}, {752}, {753, 754}, {755}},
        {{830, 840}, {850, 831, 841}, {834, 844}, {kValueLabel, 852, 833, 843}},
        {{860, 864, 811, 821}, {814, 824}, {861, 863, 813, 823}, {862, 812, 822}, {815, 825}, {880, 881}},
    };
    for (const auto& block : blocks) {
        // The shift starts again at zero for each block, so a wide number in one block never moves
        // another.
        int shift = 0;
        for (const Column& column : block) {
            int grow = 0;
            for (int id : column)
                if (auto* e = qobject_cast<QLineEdit*>(control(id))) {
                    const QMargins frame = e->textMargins() + e->contentsMargins();
                    const int needed = e->fontMetrics().horizontalAdvance(e->text()) + frame.left() + frame.right() +
                                       2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) + 6;
                    // grow starts at 0, so columns only widen. For example, a box built 80 wide
                    // whose text needs 95 grows by 15, and every later column in the block moves
                    // 15 to the right.
                    grow = std::max(grow, needed - baseGeometry_[id].width());
                } else if (sizedByText(id) && !control(id)->isHidden()) {
                    grow = std::max(grow, textWidth(control(id)) - baseGeometry_[id].width());
                }
            for (int id : column) {
                const QRect base = baseGeometry_[id];
                // Line edits and text-sized controls take the column's growth; the small +, - and
                // clear buttons only move with it.
                const bool widens = qobject_cast<QLineEdit*>(control(id)) != nullptr || sizedByText(id);
                control(id)->setGeometry(base.x() + shift, base.y(), base.width() + (widens ? grow : 0), base.height());
            }
            shift += grow;
        }
    }
}

// Texts and checks are widened to their captions and moved clear of their left neighbours, then
// the calculator rows are fitted, then model S's block is placed to the right of them.
void InputsPage::fitTexts() {
    auto widen = [this](int id) {
        QWidget* w = control(id);
        const QRect base = baseGeometry_[id];
        // A control is widened to its text but never made narrower than its built width.
        w->setGeometry(w->x(), w->y(), std::max(base.width(), textWidth(w)), w->height());
    };
    auto after = [this](int id, int leftId, int gap) {
        QWidget* w = control(id);
        // A control keeps its built x unless its left neighbour's right edge plus 1 plus the gap
        // lies further right. For example, a neighbour ending at 129 with a gap of 4 puts it at
        // 134.
        w->move(std::max(baseGeometry_[id].x(), control(leftId)->geometry().right() + 1 + gap), w->y());
    };
    for (int id : {700, 720, 721, 770, 771, 772, 780, 885, 886}) widen(id);
    after(771, 770, 4);
    after(772, 771, 4);
    after(786, 780, 4);
    after(722, 720, 5);
    after(721, 722, 10);
    after(886, 885, 10);
    // The calculator rows are fitted first because the block placed below starts right of their
    // final edges.
    fitCalculatorRows();
    // Model S's block (Diff., reference, LCD, storage) right of the calculator's rows, its labels
    // as wide as the widest of them.
    int left = baseGeometry_[891].x();
    // The block starts 15 pixels right of whichever is furthest: the clear button or the two alarm
    // real-value boxes.
    for (int id : {755, 833, 843}) left = std::max(left, control(id)->geometry().right() + 15);
    int labelWidth = baseGeometry_[891].width();
    // The four labels share one width: the largest of the built width and each label's text width.
    for (int id : {891, 893, 895, 899}) labelWidth = std::max(labelWidth, textWidth(control(id)));
    for (int id : {891, 893, 895, 899})
        control(id)->setGeometry(left, control(id)->y(), labelWidth, control(id)->height());
    // The Diff. check and the reference and LCD boxes stand 4 pixels after the labels.
    const int boxes = left + labelWidth + 4;
    for (int id : {890, 892, 894}) control(id)->move(boxes, control(id)->y());
    int x = boxes;
    // The storage check boxes sit in a row, each at least its built width, with 3 pixels between
    // them.
    for (int id : {896, 897, 898}) {
        QWidget* w = control(id);
        w->setGeometry(x, w->y(), std::max(baseGeometry_[id].width(), textWidth(w)), w->height());
        x = w->geometry().right() + 3;
    }
}

// Line edits are 18 pixels high and labels 16. Both are made children of the scrolled editor.
QLineEdit* InputsPage::edit(int id, int x, int y, int w, bool readOnly) {
    auto* e = new QLineEdit(editor_);
    e->setReadOnly(readOnly);
    place(e, id, x, y, w, 18);
    return e;
}

void InputsPage::label(int id, int x, int y, int w, const QString& t) {
    auto* l = new QLabel(t, editor_);
    place(l, id, x, y, w, 16);
}

// Every control gets a fixed built position and a numeric id. The id ranges drive
// refreshVisibility, and the point rows rely on offsets from 810 and 820: +1 raw, +2 typed real
// value, +3 calculated value, +4 millivolts, +5 Catch.
void InputsPage::buildEditor() {
    auto key = [this](const char* k) { return qs(msg(k)); };
    label(700, 10, 11, 40, QStringLiteral("a??"));
    auto* name = edit(701, 60, 10, 200);
    auto* types = new QComboBox(editor_);
    place(types, 710, 5, 33, 300, 20);
    auto* help = new QTextEdit(editor_);
    help->setReadOnly(true);
    place(help, 711, 5, 56, 490, 80);
    picture_ = new ChannelPicture(*this, editor_);
    place(picture_, 712, 500, 33, 300, 100);

    auto* applyButton = new QPushButton(key("TKappl"), editor_);
    place(applyButton, 720, 10, 226, 80, 18);
    edit(722, 95, 226, 250, true);
    auto* listen = new QCheckBox(key("TKlisten"), editor_);
    listen->setTristate(false);
    place(listen, 721, 355, 226, 80, 18);

    // The group ids 0 to 2 match radios 770 to 772; loadChannelEditor checks 771 for WhenZero, 772
    // for WhenOne and 770 otherwise.
    auto* alarms = new QButtonGroup(editor_);
    const char* alarmKeys[] = {"MDalarmn", "MDalarm0", "MDalarm1"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(key(alarmKeys[i]), editor_);
        place(r, 770 + i, 10 + 100 * i, 181, 100, 16);
        alarms->addButton(r, i);
    }
    label(780, 10, 181, 60, QStringLiteral("Expression"));
    edit(786, 70, 181, 140);

    auto* diff = new QCheckBox(editor_);
    place(diff, 890, 470, 143, 20, 16);
    label(891, 420, 143, 50, key("MOPdiff"));
    edit(892, 470, 163, 40);
    label(893, 420, 163, 50, key("MOPpivot"));
    // The LCD box reads 1 until a channel is loaded into it.
    edit(894, 470, 183, 40)->setText(QStringLiteral("1"));
    label(895, 420, 183, 50, key("MOPlcdT"));
    // The caption text is split at commas: the first part labels the storage row and the next
    // three label the average, minimum and maximum boxes. QStringList::value gives an empty
    // caption for a missing part.
    const QStringList store = key("MOPmmax").split(',');
    label(899, 420, 203, 50, store.value(0));
    for (int i = 0; i < 3; ++i) {
        auto* box = new QCheckBox(store.value(i + 1), editor_);
        place(box, 896 + i, 470 + 40 * i, 203, 40, 16);
    }

    // Calculator.
    label(760, 10, 143, 50, key("TAcalc"));
    label(761, 60, 143, 10, QStringLiteral("*"));
    edit(750, 70, 143, 80);
    label(762, 150, 143, 10, QStringLiteral("+"));
    edit(751, 160, 143, 80);
    auto* pattern = edit(752, 250, 143, 80, true);
    pattern->setAlignment(Qt::AlignRight);
    auto* more = new QPushButton(QStringLiteral("+"), editor_);
    // The + and - buttons are 9 pixels high and stacked in one 18-pixel row.
    place(more, 753, 330, 143, 16, 9);
    auto* less = new QPushButton(QStringLiteral("-"), editor_);
    place(less, 754, 330, 152, 16, 9);
    auto* clear = new QPushButton(editor_);
    // The clear icon is the 16 by 16 square at (0, 19) of the toolbar strip.
    clear->setIcon(QIcon(QPixmap::fromImage(toolbarStrip().copy(0, 19, 16, 16))));
    place(clear, 755, 360, 143, 16, 16);
    label(850, 60, 163, 80, key("TKraw"));
    // The value and temperature captions share one place; refreshVisibility shows the one that
    // fits the mode.
    label(kValueLabel, 220, 163, 80, key("TKval"));
    label(852, 220, 163, 80, key("TKtemp"));
    label(830, 10, 181, 50, key("MAmin"));
    edit(831, 60, 181, 65);
    edit(834, 130, 181, 85, true);
    edit(833, 220, 181, 80);
    label(840, 10, 201, 50, key("MAmax"));
    edit(841, 60, 201, 65);
    edit(844, 130, 201, 85, true);
    edit(843, 220, 201, 80);
    auto* helpText = new QTextEdit(editor_);
    helpText->setReadOnly(true);
    place(helpText, 800, 5, 256, 500, 50);
    // 860 and 864, and 861 and 863, also overlap in pairs; which of each pair shows depends on the
    // mode.
    label(860, 10, 331, 70, key("TKraw"));
    label(864, 10, 331, 70, key("TKabc"));
    label(861, 170, 331, 100, key("TKcal"));
    label(863, 170, 331, 100, key("TKtemp"));
    label(862, 280, 331, 80, key("TKval"));
    // Two calibration point rows, 810 at y 351 and 820 at y 371, each with a proposal list (880
    // and 881).
    for (int row : {810, 820}) {
        const int y = row == 810 ? 351 : 371;
        edit(row + 1, 10, y, 65);
        edit(row + 4, 80, y, 85, true);
        edit(row + 3, 170, y, 105, true);
        edit(row + 2, 280, y, 85);
        auto* catchButton = new QPushButton(key("TKcatch"), editor_);
        place(catchButton, row + 5, 370, y, 80, 18);
        auto* proposals = new QComboBox(editor_);
        place(proposals, row == 810 ? 880 : 881, 460, y, 120, 18);
        connect(catchButton, &QPushButton::clicked, this, [this, row] { catchValue(row); });
        // Picking a proposal writes its raw value into the row's raw box and recomputes. Entry 0,
        // or a chosen option without a temperature proposal, changes nothing.
        connect(proposals, qOverload<int>(&QComboBox::activated), this, [this, row](int entry) {
            const auto proposal =
                selected_
                    ? parseTemperatureProposal(feature_.options.options[static_cast<std::size_t>(*selected_)].proposal)
                    : std::nullopt;
            if (!proposal || entry < 1) return;
            static_cast<QLineEdit*>(control(row + 1))->setText(qs(proposalRawText(*proposal, entry)));
            readPoints();
            refreshCalculator(0);
        });
    }
    auto* calculate = new QPushButton(key("TKcaca"), editor_);
    place(calculate, 885, 10, 397, 80, 20);
    auto* table = new QPushButton(key("TKtable"), editor_);
    place(table, 886, 100, 397, 80, 20);

    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    connect(listen, &QCheckBox::clicked, this, [this] { listenValue({}, 2); });
    connect(types, qOverload<int>(&QComboBox::activated), this, [this](int i) { selectOptionByUser(i); });
    // Decimals stay between 0 and the model's most; the pattern box shows them as "#.##" and so
    // on.
    connect(more, &QPushButton::clicked, this, [this] {
        if (op_.decimals < mostDecimals(model())) ++op_.decimals;
        refreshCalculator(0);
    });
    connect(less, &QPushButton::clicked, this, [this] {
        if (op_.decimals > 0) --op_.decimals;
        refreshCalculator(0);
    });
    // Clearing zeroes the whole operation; the header treats a multiplier of 0 as 1.
    connect(clear, &QPushButton::clicked, this, [this] {
        op_ = ChannelOperation{};
        refreshCalculator(0);
    });
    // textEdited fires only for the user's typing, so refreshCalculator rewriting these boxes
    // never loops back into operationEdited.
    for (int id : {750, 751})
        connect(static_cast<QLineEdit*>(control(id)), &QLineEdit::textEdited, this,
                [this, id] { operationEdited(id); });
    // textChanged also fires on programmatic writes, so filling_ keeps loads and catches from
    // recomputing midway.
    for (int id : {811, 821, 831, 841})
        connect(static_cast<QLineEdit*>(control(id)), &QLineEdit::textChanged, this, [this] {
            if (filling_) return;
            readPoints();
            refreshCalculator(0);
        });
    // Typing an alarm's real value turns it back into a raw limit.
    connect(static_cast<QLineEdit*>(control(833)), &QLineEdit::textEdited, this, [this] { alarmRealEdited(0); });
    connect(static_cast<QLineEdit*>(control(843)), &QLineEdit::textEdited, this, [this] { alarmRealEdited(1); });
    connect(calculate, &QPushButton::clicked, this, [this] {
        solve();
        refreshCalculator(0);
    });
    connect(table, &QPushButton::clicked, this, [this] { exportTable(); });
    // Typed numbers are shown whole too.
    for (int id : {750, 751, 811, 812, 821, 822, 831, 833, 841, 843})
        connect(static_cast<QLineEdit*>(control(id)), &QLineEdit::textChanged, this, [this] { fitTexts(); });
    (void)name;
    // One fit at build time sizes every control to its caption before any channel is loaded.
    fitTexts();
}

// --- tabs ---

void InputsPage::rebuildChannelTabs(bool forced) {
    // The rebuild is skipped unless forced or the board's target text has changed. It resets the
    // calibration points, lists one tab per present channel followed by Plan and Data, reselects
    // the previous page, and reloads the editor, the chooser and the data rows.
    const BoardIdentity id = identity();
    if (!forced && built_ && id.targetText == seenTarget_) return;
    seenTarget_ = id.targetText;
    // The previous page is read before the tabs are removed, so it can be selected again by id.
    const int previous = built_ ? selectedPageId() : -1;
    commitEdits();  // does nothing when the identity changed
    built_ = false;
    // filling_ stops the raw boxes' textChanged handlers while the default points are written.
    filling_ = true;
    // The default points map raw 0 to 0 and the model's full-scale raw to the same number, so the
    // first Calculate starts from a one-to-one scale.
    const QString full = QString::number(static_cast<qlonglong>(fullScaleRaw(id.modelLetter)));
    static_cast<QLineEdit*>(control(811))->setText(QStringLiteral("0"));
    static_cast<QLineEdit*>(control(812))->setText(QStringLiteral("0"));
    static_cast<QLineEdit*>(control(821))->setText(full);
    static_cast<QLineEdit*>(control(822))->setText(full);
    filling_ = false;

    const ChannelPresence presence =
        feature_.config ? channelPresence(feature_.config->session.table) : ChannelPresence{};
    tabs_->setUpdatesEnabled(false);
    // The blocked signals, together with built_ being false, keep tab removal from committing or
    // loading a half-built page.
    const QSignalBlocker block(tabs_);
    while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
    pageIds_.clear();
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (presence.test(static_cast<std::size_t>(ch))) {
            tabs_->addTab(QStringLiteral("a%1").arg(ch));
            pageIds_.push_back(ch);
        }
    tabs_->addTab(qs(msg("MtabAnnaPlan")));
    pageIds_.push_back(kInputsPlanPage);
    tabs_->addTab(qs(msg("MtabAnnaBar")));
    pageIds_.push_back(kInputsDataPage);
    // When the previous page is gone, index 0 is selected: the first present channel, or Plan when
    // there are no channels.
    int index = 0;
    for (std::size_t i = 0; i < pageIds_.size(); ++i)
        if (pageIds_[i] == previous) index = static_cast<int>(i);
    tabs_->setCurrentIndex(index);
    tabs_->setUpdatesEnabled(true);
    built_ = true;
    // -1 marks the editor empty until loadChannelEditor fills the page just selected.
    loadedChannel_ = -1;
    loadChannelEditor();
    refillChooser();
    if (feature_.dataPage) feature_.dataPage->rebuildRows();
    resizeEvent(nullptr);
    if (feature_.host && feature_.host->innerTabChanged) feature_.host->innerTabChanged();
}

int InputsPage::selectedPageId() const {
    const int i = tabs_->currentIndex();
    // An index outside pageIds_ gives -1.
    return i >= 0 && i < static_cast<int>(pageIds_.size()) ? pageIds_[static_cast<std::size_t>(i)] : -1;
}

// An id with no tab changes nothing. A match fires currentChanged, which commits the old channel
// and loads the new one.
void InputsPage::selectPage(int pageId) {
    for (std::size_t i = 0; i < pageIds_.size(); ++i)
        if (pageIds_[i] == pageId) tabs_->setCurrentIndex(static_cast<int>(i));
}

// For Plan and Data the terminal starts far below, at 10000. A channel page puts it below the tab
// bar and the editor's visible controls, with 25 and 10 pixel margins.
int InputsPage::terminalTop() const {
    const int page = selectedPageId();
    if (page == kInputsPlanPage || page == kInputsDataPage) return 10000;
    return 25 + tabs_->sizeHint().height() + editorContentHeight() + 10;
}

// Only shown controls count, so the height changes with refreshVisibility.
int InputsPage::editorContentHeight() const {
    int bottom = 0;
    for (const auto& [id, w] : controls_)
        if (!w->isHidden()) bottom = std::max(bottom, w->geometry().bottom() + 1);
    return bottom;
}

// When the typed text matches no entry, the chooser returns to the current page's entry and false
// is returned.
bool InputsPage::chooseTyped(const QString& typed) {
    const auto channel = chooseChannel(ss(typed), entries_);
    if (!channel) {
        syncChooser();
        return false;
    }
    selectPage(*channel);
    syncChooser();
    return true;
}

// Each channel tab gets an entry named by its definition's non-empty n= name, else by the record's
// description. Plan and Data get no entry.
void InputsPage::refillChooser() {
    entries_.clear();
    if (feature_.config) {
        const TableSnapshot snapshot = tableSnapshot(feature_.config->session.table);
        for (int page : pageIds_) {
            if (page < 0 || page >= kChannelCount) continue;
            ChannelEntry e{page, {}};
            const std::string id = "a" + std::to_string(page);
            for (const auto& r : snapshot.records)
                if (r.id == id) {
                    const ChannelDefinition d = parseChannelDefinition(r.value);
                    e.name = d.name && !d.name->empty() ? *d.name : r.description;
                }
            entries_.push_back(e);
        }
    }
    // With its signals blocked, refilling the chooser selects no page.
    const QSignalBlocker block(chooser_);
    chooser_->clear();
    for (const ChannelEntry& e : entries_) chooser_->addItem(qs(channelEntryText(e)), e.channel);
    syncChooser();
}

// On Plan or Data there is no matching entry, so the edit text is cleared.
void InputsPage::syncChooser() {
    const QSignalBlocker block(chooser_);
    const int index = chooser_->findData(selectedPageId());
    chooser_->setCurrentIndex(index);
    if (index < 0) chooser_->setEditText({});
}

// When the tabs would not fit in the width minus 10, the Data and Plan buttons (each at least 50
// wide, 2 apart) and the chooser are placed from the right edge. The chooser is a quarter of the
// width, kept between 120 and 220, so a 600-pixel page gives it 150.
void InputsPage::resizeEvent(QResizeEvent*) {
    const int barH = tabs_->sizeHint().height();
    // Tabs wider than the page: the chooser and the Plan and Data buttons stand at the right.
    const bool crowded = tabs_->sizeHint().width() > width() - 10;
    int right = width() - 5;
    for (QPushButton* b : {dataButton_, planButton_}) {
        b->setVisible(crowded);
        if (!crowded) continue;
        const int bw = std::max(50, b->sizeHint().width());
        b->setGeometry(right - bw, 0, bw, barH);
        right -= bw + 2;
    }
    chooser_->setVisible(crowded);
    if (crowded) {
        const int cw = std::clamp(width() / 4, 120, 220);
        chooser_->setGeometry(right - cw, 1, cw, std::max(0, barH - 2));
        right -= cw + 4;
    }
    // The tab bar gets the width left over by the buttons and the chooser.
    tabs_->setGeometry(5, 0, std::max(0, right - 5), barH);
    const QRect area(0, barH, width(), std::max(0, height() - barH));
    const int page = selectedPageId();
    editorScroll_->setGeometry(area);
    plan_->setGeometry(area);
    data_->setGeometry(area);
    editorScroll_->setVisible(page >= 0 && page < kChannelCount);
    plan_->setVisible(page == kInputsPlanPage);
    data_->setVisible(page == kInputsDataPage);
    // A vertical scroll bar's width is reserved when the editor's content is taller than the area,
    // and the editor is never narrower than 600.
    const bool tall = editorContentHeight() + 4 > area.height();
    const int bar = tall ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    const int w = std::max(600, area.width() - bar);
    // The description box grows with the width minus 320 (at least 200), the picture keeps 305
    // pixels at the right, and the help text spans the width less 10.
    if (QWidget* help = control(711)) help->setGeometry(5, 58, std::max(200, w - 320), 78);
    if (picture_) picture_->move(std::max(310, w - 305), 33);
    if (QWidget* box = control(800)) box->setGeometry(5, 256, std::max(200, w - 10), 50);
    // The editor is at least as tall as the area, so the scroll area only scrolls when the content
    // is taller.
    editor_->resize(w, std::max(area.height(), editorContentHeight() + 4));
}

void InputsPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hiding the page unchecks Listen, so the timer stops asking the board for values.
    if (auto* listen = static_cast<QCheckBox*>(control(721))) listen->setChecked(false);
}

// --- editor ---

void InputsPage::loadChannelEditor() {
    // On Plan or Data, or without a configuration, the form is forgotten and loadedChannel_
    // becomes -1, so commitEdits stores nothing.
    const int page = selectedPageId();
    if (page < 0 || page >= kChannelCount || !feature_.config) {
        loadedChannel_ = -1;
        form_.forget();
        return;
    }
    ParameterTable& table = feature_.config->session.table;
    const std::string id = "a" + std::to_string(page);
    // A channel without a record gets "-" (off), so every channel tab has a record to show and
    // edit.
    if (!findParameter(table, id)) setParameterValue(table, id, "-");
    const TableSnapshot snapshot = tableSnapshot(table);
    const ParameterRecord* record = nullptr;
    for (const auto& r : snapshot.records)
        if (r.id == id) record = &r;
    // The record points into the local snapshot, which lives until the end of this function.
    if (!record) return;

    filling_ = true;
    loadedChannel_ = page;
    loadedValue_ = record->value;
    loadedType_ = record->type;
    // modeCode returns the loaded mode until the user picks an option again.
    userPicked_ = false;
    offPicked_ = false;
    // The generation taken with this snapshot tells commitEdits later whether these records are
    // still current.
    loadedGeneration_ = snapshot.identityGeneration;
    static_cast<QLabel*>(control(700))->setText(qs(id));
    const ChannelDefinition d = parseChannelDefinition(record->value);
    loadedMode_ = d.modeCode;
    static_cast<QLineEdit*>(control(701))->setText(qs(d.name ? *d.name : record->description));
    op_ = d.op;
    static_cast<QLineEdit*>(control(831))->setText(QString::number(d.lowAlarm));
    static_cast<QLineEdit*>(control(841))->setText(QString::number(d.highAlarm));
    static_cast<QCheckBox*>(control(890))->setChecked(d.diff);
    static_cast<QLineEdit*>(control(892))->setText(QString::number(d.reference));
    static_cast<QLineEdit*>(control(894))->setText(QString::number(d.lcd));
    // The storage bits map one to one onto the average, minimum and maximum boxes.
    static_cast<QCheckBox*>(control(896))->setChecked(d.storage & kStorageAverage);
    static_cast<QCheckBox*>(control(897))->setChecked(d.storage & kStorageMinimum);
    static_cast<QCheckBox*>(control(898))->setChecked(d.storage & kStorageMaximum);
    static_cast<QLineEdit*>(control(786))->setText(qs(d.expression));
    const int radio = d.digitalAlarm == DigitalAlarm::WhenZero  ? 771
                      : d.digitalAlarm == DigitalAlarm::WhenOne ? 772
                                                                : 770;
    static_cast<QRadioButton*>(control(radio))->setChecked(true);

    // The options for this channel and model are listed. selectByChannel chooses the one matching
    // the stored value and type, or none.
    listed_ = optionsForChannel(feature_.options, page, snapshot.identity.modelLetter);
    selected_ = selectByChannel(feature_.options, listed_, record->value, record->type);
    // An empty definition is off: the option of mode "-" shows it.
    if (!selected_ && offDefinition(record->value))
        for (int i : listed_)
            if (feature_.options.options[static_cast<std::size_t>(i)].mode.substr(0, 1) == "-") {
                // The first listed option whose mode starts with '-' represents an off channel.
                selected_ = i;
                break;
            }
    // Each refresh below reads selected_ and op_, which were set above, so these steps must follow
    // them.
    refillOptionList();
    readPoints();
    refreshCalculator(0);
    refreshVisibility();
    refreshHelp();
    refreshProposals();
    showDescription();
    filling_ = false;

    // What the boxes say now counts as filled: only the user's changes are written back.
    form_.forget();
    // The form is filled from what the boxes compose, not from the stored text. A definition that
    // composes differently from how it was stored, such as "a*10-115.3" becoming "a*10-115,3",
    // therefore does not count as an edit.
    form_.fill(kFieldValue, composedDefinition());
    form_.fill(kFieldName, ss(text(701)));
}

// Choosing "off" takes precedence; an option's mode counts only after the user picks one.
std::string InputsPage::modeCode() const {
    // The definition keeps its own mode code until the user chooses an option: showing a channel
    // never rewrites "a" as "a0", nor the sub-type of a thermocouple whose stored type says another.
    if (offPicked_) return "-";
    if (selected_ && userPicked_) return feature_.options.options[static_cast<std::size_t>(*selected_)].mode;
    return loadedMode_;
}

ChannelDefinition InputsPage::editorDefinition() const {
    ChannelDefinition d;
    d.modeCode = modeCode();
    d.op = op_;
    d.lowAlarm = text(831).toInt();
    d.highAlarm = text(841).toInt();
    // When neither 771 nor 772 is checked, the definition keeps its default digital alarm.
    if (static_cast<QRadioButton*>(control(771))->isChecked()) d.digitalAlarm = DigitalAlarm::WhenZero;
    else if (static_cast<QRadioButton*>(control(772))->isChecked())
        d.digitalAlarm = DigitalAlarm::WhenOne;
    // The name is always set. An empty box gives an empty name, which the composer's tests show
    // composes to no n= element.
    d.name = ss(text(701));
    // Diff. only holds on even channels; on odd channels it is false whatever the hidden box says.
    d.diff = static_cast<QCheckBox*>(control(890))->isChecked() && loadedChannel_ % 2 == 0;
    d.reference = text(892).toInt();
    d.lcd = text(894).toInt();
    d.storage = (static_cast<QCheckBox*>(control(896))->isChecked() ? kStorageAverage : 0) |
                (static_cast<QCheckBox*>(control(897))->isChecked() ? kStorageMinimum : 0) |
                (static_cast<QCheckBox*>(control(898))->isChecked() ? kStorageMaximum : 0);
    d.expression = ss(text(786));
    return d;
}

// The board's model letter and firmware number pick the composing rules, such as whether alarms or
// storage are written.
std::string InputsPage::composedDefinition() const {
    const BoardIdentity id = identity();
    return composeChannelDefinition(editorDefinition(), {id.modelLetter, id.firmwareVersion});
}

void InputsPage::commitEdits() {
    // Nothing is committed with no channel loaded, without a configuration, or during a tab
    // rebuild.
    if (loadedChannel_ < 0 || !feature_.config || !built_) return;
    ParameterTable& table = feature_.config->session.table;
    const std::string id = channelId();
    const auto current = parameterValue(table, id);
    if (!current) return;
    // A new identity reset the table: the boxes belong to records that are gone.
    if (tableSnapshotGeneration(table) != loadedGeneration_) {
        loadChannelEditor();
        return;
    }
    const std::string composed = composedDefinition();
    const std::string name = ss(text(701));
    const std::string* filled = form_.filledText(kFieldValue);
    // A page is untouched when both form fields were filled and still equal what the boxes give
    // now.
    const bool untouched =
        filled && *filled == composed && form_.filledText(kFieldName) && *form_.filledText(kFieldName) == name;
    // The board (or a file) changed the definition of an untouched page: show the new one.
    if (untouched && *current != loadedValue_) {
        loadChannelEditor();
        return;
    }
    const ChannelDefinition d = editorDefinition();
    // The expression is only checked for modes starting with 'v'; a name character is checked in
    // every mode.
    const bool safe =
        !unsafeNameCharacter(name) && (modeCode().substr(0, 1) != "v" || !unsafeExpressionCharacter(d.expression));
    if (!safe || composed.size() > kDefinitionMax) return;  // Apply says why; nothing unsafe is stored
    bool changed = false;
    // Each store step sets changed, which decides below whether the data row and the configuration
    // view are updated.
    form_.commit(kFieldName, name, [&](const std::string& typed) {
        setParameterDescription(table, id, cutText(typed));
        changed = true;
    });
    form_.commit(kFieldValue, composed, [&](const std::string& typed) {
        setParameterValue(table, id, typed);
        // The shown option's title is the type; "off" has none; with none shown the stored type
        // stays as it is.
        if (selected_ || offPicked_) {
            // The type stored is the shown option's title, or empty for "off"; the type line goes
            // through the configuration parser.
            loadedType_ = selected_ ? feature_.options.options[static_cast<std::size_t>(*selected_)].title : "";
            parseConfigurationLine(table, id + ".type=" + loadedType_);
        }
        loadedValue_ = typed;
        // The stored value is remembered as not yet sent, so a later Apply without further edits
        // still sends it to the board.
        unsent_[loadedChannel_] = typed;
        if (!selected_) showDescription();  // the definition shown as text follows
        changed = true;
    });
    // The data row follows a stored definition (it resets only when the conversion changed).
    if (changed && feature_.dataPage) feature_.dataPage->definitionChanged(loadedChannel_);
    // A rebuild is requested only when the session has a command context.
    if (changed && feature_.config->session.ctx && feature_.config->session.ctx->commands)
        configRequestRebuild(feature_.config->session);
}

// The page is edited when either field was never filled or when the boxes no longer give the
// filled texts.
bool InputsPage::boxesEdited() const {
    const std::string* value = form_.filledText(kFieldValue);
    const std::string* name = form_.filledText(kFieldName);
    return !value || !name || *value != composedDefinition() || *name != ss(text(701));
}

// Apply commits first. If nothing is left edited, the stored value is sent only when the commit
// stored it and it was not sent yet. For example, showing a channel and pressing Apply prints the
// "unchanged" message, while one more decimal and Apply sends "a7=...\n" once.
void InputsPage::apply() {
    commitEdits();
    if (loadedChannel_ < 0 || !feature_.config) return;
    const std::string id = channelId();
    // Only the user's changes go to the board: the commit took every edit it could store, so an edit
    // still standing is one it refused (said below); a channel without a change sends nothing.
    if (!boxesEdited()) {
        const auto value = parameterValue(feature_.config->session.table, id);
        const auto pending = unsent_.find(loadedChannel_);
        const bool changed = value && pending != unsent_.end() && pending->second == *value;
        // The pending entry is dropped in either case, so a second Apply without edits sends
        // nothing.
        if (pending != unsent_.end()) unsent_.erase(pending);
        if (!changed) {
            message(msgFormat(catalogue(), "MinpUnchanged", id.c_str()));
            return;
        }
        // An empty stored value is sent as "-".
        configSendLine(feature_.config->session, id + "=" + (value->empty() ? std::string("-") : *value));
        return;
    }
    // The edits still standing are the ones commit refused: a name character, an expression
    // character, or a definition that is too long. Each gets its own message and nothing is sent.
    const std::string name = ss(text(701));
    if (const auto bad = unsafeNameCharacter(name)) {
        message(msgFormat(catalogue(), "MinpBadName", describeCharacter(*bad).c_str()));
        return;
    }
    const ChannelDefinition d = editorDefinition();
    if (modeCode().substr(0, 1) == "v")
        if (const auto bad = unsafeExpressionCharacter(d.expression)) {
            message(msgFormat(catalogue(), "MinpBadExpr", describeCharacter(*bad).c_str()));
            return;
        }
    const std::string composed = composedDefinition();
    // The message gives the composed length and the maximum.
    if (composed.size() > kDefinitionMax) {
        message(
            msgFormat(catalogue(), "MinpTooLong", static_cast<int>(composed.size()), static_cast<int>(kDefinitionMax)));
    }
}

// --- options, help, visibility ---

void InputsPage::refillOptionList() {
    // With signals blocked, filling the list does not count as a user choice. The placeholder
    // shows the stored type, or the no-option note, whenever nothing is selected.
    auto* list = static_cast<QComboBox*>(control(710));
    const QSignalBlocker block(list);
    list->clear();
    // Without a matching option the list shows the stored type (or the note) and selects nothing.
    list->setPlaceholderText(loadedType_.empty() ? qs(msg("MinpNoOption")) : qs(loadedType_));
    int index = -1;
    for (std::size_t i = 0; i < listed_.size(); ++i) {
        list->addItem(qs(feature_.options.options[static_cast<std::size_t>(listed_[i])].title));
        if (selected_ && listed_[i] == *selected_) index = static_cast<int>(i);
    }
    // Every channel can be switched off and an unused one shows it: without an option of mode "-"
    // the list ends with "off".
    offEntry_ = true;
    for (int i : listed_)
        if (feature_.options.options[static_cast<std::size_t>(i)].mode.substr(0, 1) == "-") offEntry_ = false;
    if (offEntry_) {
        list->addItem(qs(msg("MinpOff")));
        // "off" is selected when the user picked it or, before any pick, when the loaded
        // definition is off.
        if (index < 0 && (offPicked_ || (!userPicked_ && offDefinition(loadedValue_))))
            index = static_cast<int>(listed_.size());
    }
    list->setCurrentIndex(index);
}

// Picking an option adopts its proposed operation and Diff. state. When the option proposes no
// operation, the calculator keeps its numbers, and Diff. is always cleared before the proposal is
// applied.
void InputsPage::selectOptionByUser(int listIndex) {
    if (offEntry_ && listIndex == static_cast<int>(listed_.size())) {
        // "off": no option, mode "-"; the calculator goes away.
        selected_.reset();
        userPicked_ = true;
        offPicked_ = true;
        refreshAfterOptionChoice();
        return;
    }
    // An index outside the listed options, such as -1 from an empty list, is ignored.
    if (listIndex < 0 || listIndex >= static_cast<int>(listed_.size())) return;
    selected_ = listed_[static_cast<std::size_t>(listIndex)];
    userPicked_ = true;
    offPicked_ = false;
    const WiringOption& o = feature_.options.options[static_cast<std::size_t>(*selected_)];
    static_cast<QCheckBox*>(control(890))->setChecked(false);
    const OptionProposal proposal = optionProposal(o.mode);
    if (proposal.operation) op_ = *proposal.operation;
    if (proposal.diff) static_cast<QCheckBox*>(control(890))->setChecked(*proposal.diff);
    refreshAfterOptionChoice();
}

// What depends on the chosen option: its description, the calculator, the controls shown, the help,
// the proposals and the picture.
void InputsPage::refreshAfterOptionChoice() {
    // The description, calculator, visibility, help and proposals all follow selected_ and
    // modeCode, which the choice has just changed.
    showDescription();
    refreshCalculator(0);
    refreshVisibility();
    refreshHelp();
    refreshProposals();
    picture_->update();
}

// With an option shown, its description parts are turned into coloured HTML. Without one, the box
// shows why, or stays empty for an off channel.
void InputsPage::showDescription() {
    auto* box = static_cast<QTextEdit*>(control(711));
    box->clear();
    if (!selected_) {
        // The definition as it stands, and why no option is shown for it (an unused channel is
        // simply off).
        if (loadedChannel_ < 0) return;
        // An off channel gets an empty box.
        if (offPicked_ || (!userPicked_ && offDefinition(loadedValue_))) {
            picture_->update();
            return;
        }
        // For example, with no stored type, a model E thermocouple definition shows "no matching
        // wiring option" followed by the line "a7=k*4+0,1".
        const std::string note = (loadedType_.empty() ? std::string() : loadedType_ + ": ") + msg("MinpNoOption");
        box->setPlainText(qs(note + "\n" + channelId() + "=" + loadedValue_));
        picture_->update();
        return;
    }
    const TermContext* ctx = feature_.host ? feature_.host->ctx : nullptr;
    // The debug flag is passed through, so optionDescription can include the parts it marks
    // Hidden.
    const bool debug = ctx && ctx->settings && debugFlag(*ctx->settings);
    QString html;
    for (const DescriptionPart& part : optionDescription(feature_.options.options[static_cast<std::size_t>(*selected_)],
                                                         debug, msg("MinpWarn"), msg("MinpWarn2"))) {
        // Hidden parts are dark red, warnings red, and the rest black.
        const char* color = part.role == DescriptionPart::Hidden    ? "#800000"
                            : part.role == DescriptionPart::Warning ? "#ff0000"
                                                                    : "#000000";
        QString t = qs(part.text).toHtmlEscaped();
        // The text is escaped first, so only the inserted <br> line breaks act as markup.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        html += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(QLatin1String(color), t);
    }
    box->setHtml(html);
    picture_->update();
}

// Only ids 750 to 899 are touched: the calculator, the digital alarm radios and the expression,
// the alarm rows, the help text, the point rows and model S's block. Controls 700 to 722 stay as
// built.
void InputsPage::refreshVisibility() {
    const std::string mode = modeCode();
    const char m = mode.empty() ? '-' : mode[0];
    const BoardIdentity id = identity();
    // Digital alarms and alarm limits need model F or S with firmware 603 or later.
    const bool fs603 = (id.modelLetter == 'F' || id.modelLetter == 'S') && id.firmwareVersion >= 603;
    const bool s = id.modelLetter == 'S';
    // A channel is on unless its mode starts with '-' or 'z'.
    const bool on = m != '-' && m != 'z';
    for (auto& [cid, w] : controls_) {
        if (cid < 750 || cid > 899) continue;
        bool shown = false;
        // Diff. is offered on model S for even channels only.
        if (cid == 890 || cid == 891) shown = s && on && loadedChannel_ % 2 == 0;
        else if (cid >= 892 && cid <= 899)
            shown = s && on;
        else if (cid >= 770 && cid <= 772)
            shown = m == 'd' && fs603;
        else if (cid == 780 || cid == 786)
            shown = m == 'v';
        else if (cid >= 830 && cid <= 858) {
            // The alarm rows show for modes a, c, k and p. k and p hide the millivolt boxes and
            // the raw and value captions; a and c hide the temperature caption.
            shown = (m == 'a' || m == 'c' || m == 'k' || m == 'p') && fs603;
            if ((m == 'k' || m == 'p') && (cid == 834 || cid == 844 || cid == 850 || cid == kValueLabel)) shown = false;
            if ((m == 'a' || m == 'c') && cid == 852) shown = false;
        } else {
            // For mode 'k', raw caption 860 and temperature caption 863 show; for 'v', the "abc"
            // caption 864 and caption 861 show, but no millivolt boxes. The proposal lists are set
            // again by refreshProposals, which runs after this on each load and each option
            // choice.
            shown = isOperationMode(m);
            if ((m == 'a' || m == 'c') && (cid == 863 || cid == 864)) shown = false;
            if ((m == 'k' || m == 'p') && (cid == 861 || cid == 864)) shown = false;
            if (m == 'v' && (cid == 860 || cid == 863 || cid == 814 || cid == 824)) shown = false;
        }
        w->setVisible(shown);
    }
    refreshUnitCaptions();
    fitTexts();
    // A page of another height moves the terminal view: the window lays out again (once).
    const int height = editorContentHeight();
    // The layout command is posted only when the editor's height has changed since the last
    // report.
    if (height != reportedHeight_) {
        reportedHeight_ = height;
        resizeEvent(nullptr);
        const TermContext* ctx = feature_.host ? feature_.host->ctx : nullptr;
        if (ctx && ctx->commands) ctx->commands->postCommand(cmd::kLayout);
    }
}

// For example, an option whose unit is "°C" gives the caption "value (°C)"; with no option, or
// with "off", the plain caption stays.
void InputsPage::refreshUnitCaptions() {
    // The real-value columns name the unit of the shown option.
    const std::string unit = selected_ && !offPicked_
                                 ? optionUnit(feature_.options.options[static_cast<std::size_t>(*selected_)])
                                 : std::string();
    auto caption = [&](int id, const char* key) {
        const QString base = qs(msg(key));
        if (auto* l = qobject_cast<QLabel*>(control(id)))
            l->setText(unit.empty() ? base : QStringLiteral("%1 (%2)").arg(base, qs(unit)));
    };
    caption(kValueLabel, "TKval");
    caption(852, "TKtemp");
    caption(861, "TKcal");
    caption(863, "TKtemp");
    caption(862, "TKval");
}

// Thermocouple, resistance thermometer and expression modes each get their own help text, and
// every other mode the general one. The "\r\n" joins become plain line breaks for the text box.
void InputsPage::refreshHelp() {
    const std::string mode = modeCode();
    const char m = mode.empty() ? '-' : mode[0];
    std::string t;
    if (m == 'k') t = msg("TKtxT1") + "\r\n" + msg("TKtxT2") + "\r\n" + msg("TKtxT3");
    else if (m == 'p')
        t = msg("TKtxP1") + "\r\n" + msg("TKtxP2") + "\r\n" + msg("TKtxP3");
    else if (m == 'v')
        t = msg("TKtxV1") + msg("TKtxt2") + "\r\n" + msg("TKtxt4") + msg("TKtxt5");
    else
        t = msg("TKtxt1") + msg("TKtxt2") + "\r\n" + msg("TKtxt4") + msg("TKtxt5");
    QString q = qs(t);
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    static_cast<QTextEdit*>(control(800))->setPlainText(q);
}

// Both lists take the chosen option's temperature proposal for this model. A list is shown only
// when there is a proposal and its row's raw box is shown (880 goes with 811, 881 with 821).
void InputsPage::refreshProposals() {
    const auto proposal =
        selected_ ? parseTemperatureProposal(feature_.options.options[static_cast<std::size_t>(*selected_)].proposal)
                  : std::nullopt;
    for (int id : {880, 881}) {
        auto* list = static_cast<QComboBox*>(control(id));
        const QSignalBlocker block(list);
        list->clear();
        if (proposal)
            for (const std::string& entry : proposalEntries(*proposal, model())) list->addItem(qs(entry));
        list->setVisible(proposal.has_value() && control(810 + (id - 880) * 10 + 1)->isVisible());
    }
}

// --- calculator ---

void InputsPage::setTextIfDifferent(int id, const QString& t) {
    // Writing only a changed text avoids needless textChanged signals and leaves the cursor of an
    // unchanged box alone.
    auto* e = static_cast<QLineEdit*>(control(id));
    if (e->text() != t) e->setText(t);
}

// source is the box the user is typing in (750 or 751), which is not rewritten so the typed text
// stays as typed; 0 rewrites both. The point rows and enabled alarm rows then get their millivolt
// and calculated values.
void InputsPage::refreshCalculator(int source) {
    const char m = model();
    char buffer[64];
    QString multiplier, offset;
    // Model S shows the float multiplier briefly and leaves the offset empty when it is zero.
    // Model F prints the multiplier with 8 decimals when it lies between -1 and 1, and with %f
    // otherwise (2 gives "2.000000"). Other models show the integer fields.
    if (m == 'S') {
        multiplier = qs(shortNumber(op_.multiplier));
        offset = op_.offset == 0 ? QString() : qs(shortNumber(op_.offset));
    } else if (m == 'F') {
        std::snprintf(buffer, sizeof buffer, op_.multiplier > -1 && op_.multiplier < 1 ? "%.8f" : "%f",
                      static_cast<double>(op_.multiplier));
        multiplier = buffer;
        offset = QString::number(op_.offsetInt);
    } else {
        multiplier = QString::number(op_.multiplierInt);
        offset = QString::number(op_.offsetInt);
    }
    const bool wasFilling = filling_;
    filling_ = true;
    if (source != 750) setTextIfDifferent(750, multiplier);
    if (source != 751) setTextIfDifferent(751, offset);
    // Decimals beyond the model's most are cut before the pattern is drawn; 3 decimals show as
    // "#.###" and 0 as "#".
    op_.decimals = static_cast<std::uint8_t>(std::min<int>(op_.decimals, mostDecimals(m)));
    setTextIfDifferent(752,
                       op_.decimals == 0 ? QStringLiteral("#") : QStringLiteral("#.") + QString(op_.decimals, '#'));
    const std::string mode = modeCode();
    // The digits after the mode letter become the sub-type number, so "k1" gives 1 and "a" gives
    // 0.
    const CalibrationContext c{m, mode.empty() ? '-' : mode[0], mode.size() > 1 ? std::atoi(mode.c_str() + 1) : 0};
    for (int row : {810, 820, 830, 840}) {
        const bool alarm = row >= 830;
        const auto raw = typedNumber(ss(text(row + 1)));
        QString mv, calculated;
        // The raw value is truncated to a whole number. An alarm row with raw 0 is off and shows
        // empty boxes.
        if (raw && !(alarm && static_cast<long long>(*raw) == 0)) {
            const double r = static_cast<double>(static_cast<long long>(*raw));
            mv = qs(millivoltText(m, r));
            calculated = qs(formatCalculated(c, op_, r, alarm));
        }
        setTextIfDifferent(row + 4, mv);
        if (!alarm) {
            setTextIfDifferent(row + 3, calculated);
        } else {
            const int which = row == 830 ? 0 : 1;
            // For 100 ms after the user types an alarm's real value it is not overwritten by the
            // value recomputed from the rounded raw. alarmWritten_ lets alarmRealEdited recognise
            // text this code wrote.
            if (nowMs() - alarmEditedMs_[which] >= 100) {
                setTextIfDifferent(row + 3, calculated);
                alarmWritten_[which] = ss(calculated);
            }
        }
    }
    // The earlier filling_ state is restored, because this also runs inside loadChannelEditor,
    // which must keep it set.
    filling_ = wasFilling;
    fitTexts();
}

void InputsPage::operationEdited(int id) {
    const std::string t = ss(text(id));
    const auto number = typedNumber(t);
    const double v = number.value_or(0);
    // One typed number fills both the integer and the float field, since the model decides which
    // one is used. For example, "2.7" gives 2 and 2.7f, and text that does not parse gives 0; the
    // integer is clamped to the int32 range.
    const auto asInt = static_cast<std::int32_t>(std::max(-2147483648.0, std::min(2147483647.0, std::trunc(v))));
    if (id == 750) {
        // Nothing is recomputed when the typed number gives the same fields as before.
        if (asInt == op_.multiplierInt && static_cast<float>(v) == op_.multiplier) return;
        op_.multiplierInt = asInt;
        op_.multiplier = static_cast<float>(v);
    } else {
        if (asInt == op_.offsetInt && static_cast<float>(v) == op_.offset) return;
        op_.offsetInt = asInt;
        op_.offset = static_cast<float>(v);
    }
    refreshCalculator(id);
}

void InputsPage::readPoints() {
    // The points are read when Calculate runs; a refresh only needs the raw boxes.
}

// Both points' raw and typed real boxes are read; when they do not form usable points, Calculate
// does nothing.
void InputsPage::solve() {
    auto points = readCalibrationPoints(model(), ss(text(811)), ss(text(812)), ss(text(821)), ss(text(822)));
    if (!points) return;
    // No shown value loses digits: the operation keeps at least the decimals shown now.
    points->leastDecimals = op_.decimals;
    // The alarm limits that are on keep the real values they show now.
    std::optional<double> alarmReal[2];
    // Only alarms with a non-zero raw, that is the ones on, keep their real value. After a
    // successful change, each of their raws is set to the one nearest that real value under the
    // new operation.
    for (int which : {0, 1}) {
        const auto raw = typedNumber(ss(text(which == 0 ? 831 : 841)));
        if (raw && static_cast<long long>(*raw) != 0) alarmReal[which] = typedNumber(ss(text(which == 0 ? 833 : 843)));
    }
    const std::string mode = modeCode();
    const CalibrationContext c{model(), mode.empty() ? '-' : mode[0],
                               mode.size() > 1 ? std::atoi(mode.c_str() + 1) : 0};
    const SolveResult result = solveExpression(c, *points, op_);
    if (result.changed && result.failureKey.empty())
        for (int which : {0, 1})
            if (alarmReal[which])
                if (const auto raw = alarmRawNearest(op_, *alarmReal[which]))
                    static_cast<QLineEdit*>(control(which == 0 ? 831 : 841))->setText(QString::number(*raw));
    // The search's trace lines with the Verbose option of the debug menu.
    const TermContext* ctx = feature_.host ? feature_.host->ctx : nullptr;
    // The search trace is printed only while the transfer's verbose flag is set; a failure prints
    // its message in any case.
    if (ctx && ctx->transfer && ctx->transfer->verbose.load())
        for (const std::string& line : result.trace) message(line);
    if (!result.failureKey.empty()) message(msg(result.failureKey.c_str()));
}

// The typed text, cut to 200 characters, is turned into a raw limit with the current operation.
// Text that does not parse, or has no raw, is left as typed. Writing the raw box recomputes the
// row, but the timestamp keeps this box's text for the next 100 ms.
void InputsPage::alarmRealEdited(int which) {
    const int realBox = which == 0 ? 833 : 843;
    const std::string t = ss(text(realBox)).substr(0, 200);
    if (t == alarmWritten_[which]) return;
    const auto value = typedNumber(t);
    if (!value) return;
    const auto raw = alarmRealToRaw(op_, *value);
    if (!raw) return;
    alarmEditedMs_[which] = nowMs();
    static_cast<QLineEdit*>(control(which == 0 ? 831 : 841))->setText(QString::number(*raw));
}

void InputsPage::exportTable() {
    // A name of the table's own ("calib_a2.txt", else "calib_a2_2.txt", ...) beside the last
    // configuration file, never that file itself; replacing any file takes a yes.
    ConfigFeature* config = feature_.config;
    // The table goes to the folder of the last configuration file, else the current folder, under
    // a name not yet taken there.
    const std::string folder =
        config && !config->lastFilePath.empty() ? folderOf(config->lastFilePath) : ss(QDir::currentPath());
    const std::string path = askSavePath(
        saveDialogs, catalogue(),
        {qs(msg("TKtable")), freeFileName(folder, "calib_" + channelId() + ".txt"), QStringLiteral("*.txt"), ".txt"});
    if (path.empty()) return;
    const std::string mode = modeCode();
    const CalibrationContext c{model(), mode.empty() ? '-' : mode[0],
                               mode.size() > 1 ? std::atoi(mode.c_str() + 1) : 0};
    // The operation and texts are copied, so the worker uses none of the page's state while the
    // user keeps editing.
    const ChannelOperation op = op_;
    const std::string header = msg("Mcaline");
    const std::string failure = msg("MerOp") + " " + path;
    // If the page is destroyed before the worker finishes, the result is dropped.
    QPointer<InputsPage> self = this;
    // The table is made and written off the GUI thread; the result comes back to it.
    std::thread([self, path, c, op, header, failure] {
        const bool ok = exportCalibrationTable(path, c, op, header);
        // The queued call on the application object brings the result back to the GUI thread,
        // where the failure message or the opening of the table happens.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, ok, path, failure] {
                if (!self) return;
                if (!ok) self->message(failure);
                else if (self->openTable)
                    self->openTable(QString::fromStdString(path));
            },
            Qt::QueuedConnection);
    }).detach();
}

// --- live values ---

void InputsPage::listenValue(const std::string& line, int mode) {
    // Mode 0 handles a line received from the board, mode 1 a timer tick, and mode 2 a click on
    // Listen.
    const int page = selectedPageId();
    const int n = page >= 0 && page < kChannelCount ? page : -1;
    auto* valueBox = static_cast<QLineEdit*>(control(722));
    auto* listen = static_cast<QCheckBox*>(control(721));
    // Switching to another page clears the value box and marks it stale, so a waiting catch takes
    // only a reading of the new channel.
    if (n != listenChannel_) {
        listenChannel_ = n;
        valueBox->clear();
        fresh_ = false;
    }
    if (!isVisible()) listen->setChecked(false);
    const bool polling = pendingCatch_ != 0 || listen->isChecked();
    const TermContext* ctx = feature_.host ? feature_.host->ctx : nullptr;
    if (mode == 0) {
        tickCount_ = 0;
        // A received line resets the tick count. The channel's field is shown, and a catch waiting
        // for it is served.
        if (n < 0) return;
        const std::optional<std::string> value = channelFieldText(line, n);
        if (!value) return;
        valueBox->setText(qs(*value));
        fresh_ = true;
        catchValue(0);
    } else if (mode == 1) {
        ++tickCount_;
        // A request goes out only after more than 10 ticks of 100 ms without a received line.
        // Firmware 603 and later asks for the one channel ("a3"), older firmware asks for all
        // channels ("a?"). The command is echoed to the terminal.
        if (polling && tickCount_ > 10 && n >= 0 && ctx && ctx->link && linkIsOpen(*ctx->link)) {
            const std::string command = identity().firmwareVersion >= 603 ? "a" + std::to_string(n) : "a?";
            if (ctx->out) ctx->out->termMessage(command);
            linkWrite(*ctx->link, (command + "\n").c_str(), command.size() + 1);
            tickCount_ = 0;
        }
    } else if (mode == 2) {
        // The box has already toggled itself; the program decides from the state before the click.
        const bool before = pendingCatch_ != 0 || !listen->isChecked();
        listen->setChecked(!before);
    }
}

// point is the row to fill (810 or 820), or 0 to serve the row that is waiting. Without a fresh
// reading the row is remembered, and the next received line calls back with 0.
void InputsPage::catchValue(int point) {
    const int p = point ? point : pendingCatch_;
    if (p == 0) return;
    if (!fresh_) {
        pendingCatch_ = p;
        return;
    }
    const std::string value = ss(text(722));
    fresh_ = false;
    pendingCatch_ = 0;
    const FieldTexts texts = fieldTexts(value);
    // Millivolts and the real value are written under filling_. The raw box is written last
    // without it, so its textChanged handler recomputes the row.
    filling_ = true;
    static_cast<QLineEdit*>(control(p + 4))->setText(qs(texts.millivolts));
    static_cast<QLineEdit*>(control(p + 3))->setText(qs(texts.real));
    filling_ = false;
    static_cast<QLineEdit*>(control(p + 1))->setText(qs(texts.raw));  // recomputes the row
}
