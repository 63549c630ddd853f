/*
 * Builds and drives the Macros page: an inner tab bar with one tab per macro, and a form whose
 * controls sit at fixed coordinates and are registered by numeric id in controls_, the combo boxes
 * also in fields_. refresh reads the selected macro's value from the session's parameter table,
 * decodes it, fills the widgets and records their texts in the TickForm. commit compares the
 * widgets' current texts with that record and, on a change, encodes the form and writes it back.
 * apply commits first, then sends "m<n>=value" through configSendLine. applyVisibility derives
 * from the checked kind and id ranges which controls show, so it runs after every change of kind
 * or note.
 */
#include "config/macro_page.h"

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>

#include "config/config_session.h"

namespace {

constexpr int kHeaderHeight = 30;  // the inner tab bar above the form
constexpr int kKindField = 710;    // the checked kind, as a TickForm field
constexpr int kEventField = 716;
constexpr int kCommandField = 750;
// The label is stored under 1751 in controls_ so that 751 keeps naming the Apply button; its
// object name is then replaced so that "id751" finds only the button.
constexpr int kCommandLabel = 1751;  // the label 751 shares its id with the button

// The index k is both the radio button's offset from 710 and the kind number passed to setKind and
// returned by checkedKind.
const char* const kKindKeys[6] = {"MMtypeNil", "MMtypeNev", "MMtypeOnce", "MMtypeReg", "MMtypeFrom", "MMtypeOn"};
// Field ids in the order of the form's date and period members, so fillForm, the clear buttons and
// fieldName can walk them in step with arrays of values.
const int kDateFields[6] = {kFieldYear, kFieldMonth, kFieldDay, kFieldHour, kFieldMinute, kFieldSecond};
const int kPeriodFields[5] = {kFieldPeriodDays, kFieldPeriodHours, kFieldPeriodMinutes, kFieldPeriodSeconds,
                              kFieldPeriodMs};

// Parameter ids are "m" plus the zero-based tab index, so tab 3 edits "m3".
std::string macroId(int n) { return "m" + std::to_string(n); }

// Without a context or its texts, a default-constructed catalogue is used, so text lookups never
// dereference null.
const Catalogue& textsOf(const ConfigSession& session) {
    static const Catalogue english;
    return session.ctx && session.ctx->texts ? *session.ctx->texts : english;
}

// Why the form cannot be written: a field outside its list or a command without room.
std::string refusal(const Catalogue& texts, const std::string& id, const MacroEncoding& encoding,
                    std::size_t commandLength, const std::string& fieldName) {
    // A too-long command is reported before a bad field; the message gets the macro id, the
    // command's length and its room, e.g. 96 and 95 for a command after "0,5,".
    if (encoding.commandTooLong)
        return msgFormat(texts, "MMtoolong", id.c_str(), static_cast<int>(commandLength),
                         static_cast<int>(encoding.room));
    return msgFormat(texts, "MMbadfield", id.c_str(), fieldName.c_str());
}

// Parameter values and widget texts are converted byte for byte as Latin-1, so bytes read from the
// table come back unchanged when the widgets are read again.
QString latin1(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<int>(text.size())); }
std::string bytes(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace

MacroPage::MacroPage(ConfigSession& session, QWidget* parent) : QWidget(parent), session_(session) {
    setObjectName(QStringLiteral("macro"));
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("tabsMacro"));
    tabs_->setExpanding(false);
    form_ = new QWidget(this);

    // Each control is parented to the form, named "id<id>" so it can be found by id, and
    // registered in controls_ for applyVisibility and the enable loop in refresh; height defaults
    // to 20.
    auto place = [this](QWidget* w, int id, int x, int y, int width, int height = 20) {
        w->setParent(form_);
        w->setGeometry(x, y, width, height);
        w->setObjectName(QStringLiteral("id%1").arg(id));
        controls_[id] = w;
    };
    noMacros_ = new QLabel;
    place(noMacros_, 700, 10, 4, 400);
    for (int k = 0; k < 6; ++k) {
        kinds_[k] = new QRadioButton(QString::fromStdString(text(kKindKeys[k])));
        // With auto-exclusivity off, Qt never unchecks siblings; setKind checks exactly one, which
        // also lets fillForm set a kind without emitting clicked.
        kinds_[k]->setAutoExclusive(false);  // each its own group; a click checks one, see setKind
        // The first five kinds stack 18 pixels apart from y 26; the sixth, on event, sits at y 116
        // beside the event combo at x 160.
        place(kinds_[k], 710 + k, 10, k < 5 ? 26 + 18 * k : 116, k < 5 ? 200 : 150, 18);
        connect(kinds_[k], &QRadioButton::clicked, this, [this, k] { setKind(k); });
    }
    event_ = new QComboBox;
    // The combo index is the event's position in kMacroEvents, the number the form's event field
    // carries.
    for (const char* name : kMacroEvents) event_->addItem(QString::fromLatin1(name));
    place(event_, kEventField, 160, 116, 120);

    // Labels 721..733 name the fields: "Year,Mon,Day,Hour,Min,Sec,Ms".
    const QStringList names = QString::fromStdString(text("MMdate")).split(QLatin1Char(','));
    // Labels take odd ids 721..733, one per column, which applyVisibility relies on to tell labels
    // from fields by parity; a missing catalogue entry leaves a label empty.
    const int labelX[7] = {10, 80, 130, 200, 250, 300, 350};
    for (int i = 0; i < 7; ++i)
        place(new QLabel(i < names.size() ? names[i] : QString()), 721 + 2 * i, labelX[i], 142, 50, 16);

    // The boxes list valid values but accept any typed text; NoInsert keeps typed text out of the
    // list, and out-of-range or non-numeric text is left to the encoder to refuse.
    auto combo = [&](int id, int x, int y, int width, int first, int last, int step = 1) {
        auto* box = new QComboBox;
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        for (int v = first; v <= last; v += step) box->addItem(QString::number(v));
        place(box, id, x, y, width);
        fields_[id] = box;
    };
    // The year list starts at the current year, yet a decoded earlier year still shows as text in
    // the editable box.
    combo(kFieldYear, 10, 158, 60, QDate::currentDate().year(), kMacroLastYear);
    combo(kFieldMonth, 80, 158, 40, 1, 12);
    combo(kFieldDay, 130, 158, 40, 1, 31);
    combo(kFieldHour, 200, 158, 40, 0, 23);
    combo(kFieldMinute, 250, 158, 40, 0, 59);
    combo(kFieldSecond, 300, 158, 40, 0, 59);
    auto* now = new QPushButton(QString::fromStdString(text("MMtoday")));
    place(now, 734, 410, 158, 80);
    connect(now, &QPushButton::clicked, this, [this] {
        const QDateTime t = QDateTime::currentDateTime();
        const int values[6] = {t.date().year(), t.date().month(),  t.date().day(),
                               t.time().hour(), t.time().minute(), t.time().second()};
        for (int i = 0; i < 6; ++i) fields_[kDateFields[i]]->setCurrentText(QString::number(values[i]));
    });
    auto* clearDate = new QPushButton;
    clearDate->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    place(clearDate, 735, 510, 160, 16, 16);
    connect(clearDate, &QPushButton::clicked, this, [this] {
        // The same 2000-1-1 0:0:0 that a default form shows.
        const int values[6] = {2000, 1, 1, 0, 0, 0};
        for (int i = 0; i < 6; ++i) fields_[kDateFields[i]]->setCurrentText(QString::number(values[i]));
    });

    place(new QLabel(QString::fromStdString(text("MMtypeAll"))), 740, 50, 184, 100, 16);
    combo(kFieldPeriodDays, 130, 182, 40, 1, kMacroMaxPeriodDays);
    combo(kFieldPeriodHours, 200, 182, 40, 0, 23);
    combo(kFieldPeriodMinutes, 250, 182, 40, 0, 59);
    combo(kFieldPeriodSeconds, 300, 182, 40, 0, 59);
    // Milliseconds are offered in steps of 100, 0 to 900; the encoder refuses 1000.
    combo(kFieldPeriodMs, 350, 182, 50, 0, 900, 100);
    auto* clearPeriod = new QPushButton;
    clearPeriod->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    place(clearPeriod, 746, 510, 184, 16, 16);
    connect(clearPeriod, &QPushButton::clicked, this, [this] {
        for (int id : kPeriodFields) fields_[id]->setCurrentText(QStringLiteral("0"));
    });

    auto* commandLabel = new QLabel(QString::fromStdString(text("MMcmd")));
    place(commandLabel, kCommandLabel, 10, 212, 100, 16);
    commandLabel->setObjectName(QStringLiteral("id751label"));
    command_ = new QLineEdit;
    // The field holds at most the whole value's size, so the encoder still has to catch commands
    // that fit here but not after the date or period prefix.
    command_->setMaxLength(static_cast<int>(kMacroValueMax));
    place(command_, kCommandField, 10, 230, 500);
    applyButton_ = new QPushButton(QString::fromStdString(text("TKappl")));
    place(applyButton_, 751, 10, 258, 80, 22);
    connect(applyButton_, &QPushButton::clicked, this, [this] { apply(); });
    note_ = new QLabel;
    note_->setWordWrap(true);
    place(note_, 752, 100, 256, 560, 34);
    note_->setObjectName(QStringLiteral("macroNote"));

    // commit runs first, while shownTab_ and the widgets still belong to the tab being left; after
    // refresh both refer to the new macro, so the reverse order would lose the edits.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int) {
        commit();  // the macro that is left keeps its edits
        refresh(true);
        if (onInnerTabChanged) onInnerTabChanged();
    });
    // count_ starts at -1, so this first refresh always rebuilds the tabs, even for zero macros.
    refresh(true);
}

