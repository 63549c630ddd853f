// VornTerm's main window.
#include "main_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTime>
#include <QTimer>
#include <QUrl>

#include "command_ids.h"
#include "help_open.h"
#include "menu_mnemonics.h"
#include "question_box.h"
#include "resources/toolbar_strip.h"
#include "term_view_widget.h"
#include "toolbar_button.h"
#include "typed_char.h"
#include "value_popup.h"
#include "term_program.h"
#include "transfer/transfer_thread.h"

namespace {

// A port box that refills its list each time it is about to drop down.
class PortComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override {
        // Called just before the list opens, so the entries can be refreshed from the system each
        // time.
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

// A check button whose label fits its fixed width (60 pixels in the toolbar): a longer label, as
// some languages have, is drawn in a smaller font instead of running under the next button.
void fitCheckBoxLabel(QCheckBox* box, int width) {
    QFont font = box->font();
    // Shrinks the font one pixel at a time until the label fits the width or the size reaches 7
    // pixels.
    while (box->sizeHint().width() > width && font.pixelSize() > 7) {
        font.setPixelSize(font.pixelSize() - 1);
        box->setFont(font);
    }
}

// A device path shows by its end, the device's name ("/dev/pts/7" → "…pts/7" in a narrow box).
void showPathEnd(QLineEdit* edit) {
    // Moving the cursor to the end scrolls the edit so that the last part of a long path stays
    // visible.
    if (edit) edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

std::string toLatin1(const QString& s) {
    const QByteArray bytes = s.toLatin1();
    // The size is passed along, so a zero byte inside the text is kept rather than ending the
    // string.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QLineEdit* statusEdit(QWidget* parent, int id, Qt::Alignment align) {
    auto* e = new QLineEdit(parent);
    // Named "id<n>" like the other controls, so each can be found by its command number.
    e->setObjectName(QStringLiteral("id%1").arg(id));
    e->setReadOnly(true);
    e->setAlignment(align);
    e->setFocusPolicy(Qt::NoFocus);
    e->setFrame(true);
    e->setTextMargins(1, 0, 1, 0);
    e->setStyleSheet(QStringLiteral("QLineEdit { padding: 0px; border: 1px solid #9a9a9a; background: #f4f3f0; }"));
    return e;
}

// Commands the window runs itself (others belong to the features).
const int kOwnActions[] = {cmd::kVerbose,   cmd::kTerminalMode,    cmd::kModemMode,      cmd::kTestPattern,
                           cmd::kLogNone,   cmd::kLogOn,           cmd::kLogDated,       cmd::kLogErase,
                           cmd::kStop,      cmd::kLanguageEnglish, cmd::kLanguageFrench, cmd::kLanguageGerman,
                           cmd::kWebSite,   cmd::kStopwatch,       cmd::kPortBox,        cmd::kBaudBox,
                           cmd::kOpenPort,  cmd::kClear,           cmd::kLfOnEnter,      cmd::kCounters,
                           cmd::kTypedChar, cmd::kLayout,          cmd::kManualEF,       cmd::kManualEF2,
                           cmd::kManualS,   cmd::kUserGuide};

}  // namespace

MainWindow::MainWindow(TermProgram& app) : app_(app) {
    // x0_ is the left edge the port controls are placed from: 10 in that mode and 98 otherwise.
    // The test-pattern command belongs to the window only when the debug flag is set.
    armMode_ = armcdtMode(app_.settings);
    debug_ = debugFlag(app_.settings);
    x0_ = armMode_ ? 10 : 98;
    ownActions_.insert(std::begin(kOwnActions), std::end(kOwnActions));
    if (debug_) ownActions_.insert(cmd::kTestPattern);
    else
        ownActions_.erase(cmd::kTestPattern);

    setObjectName(QStringLiteral("vornterm"));
    QFont variable(QString::fromStdString(settingGet(app_.settings, "fontvar", "tahoma")));
    variable.setStyleHint(QFont::SansSerif);
    // A size setting below 6, or one that is no number, still gives at least 6 pixels.
    variable.setPixelSize(std::max(6, settingInt(settingGet(app_.settings, "fontvarsize", "11"))));
    setFont(variable);
    setWindowIcon(QIcon(QPixmap::fromImage(programIconImage(32))));
    central_ = new QWidget(this);
    central_->setObjectName(QStringLiteral("client"));
    setCentralWidget(central_);

    // The build steps run in this order because refreshPortControls uses the port controls and
    // termWidget_ from buildTabs, and refreshEnabled walks the actions_ and controls_ that the
    // steps fill.
    refreshTitle();
    buildToolbar();
    buildStatusLine();
    buildTabs();
    buildMenus();
    refreshPortControls();
    refreshEnabled();
    hookFieldServices();
    app_.host.ask = [this](const UserQuestion& question) { return askWithMessageBox(this, question); };

    timer_ = new QTimer(this);
    // The 100 ms tick drives the clock, the stopwatch, the host's tick steps and the port
    // watchdog.
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_->start();

    popup_ = new ValuePopup(central_);
    // The host keeps these callbacks beyond the popup's control, so each one checks through a
    // QPointer that the popup still exists.
    QPointer<ValuePopup> popup = popup_;
    app_.host.registerValueWindow = [popup](QWidget* w, int channel) {
        return popup ? popup->registerWindow(w, channel) : false;
    };
    app_.host.setValueSource = [popup](std::function<double(QWidget*, int, int)> source) {
        if (popup) popup->valueAt = std::move(source);
    };
    app_.host.refreshValue = [popup](int channel) {
        if (popup) popup->refresh(channel);
    };
    app_.host.action = [this](int id) { return action(id); };
    // A rate set by a transfer shows in the baud box (any thread).
    QPointer<MainWindow> self = this;
    // A transfer may call this from its own thread. The update is queued to the window's thread
    // and checks self again when it runs, since the window may be gone by then.
    app_.link.onBaudChanged = [self](int baud) {
        if (MainWindow* w = self.data())
            QMetaObject::invokeMethod(
                w,
                [self, baud] {
                    if (self) self->showBaud(baud);
                },
                Qt::QueuedConnection);
    };
}

// The link must not call back into a window being destroyed.
MainWindow::~MainWindow() { app_.link.onBaudChanged = nullptr; }

void MainWindow::showBaud(int baud) {
    const QString rate = QString::number(baud);
    // Returns early when the box already shows the rate. Signals are blocked so the update does
    // not run the baud command again. A rate missing from the list is shown as edit text only.
    if (baudBox_->currentText() == rate) return;
    QSignalBlocker block(baudBox_);
    const int index = baudBox_->findText(rate);
    if (index >= 0) baudBox_->setCurrentIndex(index);
    baudBox_->setEditText(rate);
}

QString MainWindow::text(const char* key) const { return QString::fromStdString(msgText(app_.texts, key)); }

// Buttons sit at y 4 in the toolbar row. Keying them into controls_ lets refreshEnabled enable
// each by its command.
ToolbarButton* MainWindow::addImageButton(int id, int x, int image, const QString& tooltip) {
    auto* b = new ToolbarButton(id, image, tooltip, central_);
    b->move(x, 4);
    connect(b, &QAbstractButton::clicked, this, [this, id] { command(id); });
    controls_[id] = b;
    return b;
}

void MainWindow::addListField(int id, int x, int width, const std::string& text) {
    auto* box = new QComboBox(central_);
    box->setObjectName(QStringLiteral("id%1").arg(id));
    box->setEditable(true);
    box->setGeometry(x, 4, width, 21);
    box->setEditText(QString::fromLatin1(text.c_str()));
    // Every text change runs command(id), which finds the id in listFields_ and passes the text
    // on.
    connect(box, &QComboBox::currentTextChanged, this, [this, id] { command(id); });
    controls_[id] = box;
    listFields_.insert(id);
}

void MainWindow::addCheckField(int id, int x, int width, const std::string& label) {
    auto* button = new QCheckBox(QString::fromStdString(label), central_);
    button->setObjectName(QStringLiteral("id%1").arg(id));
    button->setGeometry(x, 6, width, 16);
    // Tristate, so that setCheckState can show the partial state 2.
    button->setTristate(true);
    fitCheckBoxLabel(button, width);
    connect(button, &QCheckBox::clicked, this, [this, id] { command(id); });
    controls_[id] = button;
}

void MainWindow::buildPortControls() {
    const int x0 = x0_;
    auto* portBox = new PortComboBox(central_);
    portBox->setObjectName(QStringLiteral("id%1").arg(cmd::kPortBox));
    portBox->setEditable(true);
    // The port box and portName_ share this geometry, and refreshPortControls shows the box while
    // closed and the read-only name while open.
    portBox->setGeometry(x0 + 31, 4, 70, 21);
    portBox->beforePopup = [this, portBox] {
        const QString current = portBox->currentText();
        const PortList list = portListFill(toLatin1(current));
        // The signals are blocked so that the refill does not pass each passing text to the port
        // command. The text typed before the refill is then put back.
        QSignalBlocker block(portBox);
        portBox->clear();
        for (const auto& name : list.names) portBox->addItem(QString::fromLatin1(name.c_str()));
        portBox->setCurrentIndex(list.selectedIndex);
        if (!current.isEmpty()) portBox->setEditText(current);
        // The list opens as wide as its longest entry (device paths are longer than the box).
        int widest = 0;
        for (int i = 0; i < portBox->count(); ++i)
            widest = std::max(widest, portBox->fontMetrics().horizontalAdvance(portBox->itemText(i)));
        // The dropped list is at least as wide as the widest entry plus 30 pixels.
        portBox->view()->setMinimumWidth(widest + 30);
        showPathEnd(portBox->lineEdit());
    };
    {
        const PortList list = portListFill(app_.link.comText);
        for (const auto& name : list.names) portBox->addItem(QString::fromLatin1(name.c_str()));
        portBox->setCurrentIndex(list.selectedIndex);
        if (!app_.link.comText.empty()) portBox->setEditText(QString::fromLatin1(app_.link.comText.c_str()));
    }
    connect(portBox, &QComboBox::currentTextChanged, this, [this, portBox](const QString& text) {
        portBox->setToolTip(text);  // device paths are longer than the box
        // Shows the end of the path unless the user is typing in the box, where moving the cursor
        // would get in the way.
        if (!portBox->lineEdit()->hasFocus()) showPathEnd(portBox->lineEdit());
        command(cmd::kPortBox);
    });
    portBox->setToolTip(portBox->currentText());
    showPathEnd(portBox->lineEdit());
    portBox_ = portBox;
    controls_[cmd::kPortBox] = portBox;

    portName_ = new QLineEdit(central_);
    portName_->setObjectName(QStringLiteral("id%1").arg(cmd::kPortName));
    portName_->setReadOnly(true);
    portName_->setGeometry(x0 + 31, 4, 70, 21);
    portName_->hide();
    controls_[cmd::kPortName] = portName_;

    baudBox_ = new QComboBox(central_);
    baudBox_->setObjectName(QStringLiteral("id%1").arg(cmd::kBaudBox));
    baudBox_->setEditable(true);
    baudBox_->setGeometry(x0 + 111, 4, 70, 21);
    for (const char* b :
         {"300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "28800", "38400", "57600", "115200"})
        baudBox_->addItem(QString::fromLatin1(b));
    baudBox_->setEditText(QString::number(app_.link.currentBaud.load()));
    baudBox_->setInsertPolicy(QComboBox::NoInsert);  // a typed rate is used, not added to the list
    // The rate is applied when an entry is chosen or editing ends, not on every keystroke.
    connect(baudBox_, &QComboBox::activated, this, [this] { command(cmd::kBaudBox); });
    connect(baudBox_->lineEdit(), &QLineEdit::editingFinished, this, [this] { command(cmd::kBaudBox); });
    controls_[cmd::kBaudBox] = baudBox_;

    openButton_ = new QCheckBox(text("Mopen"), central_);
    openButton_->setObjectName(QStringLiteral("id%1").arg(cmd::kOpenPort));
    openButton_->setGeometry(x0 + 191, 6, 60, 16);
    openButton_->setTristate(true);
    fitCheckBoxLabel(openButton_, 60);
    connect(openButton_, &QCheckBox::clicked, this, [this] { command(cmd::kOpenPort); });
    controls_[cmd::kOpenPort] = openButton_;
}

void MainWindow::buildToolbar() {
    // The layout's buttons and fields from left to right, the port controls in their place.
    struct Item {
        int x;
        const ToolbarButtonLayout* button;
        const ToolbarFieldLayout* field;
    };
    std::vector<Item> items;
    for (const auto& b : app_.layout.buttons) items.push_back({b.x, &b, nullptr});
    for (const auto& f : app_.layout.fields) items.push_back({f.x, nullptr, &f});
    // Buttons and fields merged and sorted by x, so widgets are created left to right. stable_sort
    // keeps the layout's order for equal x.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.x < b.x; });
    bool portBuilt = false;
    for (const Item& item : items) {
        // The port controls are created before the first item at or right of x0_ + 31, where they
        // sit. With x0_ at 98, that is the first item at x 129 or more.
        if (!portBuilt && item.x >= x0_ + 31) {
            buildPortControls();
            portBuilt = true;
        }
        if (item.button) {
            addImageButton(item.button->id, item.x, item.button->image, QString::fromStdString(item.button->tooltip));
        } else if (item.field->kind == ToolbarFieldLayout::List) {
            addListField(item.field->id, item.x, item.field->width, item.field->text);
        } else {
            addCheckField(item.field->id, item.x, item.field->width, item.field->text);
        }
    }
    // If no item lies that far right, the port controls come last.
    if (!portBuilt) buildPortControls();
}

void MainWindow::buildStatusLine() {
    statusField_ = statusEdit(central_, cmd::kStatusField, Qt::AlignLeft | Qt::AlignVCenter);
    targetField_ = statusEdit(central_, cmd::kTargetField, Qt::AlignLeft | Qt::AlignVCenter);
    progressField_ = statusEdit(central_, cmd::kProgressField, Qt::AlignRight | Qt::AlignVCenter);
    clockField_ = statusEdit(central_, cmd::kClockField, Qt::AlignCenter);
    stopwatchButton_ = new QPushButton(QStringLiteral("0.0"), central_);
    stopwatchButton_->setObjectName(QStringLiteral("id%1").arg(cmd::kStopwatch));
    stopwatchButton_->setFocusPolicy(Qt::NoFocus);
    connect(stopwatchButton_, &QPushButton::clicked, this, [this] { command(cmd::kStopwatch); });
    progressField_->setText(QStringLiteral("0"));
    if (app_.board) targetField_->setText(QString::fromLatin1(app_.board->targetText().c_str()));
    controls_[cmd::kStatusField] = statusField_;
    controls_[cmd::kTargetField] = targetField_;
    controls_[cmd::kProgressField] = progressField_;
    controls_[cmd::kClockField] = clockField_;
    controls_[cmd::kStopwatch] = stopwatchButton_;
    // Only with the debug flag set are the host's extra status controls built. Those that are
    // buttons run their command when clicked.
    if (!debug_) return;
    for (auto& [id, build] : app_.host.statusControls) {
        if (!build) continue;
        QWidget* control = build(central_);
        if (!control) continue;
        control->setObjectName(QStringLiteral("id%1").arg(id));
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            connect(button, &QAbstractButton::clicked, this, [this, id = id] { command(id); });
        controls_[id] = control;
    }
}

void MainWindow::buildTabs() {
    tabArea_ = new QWidget(central_);
    tabArea_->setObjectName(QStringLiteral("id%1").arg(cmd::kMainTabs));
    pane_ = new QFrame(tabArea_);
    pane_->setFrameShape(QFrame::StyledPanel);
    pane_->setFrameShadow(QFrame::Raised);
    tabBar_ = new QTabBar(tabArea_);
    tabBar_->setObjectName(QStringLiteral("tabs%1").arg(cmd::kMainTabs));
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);

    struct Tab {
        int page;
        std::string title;
    };
    std::vector<Tab> tabs;
    for (const TabLayout& t : app_.layout.tabs) {
        tabs.push_back({t.page, t.title});
        if (t.fullWidth) fullWidthPages_.insert(t.page);
    }
    for (const auto& [page, title] : app_.host.pageTitles)  // pages the host adds after the layout's
        if (std::none_of(tabs.begin(), tabs.end(), [page = page](const Tab& t) { return t.page == page; }))
            tabs.push_back({page, msgLookup(title, app_.texts.language) ? msgText(app_.texts, title.c_str()) : title});
    for (const Tab& t : tabs) {
        const int index = tabBar_->addTab(QString::fromStdString(t.title));
        tabBar_->setTabData(index, t.page);
        // Page 0 gets no page widget; only the terminal view shows on it.
        if (t.page == 0) continue;
        auto builder = app_.host.pages.find(t.page);
        if (builder == app_.host.pages.end() || !builder->second) {
            tabBar_->setTabEnabled(index, false);  // its area is not part of this build
            continue;
        }
        QWidget* page = builder->second(tabArea_);
        if (page) {
            page->hide();
            pages_[t.page] = page;
        } else {
            tabBar_->setTabEnabled(index, false);
        }
    }

    termWidget_ = new TermViewWidget(app_.view, tabArea_);
    QFont fixed(QString::fromStdString(settingGet(app_.settings, "fontfix", "courier new")));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    fixed.setPixelSize(std::max(6, settingInt(settingGet(app_.settings, "fontfixsize", "12"))));
    termWidget_->setFont(fixed);
    termWidget_->onTypedChar = [this](unsigned char c) {
        command(cmd::kTypedChar, std::string(1, static_cast<char>(c)));
    };

    connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) {
        // The page that is left keeps its edits; the new one is refreshed and laid out.
        for (auto& commit : app_.host.commitEdits) commit(shownPage_);
        const int page = tabBar_->tabData(index).toInt();
        shownPage_ = page;
        for (auto& hook : app_.host.tabChanged) hook(page);
        layoutWindow();
    });
    app_.host.selectMainTab = [this](int page) { selectMainTab(page); };
    app_.host.currentMainTab = [this] { return currentPage(); };
    app_.host.innerTabChanged = [this] {
        for (auto& hook : app_.host.tabChanged) hook(shownPage_);
        layoutWindow();
    };
    // A change of board model refreshes the window title and the target field.
    app_.host.modelChanged.push_back([this] {
        refreshTitle();
        if (app_.board) targetField_->setText(QString::fromLatin1(app_.board->targetText().c_str()));
    });
}

QAction* MainWindow::addEntry(QMenu* menu, int id, const QString& label, bool checkable) {
    QAction* a = menu->addAction(label);
    a->setObjectName(QStringLiteral("id%1").arg(id));
    // The action's data holds its command number, and actions_ lets refreshEnabled and action()
    // find it.
    a->setData(id);
    a->setCheckable(checkable);
    connect(a, &QAction::triggered, this, [this, id] { command(id); });
    actions_[id] = a;
    return a;
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    for (const MenuLayout& m : app_.layout.menus) {
        const QString title = QString::fromStdString(m.title);
        // A bar entry with its own id is a direct command with no menu under it.
        if (m.id) {  // a command of its own on the menu bar
            QAction* a = bar->addAction(title);
            a->setObjectName(QStringLiteral("id%1").arg(m.id));
            const int id = m.id;
            connect(a, &QAction::triggered, this, [this, id] { command(id); });
            actions_[id] = a;
            continue;
        }
        QMenu* menu = bar->addMenu(title);
        for (const MenuEntryLayout& e : m.entries) {
            if (!e.id) {
                menu->addSeparator();
                continue;
            }
            QAction* a = addEntry(menu, e.id, QString::fromStdString(e.text), e.checkable);
            if (e.checked) a->setChecked(true);
            if (e.alwaysDisabled) {
                a->setEnabled(false);
                alwaysDisabled_.insert(e.id);
            }
        }
    }
    const int mode = app_.view.log().mode();
    // The log mode is the offset from kLogNone, so only the entry matching the current mode is
    // checked.
    for (int id = cmd::kLogNone; id <= cmd::kLogDated; ++id)
        if (auto* a = action(id)) a->setChecked(id - cmd::kLogNone == mode);

    // Alt+letter opens a menu, F10 the first one (as on every desktop).
    std::vector<std::string> titles;
    for (QAction* a : bar->actions()) titles.push_back(a->text().toStdString());
    const std::vector<std::string> marked = menuTitlesWithMnemonics(titles);
    // The marked titles are written back by position, in the same order the bar's actions were
    // read.
    for (int i = 0; i < static_cast<int>(marked.size()); ++i)
        bar->actions().at(i)->setText(QString::fromStdString(marked[static_cast<std::size_t>(i)]));
    auto* f10 = new QAction(this);
    f10->setObjectName(QStringLiteral("menuKey"));
    f10->setShortcut(QKeySequence(Qt::Key_F10));
    addAction(f10);
    // F10 opens the first visible menu. Command entries on the bar have no menu and are skipped.
    connect(f10, &QAction::triggered, this, [bar] {
        for (QAction* a : bar->actions())
            if (a->menu() && a->isVisible()) {
                bar->setActiveAction(a);
                return;
            }
    });
}

bool MainWindow::hasAction(int id) const {
    // A command is enabled when the window runs it itself or a feature has registered a non-empty
    // handler for it.
    if (ownActions_.count(id)) return true;
    auto it = app_.host.commands.find(id);
    return it != app_.host.commands.end() && it->second;
}

void MainWindow::refreshEnabled() {
    for (auto& [id, a] : actions_)
        if (!alwaysDisabled_.count(id)) a->setEnabled(hasAction(id));
    for (auto& [id, w] : controls_) {
        // The read-only fields and portName_ keep their state, and entries marked always disabled
        // stay disabled.
        if (id >= cmd::kStatusField && id <= cmd::kClockField) continue;  // fields are read-only, always shown
        if (id == cmd::kPortName) continue;
        w->setEnabled(hasAction(id));
    }
}

QAction* MainWindow::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

int MainWindow::currentPage() const {
    const int index = tabBar_->currentIndex();
    // With no tab selected the page is 0.
    return index < 0 ? 0 : tabBar_->tabData(index).toInt();
}

void MainWindow::refreshTitle() {
    setWindowTitle(QString::fromStdString(terminalTitle(app_.product.productName, armMode_)));
}

void MainWindow::refreshPortControls() {
    const bool open = linkIsOpen(app_.link);
    if (open) {
        portName_->setText(portBox_->currentText());
        portName_->setToolTip(portBox_->currentText());
        showPathEnd(portName_);
    }
    portBox_->setVisible(!open);
    portName_->setVisible(open);
    // The baud box is hidden for "tcp/ip", which has no rate. lastOpen_ lets tick notice when the
    // open state changes.
    baudBox_->setVisible(app_.link.comText != "tcp/ip");
    openButton_->setCheckState(open ? Qt::Checked : Qt::Unchecked);
    termWidget_->setWritableLook(open);
    lastOpen_ = open;
}

void MainWindow::readPortBox() {
    // The texts are cut to 200 and 20 bytes and copied to the saved settings.
    app_.link.comText = toLatin1(portBox_->currentText()).substr(0, 200);
    app_.link.baudText = toLatin1(baudBox_->currentText()).substr(0, 20);
    app_.copies.comText = app_.link.comText;
    app_.copies.baudText = app_.link.baudText;
    // The rate of an open port changes only through portSetBaud (the baud box's command).
    const int baud = settingInt(app_.link.baudText);
    // Only a positive rate sets currentBaud, and only while the port is closed. Otherwise the rate
    // stays as it was.
    if (baud > 0 && !linkIsOpen(app_.link)) app_.link.currentBaud = baud;
}

void MainWindow::openPortFromBox() {
    readPortBox();
    portOpen(app_.link, false);
    refreshPortControls();
}

void MainWindow::openPortAtStartup() {
    readPortBox();
    startupAttempts_ = 0;
    // The timer is made once and reused; the attempt count starts again with each call.
    if (!startupOpen_) {
        startupOpen_ = new QTimer(this);
        startupOpen_->setInterval(100);
        connect(startupOpen_, &QTimer::timeout, this, [this] { startupOpenStep(); });
    }
    startupOpenStep();  // at once; the timer runs only while the port is not free yet
}

void MainWindow::startupOpenStep() {
    // The port may still be held by a program that is letting it go (a VornTerm that is closing, a
    // board re-creating its device): it is tried quietly for two seconds, then opened as the Open
    // button does, so that the start-up prints one open line, or reports the failure once.
    constexpr int kQuietAttempts = 20;
    if (linkIsOpen(app_.link)) {  // opened meanwhile
        startupOpen_->stop();
        return;
    }
    ++startupAttempts_;
    // Attempts 1 to 19 are quiet, 100 ms apart. The 20th, about two seconds in, is a normal open
    // that prints, and the timer stops whatever its result. "tcp/ip" or a rate that is no positive
    // number opens normally at the first attempt.
    const bool quiet =
        startupAttempts_ < kQuietAttempts && settingInt(app_.link.baudText) > 0 && app_.link.comText != "tcp/ip";
    if (portOpen(app_.link, quiet) == 1 || !quiet) {
        startupOpen_->stop();
        refreshPortControls();
        return;
    }
    // Started only once, when the first quiet attempt has failed.
    if (!startupOpen_->isActive()) startupOpen_->start();
}

void MainWindow::setStatusText(const std::string& s) {
    statusField_->setText(QString::fromLatin1(s.c_str()));
    // Status text goes both to the status field and to the terminal view.
    app_.view.termMessage(s);
}

void MainWindow::setProgressText(const std::string& s) { progressField_->setText(QString::fromLatin1(s.c_str())); }

void MainWindow::setLogMode(int mode) {
    app_.copies.logMode = mode;
    // A mode the log cannot take prints the error text with the log's path. The menu checks follow
    // the mode asked for either way.
    if (!app_.view.log().setMode(mode))
        termMessagef(app_.view, "%s %s", msgText(app_.texts, "MerOp").c_str(), app_.view.log().path().c_str());
    for (int id = cmd::kLogNone; id <= cmd::kLogDated; ++id)
        if (auto* a = action(id)) a->setChecked(id - cmd::kLogNone == mode);
}

void MainWindow::openManual(const char* fileName) {
    const HelpOpen r = openBoardManual(pathInDirectory(app_.workDir, fileName), app_.texts);
    if (!r.ok) app_.view.termMessage(r.message);
}

void MainWindow::showLanguageNotice(char language) {
    // The notice is worded in the chosen language through a copy of the catalogue, while the
    // window's own texts stay unchanged.
    Catalogue next = app_.texts;
    next.language = language;
    QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromStdString(msgText(next, "Mlanguage")),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("languageNotice"));
    box.button(QMessageBox::Ok)->setText(QString::fromStdString(msgText(next, "Tok")));
    box.button(QMessageBox::Cancel)->setText(QString::fromStdString(msgText(next, "Tcancel")));
    // OK keeps the new language for the next start (it applies then); Cancel changes nothing.
    if (box.exec() == QMessageBox::Ok) app_.copies.language = language;
}