std::string MacroPage::text(const char* key) const { return msgText(textsOf(session_), key); }

std::string MacroPage::currentId() const {
    return count_ > 0 && tabs_->currentIndex() >= 0 ? macroId(tabs_->currentIndex()) : std::string();
}

void MacroPage::selectMacro(int n) {
    if (n >= 0 && n < tabs_->count()) tabs_->setCurrentIndex(n);
}

void MacroPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    tabs_->setGeometry(0, 0, width(), tabs_->sizeHint().height());
    // The form is clamped to zero so a widget smaller than the header gets no negative size.
    form_->setGeometry(5, kHeaderHeight, std::max(0, width() - 10), std::max(0, height() - kHeaderHeight));
}

void MacroPage::rebuildTabs(int count) {
    // Blocking signals keeps removeTab and addTab from firing currentChanged, which would commit
    // and refresh halfway through; shownTab_ at -1 and the forgotten TickForm keep commit from
    // writing old edits into the new list before the next fill.
    const QSignalBlocker block(tabs_);
    while (tabs_->count() > 0) tabs_->removeTab(0);
    for (int n = 0; n < count; ++n) tabs_->addTab(QString::fromStdString(macroId(n)));
    if (count > 0) tabs_->setCurrentIndex(0);
    count_ = count;
    shownTab_ = -1;
    form.forget();
    noMacros_->setText(count > 0 ? QString() : QString::fromStdString(text("MMnomacs")));
}

void MacroPage::refresh(bool force) {
    // The count follows the model letter and firmware version held in the table; any change
    // rebuilds the tabs and forces a fill.
    const BoardIdentity identity = boardIdentity(session_.table);
    const int count = ::macroCount(identity.modelLetter, identity.firmwareVersion);
    if (count != count_) {
        rebuildTabs(count);
        force = true;
    }
    // Without macros only label 700 stays visible, with its "no macros" text.
    if (count == 0) {
        setNote("");
        applyVisibility();
        return;
    }
    const int tab = tabs_->currentIndex();
    const std::string value = parameterValue(session_.table, macroId(tab)).value_or("");
    // Without force, the same tab with the same value text returns before touching the widgets, so
    // repeated refreshes keep the user's uncommitted typing; a changed board value does refill and
    // replaces it.
    if (!force && tab == shownTab_ && value == shownValue_) return;
    shownTab_ = tab;
    shownValue_ = value;
    const auto decoded = decodeMacroValue(value);
    undecodable_ = !decoded;
    // An undecodable value still fills a default form, so the kind shows None and the fields their
    // defaults.
    fillForm(decoded ? macroFormOf(*decoded) : MacroForm{});
    // An undecodable value is shown as its text and cannot be changed here.
    for (QRadioButton* kind : kinds_) kind->setEnabled(!undecodable_);
    // The event combo, every date and period field, and the Today and clear buttons; the command
    // field stays enabled but read-only.
    for (int id : {716, 720, 722, 724, 726, 728, 730, 734, 735, 741, 742, 743, 744, 745, 746})
        controls_[id]->setEnabled(!undecodable_);
    command_->setReadOnly(undecodable_);
    if (undecodable_) {
        command_->setText(latin1(value));
        // Recording the raw text as the command's filled value keeps commit from seeing an edit in
        // it.
        form.fill(kCommandField, value);
    }
    setNote(undecodable_ ? text("MMunread") : std::string());
    applyVisibility();
}