void MainWindow::typedChar(unsigned char c) {
    std::string clipboard;
    // The clipboard is read only for 22 (Ctrl+V). typedCharEffects decides what is sent, echoed or
    // erased from the mode, the line-feed setting and whether the link is open.
    if (c == 22) clipboard = toLatin1(QApplication::clipboard()->text());
    const TypedCharEffects e = typedCharEffects(c, app_.host.lfOnEnter, modemMode_, linkIsOpen(app_.link), clipboard);
    if (!e.send.empty()) linkWriteText(app_.link, e.send);
    if (!e.echo.empty()) {
        for (char ch : e.echo) app_.view.termPutChar(ch);
        app_.view.termFlush();
    }
    if (e.eraseLast) app_.view.termEraseLast();
    if (e.showCtrlZ) {
        // Character 26 (Ctrl+Z) is drawn in the terminal and flushed at once.
        app_.view.termPutChar(26);
        app_.view.termFlush();
    }
}

void MainWindow::command(int id, const std::string& payload) {
    auto runFeature = [&] {
        auto it = app_.host.commands.find(id);
        if (it != app_.host.commands.end() && it->second) it->second(payload);
    };
    // Toolbar list fields come first. fieldEdited gets at most 100 characters of the text, then
    // the feature's command runs.
    if (listFields_.count(id)) {  // a toolbar field's text changed
        if (app_.fieldEdited)
            app_.fieldEdited(id, qobject_cast<QComboBox*>(controls_[id])->currentText().left(100).toStdString());
        runFeature();
        return;
    }
    switch (id) {
    case cmd::kTypedChar:
        if (!payload.empty()) typedChar(static_cast<unsigned char>(payload[0]));
        return;
    case cmd::kLayout:
        layoutWindow();
        return;
    case cmd::kTerminalMode:
    case cmd::kModemMode:
        modemMode_ = id == cmd::kModemMode;
        action(cmd::kTerminalMode)->setChecked(!modemMode_);
        action(cmd::kModemMode)->setChecked(modemMode_);
        return;
    case cmd::kVerbose:
        app_.verbose = !app_.verbose;
        if (app_.transfer) app_.transfer->verbose = app_.verbose.load();
        if (auto* a = action(cmd::kVerbose)) a->setChecked(app_.verbose);
        return;
    case cmd::kTestPattern:
        portTestPattern(app_.link, app_.rx);
        return;
    case cmd::kLogNone:
    case cmd::kLogOn:
    case cmd::kLogDated:
        setLogMode(id - cmd::kLogNone);
        return;
    case cmd::kLogErase:
        if (!app_.view.log().erase())
            termMessagef(app_.view, "%s %s", msgText(app_.texts, "MerOp").c_str(), app_.view.log().path().c_str());
        return;
    case cmd::kStop:
        if (app_.transfer) transferRequestStop(*app_.transfer);
        runFeature();
        return;
    case cmd::kLanguageEnglish:
    case cmd::kLanguageFrench:
    case cmd::kLanguageGerman:
        // The language ids must run English, French, German in order, since the offset picks 'e',
        // 'f' or 'd' from the string.
        showLanguageNotice("efd"[id - cmd::kLanguageEnglish]);
        return;
    case cmd::kWebSite: {
        // The address is looked up in the English texts, whatever the current language.
        const auto web = msgLookup("Mweb", 'e');
        if (web) QDesktopServices::openUrl(QUrl(QString::fromStdString(std::string(*web))));
        return;
    }
    case cmd::kStopwatch:
        stopwatch_.click();
        // Focus is cleared so later keys go elsewhere and do not press the button.
        stopwatchButton_->clearFocus();
        return;
    case cmd::kPortBox:
        readPortBox();
        return;
    case cmd::kBaudBox: {
        readPortBox();
        const int baud = settingInt(app_.link.baudText);
        // On an open port a positive rate goes through portSetBaud. If the port is still open
        // afterwards, the box shows the rate it actually runs at, so a text that is no number is
        // replaced. A failed change closes the port, and the box keeps the text.
        if (linkIsOpen(app_.link)) {
            if (baud > 0) portSetBaud(app_.link, baud, true);
            // The box shows the rate the port runs at (a rate that is no number is not kept).
            if (linkIsOpen(app_.link)) showBaud(app_.link.currentBaud);
        }
        refreshPortControls();
        return;
    }
    case cmd::kOpenPort:
        // portClose gives 0 when no serial port was open, and netClose gives 0 when no socket or
        // connect existed. Only when both are 0 is the port opened, so the button closes whatever
        // is open and opens otherwise.
        if (portClose(app_.link) == 0 && netClose(app_.link) == 0) openPortFromBox();
        refreshPortControls();
        return;
    case cmd::kClear:
        app_.view.termClear();
        // The page may clear its own output too.
        runFeature();  // a page may clear its own output too
        return;
    case cmd::kLfOnEnter:
        app_.host.lfOnEnter = !app_.host.lfOnEnter;
        if (auto* a = action(cmd::kLfOnEnter)) a->setChecked(app_.host.lfOnEnter);
        return;
    case cmd::kCounters:
        app_.view.termMessage(app_.view.countersText());
        return;
    case cmd::kUserGuide:
        if (const HelpOpen r = openUserGuide(app_.programFolder, app_.texts); !r.ok) app_.view.termMessage(r.message);
        return;
    case cmd::kManualEF:
    case cmd::kManualEF2:
        openManual("vornlogEF.pdf");
        return;
    case cmd::kManualS:
        openManual("vornlogS.pdf");
        return;
    default:
        runFeature();
        return;
    }
}

void MainWindow::hookFieldServices() {
    // Returns up to 100 characters of a combo box's or line edit's text, and an empty string for
    // an unknown id or another kind of widget.
    app_.host.fieldText = [this](int id) -> std::string {
        auto it = controls_.find(id);
        if (it == controls_.end()) return {};
        if (auto* box = qobject_cast<QComboBox*>(it->second)) return box->currentText().left(100).toStdString();
        if (auto* edit = qobject_cast<QLineEdit*>(it->second)) return edit->text().left(100).toStdString();
        return {};
    };
    app_.host.setFieldList = [this](int id, const std::vector<std::string>& entries, int selected) {
        auto it = controls_.find(id);
        QPointer<QComboBox> box = it == controls_.end() ? nullptr : qobject_cast<QComboBox*>(it->second);
        if (!box) return;
        const QString typed = box->currentText();
        {
            const QSignalBlocker block(box);
            box->clear();
            for (const auto& e : entries) box->addItem(QString::fromLatin1(e.c_str()));
            // A negative selected index keeps the text that was typed. Signals stay blocked during
            // the refill, and command(id) then runs exactly once.
            if (selected >= 0) box->setCurrentIndex(selected);
            else
                box->setEditText(typed);
        }
        command(id);  // the field's setting follows the selection
    };
    app_.host.setCheckState = [this](int id, int state) {
        auto it = controls_.find(id);
        auto* button = it == controls_.end() ? nullptr : qobject_cast<QCheckBox*>(it->second);
        if (!button) return;
        // 1 maps to checked and 2 to partly checked; any other value unchecks. The state is set
        // only when it differs.
        const auto s = state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
        if (button->checkState() != s) button->setCheckState(s);
    };
}