void MacroPage::fillForm(const MacroForm& f) {
    // setKind runs first so visibility follows the kind; the TickForm then records the texts read
    // back from the widgets, the same texts commit compares, so an untouched form never counts as
    // edited.
    setKind(f.kind);
    event_->setCurrentIndex(f.event);
    const std::string* dates[6] = {&f.year, &f.month, &f.day, &f.hour, &f.minute, &f.second};
    const std::string* periods[5] = {&f.periodDays, &f.periodHours, &f.periodMinutes, &f.periodSeconds, &f.periodMs};
    for (int i = 0; i < 6; ++i) fields_[kDateFields[i]]->setCurrentText(latin1(*dates[i]));
    for (int i = 0; i < 5; ++i) fields_[kPeriodFields[i]]->setCurrentText(latin1(*periods[i]));
    command_->setText(latin1(f.command));
    for (const auto& [id, current] : fieldTexts()) form.fill(id, current);
}

// Kind and event are stored as numbers, combo boxes and command as Latin-1 bytes, all keyed by
// control id; the map is what the TickForm records on fill and what commit compares.
std::map<int, std::string> MacroPage::fieldTexts() const {
    std::map<int, std::string> texts;
    texts[kKindField] = std::to_string(checkedKind());
    texts[kEventField] = std::to_string(event_->currentIndex());
    for (const auto& [id, box] : fields_) texts[id] = bytes(box->currentText());
    texts[kCommandField] = bytes(command_->text());
    return texts;
}

MacroForm MacroPage::currentForm() const {
    const auto texts = fieldTexts();
    MacroForm f;
    f.kind = checkedKind();
    // currentIndex is -1 when nothing is selected; the form gets event 0 instead.
    f.event = std::max(0, event_->currentIndex());
    f.year = texts.at(kFieldYear);
    f.month = texts.at(kFieldMonth);
    f.day = texts.at(kFieldDay);
    f.hour = texts.at(kFieldHour);
    f.minute = texts.at(kFieldMinute);
    f.second = texts.at(kFieldSecond);
    f.periodDays = texts.at(kFieldPeriodDays);
    f.periodHours = texts.at(kFieldPeriodHours);
    f.periodMinutes = texts.at(kFieldPeriodMinutes);
    f.periodSeconds = texts.at(kFieldPeriodSeconds);
    f.periodMs = texts.at(kFieldPeriodMs);
    f.command = texts.at(kCommandField);
    return f;
}

void MacroPage::setKind(int kind) {
    for (int k = 0; k < 6; ++k) kinds_[k]->setChecked(k == kind);
    applyVisibility();
}

// Kinds 5 down to 1 are checked first; when none of them is checked the result is kind None,
// whether or not its button is checked.
int MacroPage::checkedKind() const {
    for (int k = 5; k >= 1; --k)
        if (kinds_[k]->isChecked()) return k;
    return kMacroNone;
}

void MacroPage::setNote(const std::string& text) {
    note_->setText(QString::fromStdString(text));
    // applyVisibility reads this text to decide whether id 752 shows.
    note_->setVisible(count_ > 0 && !text.empty());
}