void MainWindow::selectMainTab(int page) {
    for (int i = 0; i < tabBar_->count(); ++i) {
        if (tabBar_->tabData(i).toInt() != page || !tabBar_->isTabEnabled(i)) continue;
        // A tab already shown fires no currentChanged, so only the layout is redone.
        if (tabBar_->currentIndex() == i) layoutWindow();
        else
            tabBar_->setCurrentIndex(i);  // commits, refreshes and lays out (currentChanged)
        return;
    }
}

void MainWindow::tick() {
    // If a step runs a nested event loop, such as a message box, the timer could call tick again
    // inside it; the flag makes that inner call return at once.
    if (inTick_) return;
    inTick_ = true;
    const QTime now = QTime::currentTime();
    clockField_->setText(QString::asprintf("%.2d:%.2d:%.2d", now.hour(), now.minute(), now.second()));
    const std::int64_t tenths = monotonicTenths();
    stopwatch_.tick(tenths);
    stopwatchButton_->setText(QString::fromStdString(stopwatch_.text(tenths)));
    // An early step that returns true ends this tick before the port and the main steps run.
    if (runTickSteps(app_.host, TickStage::Early)) {
        inTick_ = false;
        return;
    }
    const bool open = linkIsOpen(app_.link);
    openButton_->setCheckState(open ? Qt::Checked : Qt::Unchecked);
    if (open != lastOpen_) refreshPortControls();
    if (app_.board) {
        const QString target = QString::fromLatin1(app_.board->targetText().c_str());
        if (targetField_->text() != target) targetField_->setText(target);
    }
    runTickSteps(app_.host, TickStage::Main);
    for (auto& commit : app_.host.commitEdits) commit(currentPage());
    // The watchdog and the receiving steps run only while receiving is enabled.
    if (!app_.rx.receiveEnable) {
        inTick_ = false;
        return;
    }
    portWatchdog(app_.link);
    // The watchdog may close or reopen the port, and the controls follow in the same tick.
    if (linkIsOpen(app_.link) != lastOpen_) refreshPortControls();
    runTickSteps(app_.host, TickStage::WhileReceiving);
    inTick_ = false;
}