// Date fields take their own position (Year 0 to Sec 5); period field i takes label 2 + i, so days
// map to Day and ms to Ms at 6; only a missing label falls back to the numeric id.
std::string MacroPage::fieldName(int id) const {
    // The labels name the fields: date fields by position, period days to ms as Day to Ms.
    const QStringList names = QString::fromStdString(text("MMdate")).split(QLatin1Char(','));
    int index = 0;
    for (int i = 0; i < 6; ++i)
        if (kDateFields[i] == id) index = i;
    for (int i = 0; i < 5; ++i)
        if (kPeriodFields[i] == id) index = 2 + i;
    return index < names.size() ? names[index].toStdString() : std::to_string(id);
}

void MacroPage::applyVisibility() {
    const bool has = count_ > 0;
    const int kind = checkedKind();
    // The date row serves Once and Regular-from, the period row Regular and Regular-from.
    const bool date = kind == kMacroOnce || kind == kMacroRegularFrom;
    const bool period = kind == kMacroRegular || kind == kMacroRegularFrom;
    for (auto& [id, w] : controls_) {
        bool shown = false;
        // The command field also shows for kind None when the value is undecodable, so its raw
        // text is visible; odd labels 725..731 (Day to Sec) serve both rows, the even fields
        // between them only the date row, and 733 (Ms) only the period row.
        if (id == 700) shown = true;
        else if (!has)
            shown = false;
        else if ((id >= 710 && id <= 715) || id == 751 || id == kCommandLabel)
            shown = true;
        else if (id == kEventField)
            shown = kind == kMacroOnEvent;
        else if (id == kCommandField)
            shown = kind != kMacroNone || undecodable_;
        else if (id == 720 || id == 721 || id == 722 || id == 723 || id == 724 || id == 734 || id == 735)
            shown = date;
        else if (id >= 725 && id <= 731)
            shown = (id % 2 == 1) ? (date || period) : date;
        else if (id == 733)
            shown = period;
        else if (id >= 740 && id <= 746)
            shown = period;
        else if (id == 752)
            shown = !note_->text().isEmpty();
        w->setVisible(shown);
    }
}

void MacroPage::commit() {
    // Nothing is committed without macros or before the first fill of a freshly built list.
    if (count_ <= 0 || shownTab_ < 0) return;
    bool changed = false;
    // The call comes before the ||, so every field reaches takeEdit even after one has reported a
    // change.
    for (const auto& [id, current] : fieldTexts()) changed = form.takeEdit(id, current) || changed;
    // An undecodable value is never rewritten, whatever the user did.
    if (!changed || undecodable_) return;
    const MacroEncoding encoding = encodeMacroForm(currentForm());
    const std::string id = macroId(shownTab_);
    if (!encoding.ok()) {
        // A refused form leaves the table untouched and only sets the note, which stays until a
        // later commit encodes cleanly.
        setNote(refusal(textsOf(session_), id, encoding, currentForm().command.size(), fieldName(encoding.badField)));
        applyVisibility();
        return;
    }
    setNote("");
    applyVisibility();
    // An equal value is not written again.
    if (parameterValue(session_.table, id).value_or("") == encoding.value) return;
    setParameterValue(session_.table, id, encoding.value);
    // shownValue_ follows the write, so the next refresh finds its own value and does not refill
    // the form.
    shownValue_ = encoding.value;
}

int MacroPage::apply() {
    commit();
    if (count_ <= 0 || shownTab_ < 0) return 0;
    const std::string id = macroId(shownTab_);
    TermOutput* out = session_.ctx ? session_.ctx->out : nullptr;
    if (!undecodable_) {
        // The encoding is repeated because commit reports nothing; a refused form leaves the older
        // table value, which must not be sent in its place.
        const MacroEncoding encoding = encodeMacroForm(currentForm());
        if (!encoding.ok()) {
            // Nothing is sent: a cut command would run something else on the board.
            if (out)
                out->termMessage(refusal(textsOf(session_), id, encoding, currentForm().command.size(),
                                         fieldName(encoding.badField)));
            return 0;
        }
    }
    const auto value = parameterValue(session_.table, id);
    // No value for this id in the table means there is nothing to send.
    if (!value) return 0;
    // An empty value goes out as "-"; the result of configSendLine is apply's result.
    return configSendLine(session_, id + "=" + (value->empty() ? std::string("-") : *value));
}