void MainWindow::layoutWindow() {
    if (!tabArea_) return;
    const int page = currentPage();
    // The outer size is saved to the settings on every layout.
    const QSize outer = outerSize_.toSave(frameGeometry().size());
    settingSet(app_.settings, "WindowWidth", std::to_string(outer.width()));
    settingSet(app_.settings, "WindowHeight", std::to_string(outer.height()));

    const int W = central_->width();
    const int H = central_->height();
    // The status row sits 18 pixels above the bottom, and the tab area fills from y 29 down to it.
    // With a height of 600, sy is 582 and the tab area is 553 high.
    const int sy = H - 18;
    statusField_->setGeometry(5, sy, 140, 16);
    targetField_->setGeometry(150, sy, 100, 16);
    progressField_->setGeometry(255, sy, 80, 16);
    clockField_->setGeometry(340, sy, 60, 16);
    stopwatchButton_->setGeometry(405, sy - 1, 40, 18);
    for (const StatusPlaceLayout& place : app_.layout.statusPlaces) {
        auto it = controls_.find(place.id);
        if (it == controls_.end()) continue;
        if (place.width > 0) it->second->setGeometry(place.x, H - place.fromBottom, place.width, place.height);
        else
            it->second->move(place.x, H - place.fromBottom);
    }
    tabArea_->setGeometry(0, 29, W, std::max(0, H - 47));

    const int W2 = tabArea_->width();
    const int H2 = tabArea_->height();
    tabBar_->setGeometry(0, 0, W2, tabBar_->sizeHint().height());
    const int barH = tabBar_->sizeHint().height();
    pane_->setGeometry(0, barH - 1, W2, std::max(0, H2 - barH + 1));

    // Each page may set the terminal's top. Page widgets fill from y 30, or 25 when full width,
    // down to 40 above that top. With y at 300 they are 260 high.
    const int y = app_.layout.terminalTop ? app_.layout.terminalTop(page, H2) : 30;
    termWidget_->setGeometry(10, y, std::max(0, W2 - 20), std::max(0, H2 - y - 10));

    for (auto& [p, w] : pages_) {
        const bool shown = p == page;
        if (fullWidthPages_.count(p)) w->setGeometry(0, 25, W2, std::max(0, y - 40));
        else
            w->setGeometry(10, 30, std::max(0, W2 - 20), std::max(0, y - 40));
        w->setVisible(shown);
    }
    app_.view.termFlush();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The frame size is taken into account first, because applyFrame may resize the window before
    // the layout.
    applyFrame();
    layoutWindow();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    applyFrame();
    layoutWindow();
}

void MainWindow::setOuterSize(int width, int height) {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // The wanted outer size is fitted to the screen's free area. Until the frame is known, the
    // window takes a first client size estimate.
    outerSize_.want(QSize(width, height), s ? s->availableGeometry() : QRect());
    resize(outerSize_.firstClientSize());
}

int MainWindow::toolbarWidth() const {
    int right = 0;
    for (const auto& [id, w] : controls_)
        if (w->y() < 29) right = std::max(right, w->geometry().right() + 1);
    return right + 12;  // a margin and the frame
}

void MainWindow::applyFrame() {
    if (!isVisible() || outerSize_.settled()) return;
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    // The frame margins come from the difference between the framed and client rectangles. Once
    // outerSize_ can turn them into a client size, the window is resized and moved back inside the
    // screen if needed.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    const auto client = outerSize_.frameKnown(frame);
    if (!client) return;
    resize(*client);
    if (const QScreen* s = screen()) {
        const QRect framed(frameGeometry().topLeft(), outerSize_.wanted());
        const QPoint at = placeInside(framed, s->availableGeometry());
        if (at != framed.topLeft()) move(at);
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    applyFrame();
    if (outerSize_.settled()) return;
    // A window system that reports no frame within two seconds has none to add.
    QPointer<MainWindow> self = this;
    // After two seconds without a known frame, the size is taken as settled and the window is
    // placed inside the screen as it is.
    QTimer::singleShot(2000, this, [self] {
        if (!self || self->outerSize_.settled()) return;
        self->outerSize_.settle();
        if (const QScreen* s = self->screen()) {
            const QPoint at = placeInside(self->frameGeometry(), s->availableGeometry());
            if (at != self->frameGeometry().topLeft()) self->move(at);
        }
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The timer stops first so that no later tick runs the watchdog, which reopens a lost port.
    timer_->stop();
    portClose(app_.link);
    netClose(app_.link);  // also cancels a connect in progress
    event->accept();
}
