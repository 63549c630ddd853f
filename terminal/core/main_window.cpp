// VornTerm's main window.
#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTime>
#include <QTimer>
#include <QUrl>

#include "menu_mnemonics.h"
#include "question_box.h"
#include "resources/toolbar_strip.h"
#include "term_view_widget.h"
#include "toolbar_button.h"
#include "typed_char.h"
#include "value_popup.h"
#include "vornterm_app.h"

#ifdef VORN_HAVE_TRANSFER_THREAD
#include "transfer/transfer_thread.h"
#endif

namespace {

// A port box that refills its list each time it is about to drop down.
class PortComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override {
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

// A check button whose label fits its fixed width (60 pixels in the toolbar): a longer label, as
// some languages have, is drawn in a smaller font instead of running under the next button.
void fitCheckBoxLabel(QCheckBox* box, int width) {
    QFont font = box->font();
    while (box->sizeHint().width() > width && font.pixelSize() > 7) {
        font.setPixelSize(font.pixelSize() - 1);
        box->setFont(font);
    }
}

std::string toLatin1(const QString& s) {
    const QByteArray bytes = s.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QLineEdit* statusEdit(QWidget* parent, int id, Qt::Alignment align) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("id%1").arg(id));
    e->setReadOnly(true);
    e->setAlignment(align);
    e->setFocusPolicy(Qt::NoFocus);
    e->setFrame(true);
    e->setTextMargins(1, 0, 1, 0);
    e->setStyleSheet(QStringLiteral("QLineEdit { padding: 0px; border: 1px solid #9a9a9a; background: #f4f3f0; }"));
    return e;
}

// Commands the window runs itself (others belong to the feature areas).
const int kOwnActions[] = {600, 601, 602, 603, 604, 605, 606, 607, 708, 716, 717, 718, 751, 774, 800, 801,
                           803, 805, 854, 855, 911, 1057, 7501, 7502, 7503};

}  // namespace

MainWindow::MainWindow(VornTermApp& app) : app_(app) {
    armMode_ = armCompileMode(app_.settings);
    debug_ = debugFlag(app_.settings);
    x0_ = armMode_ ? 10 : 98;
    ownActions_.insert(std::begin(kOwnActions), std::end(kOwnActions));
    if (debug_) ownActions_.insert(603);
    else ownActions_.erase(603);

    setObjectName(QStringLiteral("vornterm"));
    QFont variable(QString::fromStdString(settingGet(app_.settings, "fontvar", "tahoma")));
    variable.setStyleHint(QFont::SansSerif);
    variable.setPixelSize(std::max(6, settingInt(settingGet(app_.settings, "fontvarsize", "11"))));
    setFont(variable);
    setWindowIcon(QIcon(QPixmap::fromImage(programIconImage(32))));
    central_ = new QWidget(this);
    central_->setObjectName(QStringLiteral("client"));
    setCentralWidget(central_);

    refreshTitle();
    buildToolbar();
    buildStatusLine();
    buildTabs();
    buildMenus();
    refreshPortControls();
    refreshEnabled();
    hookPhoneControls();
    app_.host.ask = [this](const UserQuestion& question) { return askWithMessageBox(this, question); };

    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_->start();

    popup_ = new ValuePopup(central_);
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
    // A rate set by a transfer shows in the baud box (any thread).
    QPointer<MainWindow> self = this;
    app_.link.onBaudChanged = [self](int baud) {
        if (MainWindow* w = self.data())
            QMetaObject::invokeMethod(w, [self, baud] { if (self) self->showBaud(baud); }, Qt::QueuedConnection);
    };
}

MainWindow::~MainWindow() { app_.link.onBaudChanged = nullptr; }

void MainWindow::showBaud(int baud) {
    const QString rate = QString::number(baud);
    if (baudBox_->currentText() == rate) return;
    QSignalBlocker block(baudBox_);
    const int index = baudBox_->findText(rate);
    if (index >= 0) baudBox_->setCurrentIndex(index);
    baudBox_->setEditText(rate);
}

QString MainWindow::text(const char* key) const {
    return QString::fromStdString(msgText(app_.texts, key));
}

ToolbarButton* MainWindow::addImageButton(int id, int x, int image, const QString& tooltip) {
    auto* b = new ToolbarButton(id, image, tooltip, central_);
    b->move(x, 4);
    connect(b, &QAbstractButton::clicked, this, [this, id] { command(id); });
    controls_[id] = b;
    return b;
}

void MainWindow::buildToolbar() {
    const int x0 = x0_;
    if (!armMode_) {
        addImageButton(860, 10, toolbar_images::LoadFromBoard, text("McGetTip"));
        addImageButton(864, 32, toolbar_images::DownloadToBoard, text("McDownTip"));
        addImageButton(861, 54, toolbar_images::SaveToFile, text("McSave"));
        addImageButton(862, 76, toolbar_images::LoadFromFile, text("McLoad"));
    }
    addImageButton(865, x0, toolbar_images::SendTime, text("McTime"));

    auto* portBox = new PortComboBox(central_);
    portBox->setObjectName(QStringLiteral("id800"));
    portBox->setEditable(true);
    portBox->setGeometry(x0 + 31, 4, 70, 21);
    portBox->beforePopup = [this, portBox] {
        const QString current = portBox->currentText();
        const PortList list = portListFill(toLatin1(current));
        QSignalBlocker block(portBox);
        portBox->clear();
        for (const auto& name : list.names) portBox->addItem(QString::fromLatin1(name.c_str()));
        portBox->setCurrentIndex(list.selectedIndex);
        if (!current.isEmpty()) portBox->setEditText(current);
    };
    {
        const PortList list = portListFill(app_.link.comText);
        for (const auto& name : list.names) portBox->addItem(QString::fromLatin1(name.c_str()));
        portBox->setCurrentIndex(list.selectedIndex);
        if (!app_.link.comText.empty()) portBox->setEditText(QString::fromLatin1(app_.link.comText.c_str()));
    }
    connect(portBox, &QComboBox::currentTextChanged, this, [this, portBox](const QString& text) {
        portBox->setToolTip(text);   // device paths are longer than the box
        command(800);
    });
    portBox_ = portBox;
    controls_[800] = portBox;

    portName_ = new QLineEdit(central_);
    portName_->setObjectName(QStringLiteral("id900"));
    portName_->setReadOnly(true);
    portName_->setGeometry(x0 + 31, 4, 70, 21);
    portName_->hide();
    controls_[900] = portName_;

    baudBox_ = new QComboBox(central_);
    baudBox_->setObjectName(QStringLiteral("id801"));
    baudBox_->setEditable(true);
    baudBox_->setGeometry(x0 + 111, 4, 70, 21);
    for (const char* b : {"300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "28800", "38400", "57600",
                          "115200"})
        baudBox_->addItem(QString::fromLatin1(b));
    baudBox_->setEditText(QString::number(app_.link.currentBaud.load()));
    baudBox_->setInsertPolicy(QComboBox::NoInsert);   // a typed rate is used, not added to the list
    connect(baudBox_, &QComboBox::activated, this, [this] { command(801); });
    connect(baudBox_->lineEdit(), &QLineEdit::editingFinished, this, [this] { command(801); });
    controls_[801] = baudBox_;

    openButton_ = new QCheckBox(text("Mopen"), central_);
    openButton_->setObjectName(QStringLiteral("id803"));
    openButton_->setGeometry(x0 + 191, 6, 60, 16);
    openButton_->setTristate(true);
    fitCheckBoxLabel(openButton_, 60);
    connect(openButton_, &QCheckBox::clicked, this, [this] { command(803); });
    controls_[803] = openButton_;

    addImageButton(714, x0 + 251, toolbar_images::PhoneBook, text("Mphbook"));

    phoneBox_ = new QComboBox(central_);
    phoneBox_->setObjectName(QStringLiteral("id711"));
    phoneBox_->setEditable(true);
    phoneBox_->setGeometry(x0 + 272, 4, 200, 21);
    phoneBox_->setEditText(QString::fromLatin1(app_.copies.phoneText.c_str()));
    connect(phoneBox_, &QComboBox::currentTextChanged, this, [this] { command(711); });
    controls_[711] = phoneBox_;

    onlineButton_ = new QCheckBox(text("Mphonline"), central_);
    onlineButton_->setObjectName(QStringLiteral("id712"));
    onlineButton_->setGeometry(x0 + 482, 6, 60, 16);
    onlineButton_->setTristate(true);
    fitCheckBoxLabel(onlineButton_, 60);
    connect(onlineButton_, &QCheckBox::clicked, this, [this] { command(712); });
    controls_[712] = onlineButton_;

    addImageButton(715, x0 + 542, toolbar_images::InputsOnline, text("McBar"));
    addImageButton(716, x0 + 573, toolbar_images::English, QStringLiteral("English"));
    addImageButton(717, x0 + 594, toolbar_images::French, QStringLiteral("Francais"));
    addImageButton(718, x0 + 615, toolbar_images::German, QStringLiteral("Deutsch"));
    if (debug_) addImageButton(891, x0 + 636, toolbar_images::FactoryTest, QStringLiteral("factory test"));
}

void MainWindow::buildStatusLine() {
    statusField_ = statusEdit(central_, 770, Qt::AlignLeft | Qt::AlignVCenter);
    targetField_ = statusEdit(central_, 771, Qt::AlignLeft | Qt::AlignVCenter);
    progressField_ = statusEdit(central_, 772, Qt::AlignRight | Qt::AlignVCenter);
    clockField_ = statusEdit(central_, 773, Qt::AlignCenter);
    stopwatchButton_ = new QPushButton(QStringLiteral("0.0"), central_);
    stopwatchButton_->setObjectName(QStringLiteral("id774"));
    stopwatchButton_->setFocusPolicy(Qt::NoFocus);
    connect(stopwatchButton_, &QPushButton::clicked, this, [this] { command(774); });
    progressField_->setText(QStringLiteral("0"));
    if (app_.host.targetText) targetField_->setText(QString::fromLatin1(app_.host.targetText().c_str()));
    controls_[770] = statusField_;
    controls_[771] = targetField_;
    controls_[772] = progressField_;
    controls_[773] = clockField_;
    controls_[774] = stopwatchButton_;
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
    tabArea_->setObjectName(QStringLiteral("id811"));
    pane_ = new QFrame(tabArea_);
    pane_->setFrameShape(QFrame::StyledPanel);
    pane_->setFrameShadow(QFrame::Raised);
    tabBar_ = new QTabBar(tabArea_);
    tabBar_->setObjectName(QStringLiteral("tabs811"));
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);

    struct Tab { int page; const char* key; };
    std::vector<Tab> tabs;
    if (armMode_) {
        tabs = {{0, "MtabTerm"}, {5, "MtabComp"}};
    } else {
        tabs = {{0, "MtabTerm"}, {1, "MtabConf"}, {2, "MtabAnna"}, {3, "MtabMacro"}, {4, "MtabUpld"}};
        if (app_.product.isDefaultProduct()) tabs.push_back({5, "MtabComp"});
    }
    for (const Tab& t : tabs) {
        const int index = tabBar_->addTab(text(t.key));
        tabBar_->setTabData(index, t.page);
        if (t.page == 0) continue;
        auto builder = app_.host.pages.find(t.page);
        if (builder == app_.host.pages.end() || !builder->second) {
            tabBar_->setTabEnabled(index, false);   // its area is not part of this build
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
    termWidget_->onTypedChar = [this](unsigned char c) { command(911, std::string(1, static_cast<char>(c))); };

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
    app_.host.modelChanged.push_back([this] {
        refreshTitle();
        if (app_.host.targetText) targetField_->setText(QString::fromLatin1(app_.host.targetText().c_str()));
    });
}

QAction* MainWindow::addEntry(QMenu* menu, int id, const QString& label, bool checkable) {
    QAction* a = menu->addAction(label);
    a->setObjectName(QStringLiteral("id%1").arg(id));
    a->setData(id);
    a->setCheckable(checkable);
    connect(a, &QAction::triggered, this, [this, id] { command(id); });
    actions_[id] = a;
    return a;
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    if (!armMode_) {
        QMenu* conf = bar->addMenu(text("MenConf"));
        addEntry(conf, 860, text("McGet"));
        addEntry(conf, 864, text("McDown"));
        addEntry(conf, 868, text("McZ"));
        addEntry(conf, 865, text("McTime"));
        addEntry(conf, 866, text("McTimS"));
        addEntry(conf, 867, text("McTimX"));
        conf->addSeparator();
        addEntry(conf, 861, text("McSave"));
        addEntry(conf, 862, text("McLoad"));
        addEntry(conf, 863, text("McCompare"));
    }
    QMenu* com = bar->addMenu(text("MenCom"));
    addEntry(com, 713, text("Mphbook"));
    com->addSeparator();
    addEntry(com, 601, text("MrTarget"), true)->setChecked(true);
    addEntry(com, 602, text("MrModem"), true);

    QMenu* tools = bar->addMenu(text("MenTools"));
    addEntry(tools, 703, text("Mdownload"));
    addEntry(tools, 702, text("MdownloadF"));
    tools->addSeparator();
    for (int i = 0; i < 3; ++i) addEntry(tools, 840 + i, QString::fromStdString(app_.product.modelStrings[i]));
    tools->addSeparator();
    addEntry(tools, 604, text("MlogNone"), true);
    addEntry(tools, 605, text("MlogOn"), true);
    addEntry(tools, 606, text("MlogDate"), true);
    addEntry(tools, 607, QString::fromStdString(msgFormat(app_.texts, "MlogErase", app_.product.logFileName.c_str())));
    if (debug_) {
        tools->addSeparator();
        addEntry(tools, 600, text("Mverbose"), true);
        addEntry(tools, 603, QStringLiteral("Special 1"));
    }
    const int mode = app_.view.log().mode();
    for (int id = 604; id <= 606; ++id) actions_[id]->setChecked(id - 604 == mode);

    QAction* clear = bar->addAction(text("MenClear"));
    clear->setObjectName(QStringLiteral("id805"));
    connect(clear, &QAction::triggered, this, [this] { command(805); });
    actions_[805] = clear;
    QAction* stop = bar->addAction(text("MenStop"));
    stop->setObjectName(QStringLiteral("id708"));
    connect(stop, &QAction::triggered, this, [this] { command(708); });
    actions_[708] = stop;

    QMenu* help = bar->addMenu(text("MenHelp"));
    addEntry(help, 7501, text("MhpdfE"));
    addEntry(help, 7502, text("MhpdfF"));
    addEntry(help, 7503, text("MhpdfS"));
    if (app_.product.isDefaultProduct()) {
        addEntry(help, 751, QString::fromStdString(std::string(msgLookup("Mweb", 'e').value_or(""))));
        help->addSeparator();
        addEntry(help, 753, QStringLiteral("VornTerm %1").arg(ProductIdentity::kVersion))->setEnabled(false);
        addEntry(help, 754, QString::fromStdString(std::string(msgLookup("Mabout", 'e').value_or(""))))
            ->setEnabled(false);
    }
    if (debug_) {
        QMenu* dbg = bar->addMenu(QStringLiteral("debug"));
        addEntry(dbg, 851, QStringLiteral("samba"), true);
        addEntry(dbg, 852, QStringLiteral("samba init"));
        addEntry(dbg, 853, QStringLiteral("open com"));
        addEntry(dbg, 854, QStringLiteral("persil59"), true);
        addEntry(dbg, 855, QStringLiteral("interns"));
    }

    // Alt+letter opens a menu, F10 the first one (as on every desktop).
    std::vector<std::string> titles;
    for (QAction* a : bar->actions()) titles.push_back(a->text().toStdString());
    const std::vector<std::string> marked = menuTitlesWithMnemonics(titles);
    for (int i = 0; i < static_cast<int>(marked.size()); ++i)
        bar->actions().at(i)->setText(QString::fromStdString(marked[static_cast<std::size_t>(i)]));
    auto* f10 = new QAction(this);
    f10->setObjectName(QStringLiteral("menuKey"));
    f10->setShortcut(QKeySequence(Qt::Key_F10));
    addAction(f10);
    connect(f10, &QAction::triggered, this, [bar] {
        for (QAction* a : bar->actions())
            if (a->menu() && a->isVisible()) {
                bar->setActiveAction(a);
                return;
            }
    });
}

bool MainWindow::hasAction(int id) const {
    if (ownActions_.count(id)) return true;
    auto it = app_.host.commands.find(id);
    return it != app_.host.commands.end() && it->second;
}

void MainWindow::refreshEnabled() {
    for (auto& [id, a] : actions_)
        if (id != 753 && id != 754) a->setEnabled(hasAction(id));
    for (auto& [id, w] : controls_) {
        if (id >= 770 && id <= 773) continue;   // fields are read-only, always shown
        if (id == 900) continue;
        w->setEnabled(hasAction(id));
    }
}

QAction* MainWindow::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

int MainWindow::currentPage() const {
    const int index = tabBar_->currentIndex();
    return index < 0 ? 0 : tabBar_->tabData(index).toInt();
}

void MainWindow::refreshTitle() {
    setWindowTitle(QString::fromStdString(terminalTitle(app_.product.productName, armMode_)));
}

void MainWindow::refreshPortControls() {
    const bool open = linkIsOpen(app_.link);
    if (open) portName_->setText(portBox_->currentText());
    portBox_->setVisible(!open);
    portName_->setVisible(open);
    baudBox_->setVisible(app_.link.comText != "tcp/ip");
    openButton_->setCheckState(open ? Qt::Checked : Qt::Unchecked);
    termWidget_->setWritableLook(open);
    lastOpen_ = open;
}

void MainWindow::readPortBox() {
    app_.link.comText = toLatin1(portBox_->currentText()).substr(0, 200);
    app_.link.baudText = toLatin1(baudBox_->currentText()).substr(0, 20);
    app_.copies.comText = app_.link.comText;
    app_.copies.baudText = app_.link.baudText;
    // The rate of an open port changes only through portSetBaud (command 801).
    const int baud = settingInt(app_.link.baudText);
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
    if (!startupOpen_) {
        startupOpen_ = new QTimer(this);
        startupOpen_->setInterval(100);
        connect(startupOpen_, &QTimer::timeout, this, [this] { startupOpenStep(); });
    }
    startupOpenStep();   // at once; the timer runs only while the port is not free yet
}

void MainWindow::startupOpenStep() {
    // The port may still be held by a program that is letting it go (a VornTerm that is closing, a
    // board re-creating its device): it is tried quietly for two seconds, then opened as the Open
    // button does, so that the start-up prints one open line, or reports the failure once.
    constexpr int kQuietAttempts = 20;
    if (linkIsOpen(app_.link)) {   // opened meanwhile
        startupOpen_->stop();
        return;
    }
    ++startupAttempts_;
    const bool quiet = startupAttempts_ < kQuietAttempts && settingInt(app_.link.baudText) > 0 &&
                       app_.link.comText != "tcp/ip";
    if (portOpen(app_.link, quiet) == 1 || !quiet) {
        startupOpen_->stop();
        refreshPortControls();
        return;
    }
    if (!startupOpen_->isActive()) startupOpen_->start();
}

void MainWindow::setStatusText(const std::string& s) {
    statusField_->setText(QString::fromLatin1(s.c_str()));
    app_.view.termMessage(s);
}

void MainWindow::setProgressText(const std::string& s) { progressField_->setText(QString::fromLatin1(s.c_str())); }

void MainWindow::setLogMode(int mode) {
    app_.copies.logMode = mode;
    if (!app_.view.log().setMode(mode))
        termMessagef(app_.view, "%s %s", msgText(app_.texts, "MerOp").c_str(), app_.view.log().path().c_str());
    for (int id = 604; id <= 606; ++id)
        if (auto* a = action(id)) a->setChecked(id - 604 == mode);
}

void MainWindow::openManual(const char* fileName) {
    const std::string path = pathInDirectory(app_.workDir, fileName);
    if (!QFile::exists(QString::fromStdString(path)) ||
        !QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path))))
        termMessagef(app_.view, "%s %s", msgText(app_.texts, "MerOp").c_str(), path.c_str());
}

void MainWindow::showLanguageNotice(char language) {
    app_.copies.language = language;
    Catalogue next = app_.texts;
    next.language = language;
    QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromStdString(msgText(next, "Mlanguage")),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("languageNotice"));
    box.button(QMessageBox::Ok)->setText(QString::fromStdString(msgText(next, "Tok")));
    box.button(QMessageBox::Cancel)->setText(QString::fromStdString(msgText(next, "Tcancel")));
    box.exec();   // the choice is not used: the language applies at the next start
}

void MainWindow::typedChar(unsigned char c) {
    std::string clipboard;
    if (c == 22) clipboard = toLatin1(QApplication::clipboard()->text());
    const TypedCharEffects e = typedCharEffects(c, app_.host.lfOnEnter, modemMode_, linkIsOpen(app_.link), clipboard);
    if (!e.send.empty()) linkWriteText(app_.link, e.send);
    if (!e.echo.empty()) {
        for (char ch : e.echo) app_.view.termPutChar(ch);
        app_.view.termFlush();
    }
    if (e.eraseLast) app_.view.termEraseLast();
    if (e.showCtrlZ) {
        app_.view.termPutChar(26);
        app_.view.termFlush();
    }
}

void MainWindow::command(int id, const std::string& payload) {
    auto runFeature = [&] {
        auto it = app_.host.commands.find(id);
        if (it != app_.host.commands.end() && it->second) it->second(payload);
    };
    switch (id) {
    case 711:
        app_.copies.phoneText = phoneBox_->currentText().left(100).toStdString();
        runFeature();
        return;
    case 911:
        if (!payload.empty()) typedChar(static_cast<unsigned char>(payload[0]));
        return;
    case 1057:
        layoutWindow();
        return;
    case 601:
    case 602:
        modemMode_ = id == 602;
        action(601)->setChecked(!modemMode_);
        action(602)->setChecked(modemMode_);
        return;
    case 600:
        app_.verbose = !app_.verbose;
#ifdef VORN_HAVE_TRANSFER_THREAD
        if (app_.transfer) app_.transfer->verbose = app_.verbose.load();
#endif
        if (auto* a = action(600)) a->setChecked(app_.verbose);
        return;
    case 603:
        portTestPattern(app_.link, app_.rx);
        return;
    case 604:
    case 605:
    case 606:
        setLogMode(id - 604);
        return;
    case 607:
        if (!app_.view.log().erase())
            termMessagef(app_.view, "%s %s", msgText(app_.texts, "MerOp").c_str(), app_.view.log().path().c_str());
        return;
    case 708:
#ifdef VORN_HAVE_TRANSFER_THREAD
        if (app_.transfer) transferRequestStop(*app_.transfer);
#endif
        runFeature();
        return;
    case 716:
    case 717:
    case 718:
        showLanguageNotice("efd"[id - 716]);
        return;
    case 751: {
        const auto web = msgLookup("Mweb", 'e');
        if (web) QDesktopServices::openUrl(QUrl(QString::fromStdString(std::string(*web))));
        return;
    }
    case 774:
        stopwatch_.click();
        stopwatchButton_->clearFocus();
        return;
    case 800:
        readPortBox();
        return;
    case 801: {
        readPortBox();
        const int baud = settingInt(app_.link.baudText);
        if (linkIsOpen(app_.link)) {
            if (baud > 0) portSetBaud(app_.link, baud, true);
            // The box shows the rate the port runs at (a rate that is no number is not kept).
            if (linkIsOpen(app_.link)) showBaud(app_.link.currentBaud);
        }
        refreshPortControls();
        return;
    }
    case 803:
        if (portClose(app_.link) == 0 && netClose(app_.link) == 0) openPortFromBox();
        refreshPortControls();
        return;
    case 805:
        app_.view.termClear();
        runFeature();   // the compile page clears its own output too
        return;
    case 854:
        app_.host.lfOnEnter = !app_.host.lfOnEnter;
        if (auto* a = action(854)) a->setChecked(app_.host.lfOnEnter);
        return;
    case 855:
        app_.view.termMessage(app_.view.countersText());
        return;
    case 7501:
    case 7502:
        openManual("vornlogEF.pdf");
        return;
    case 7503:
        openManual("vornlogS.pdf");
        return;
    default:
        runFeature();
        return;
    }
}

void MainWindow::hookPhoneControls() {
    QPointer<QComboBox> box = phoneBox_;
    QPointer<QCheckBox> button = onlineButton_;
    app_.host.phoneText = [box] { return box ? box->currentText().left(100).toStdString() : std::string(); };
    app_.host.setPhoneList = [this, box](const std::vector<std::string>& entries, int selected) {
        if (!box) return;
        const QString typed = box->currentText();
        {
            const QSignalBlocker block(box);
            box->clear();
            for (const auto& e : entries) box->addItem(QString::fromLatin1(e.c_str()));
            if (selected >= 0) box->setCurrentIndex(selected);
            else box->setEditText(typed);
        }
        command(711);   // the phone setting follows the selection
    };
    app_.host.setOnlineButton = [button](int state) {
        if (!button) return;
        const auto s = state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
        if (button->checkState() != s) button->setCheckState(s);
    };
}

void MainWindow::selectMainTab(int page) {
    for (int i = 0; i < tabBar_->count(); ++i) {
        if (tabBar_->tabData(i).toInt() != page || !tabBar_->isTabEnabled(i)) continue;
        if (tabBar_->currentIndex() == i) layoutWindow();
        else tabBar_->setCurrentIndex(i);   // commits, refreshes and lays out (currentChanged)
        return;
    }
}

void MainWindow::tick() {
    if (inTick_) return;
    inTick_ = true;
    const QTime now = QTime::currentTime();
    clockField_->setText(QString::asprintf("%.2d:%.2d:%.2d", now.hour(), now.minute(), now.second()));
    const std::int64_t tenths = monotonicTenths();
    stopwatch_.tick(tenths);
    stopwatchButton_->setText(QString::fromStdString(stopwatch_.text(tenths)));
    for (auto& countdown : app_.host.factoryTestCountdowns)
        if (countdown && countdown()) {
            inTick_ = false;
            return;
        }
    const bool open = linkIsOpen(app_.link);
    openButton_->setCheckState(open ? Qt::Checked : Qt::Unchecked);
    if (open != lastOpen_) refreshPortControls();
    if (app_.host.targetText) {
        const QString target = QString::fromLatin1(app_.host.targetText().c_str());
        if (targetField_->text() != target) targetField_->setText(target);
    }
    for (auto& watch : app_.host.phoneBookWatch) watch();
    for (auto& step : app_.host.onlineStep) step();
    for (auto& commit : app_.host.commitEdits) commit(currentPage());
    if (!app_.rx.receiveEnable) {
        inTick_ = false;
        return;
    }
    portWatchdog(app_.link);
    if (linkIsOpen(app_.link) != lastOpen_) refreshPortControls();
    for (auto& poll : app_.host.factoryTestPoll) poll();
    inTick_ = false;
}

void MainWindow::layoutWindow() {
    if (!tabArea_) return;
    const int page = currentPage();
    const QRect outer = frameGeometry();
    settingSet(app_.settings, "WindowWidth", std::to_string(outer.width()));
    settingSet(app_.settings, "WindowHeight", std::to_string(outer.height()));

    const int W = central_->width();
    const int H = central_->height();
    const int sy = H - 18;
    statusField_->setGeometry(5, sy, 140, 16);
    targetField_->setGeometry(150, sy, 100, 16);
    progressField_->setGeometry(255, sy, 80, 16);
    clockField_->setGeometry(340, sy, 60, 16);
    stopwatchButton_->setGeometry(405, sy - 1, 40, 18);
    if (auto it = controls_.find(891); it != controls_.end()) it->second->move(450, H - 21);
    if (auto it = controls_.find(894); it != controls_.end()) it->second->setGeometry(475, sy, 80, 16);
    tabArea_->setGeometry(0, 29, W, std::max(0, H - 47));

    const int W2 = tabArea_->width();
    const int H2 = tabArea_->height();
    tabBar_->setGeometry(0, 0, W2, tabBar_->sizeHint().height());
    const int barH = tabBar_->sizeHint().height();
    pane_->setGeometry(0, barH - 1, W2, std::max(0, H2 - barH + 1));

    LayoutInputs in;
    in.page = page;
    in.clientHeight = H2;
    if (auto it = app_.host.terminalTop.find(page); it != app_.host.terminalTop.end() && it->second && page == 1)
        in.configGridHeight = it->second();
    in.inputsHeaderHeight = inputsHeader_.apply(46);
    in.macrosHeaderHeight = 30;
    int y = terminalTop(in);
    if (page != 1)
        if (auto it = app_.host.terminalTop.find(page); it != app_.host.terminalTop.end() && it->second)
            y = std::max(30, std::min(it->second(), H2 - 110));
    termWidget_->setGeometry(10, y, std::max(0, W2 - 20), std::max(0, H2 - y - 10));

    for (auto& [p, w] : pages_) {
        const bool shown = p == page;
        if (p == 2 || p == 3) w->setGeometry(0, 25, W2, std::max(0, y - 40));
        else w->setGeometry(10, 30, std::max(0, W2 - 20), std::max(0, y - 40));
        w->setVisible(shown);
    }
    app_.view.termFlush();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    layoutWindow();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    layoutWindow();
}

void MainWindow::setOuterSize(int width, int height) {
    outerSize_ = QSize(width, height);
    outerSized_ = false;
    resize(outerSize_);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (outerSized_ || !outerSize_.isValid()) return;
    outerSized_ = true;
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() > 0 || frame.height() > 0) resize(outerSize_ - frame);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    timer_->stop();
    portClose(app_.link);
    netClose(app_.link);   // also cancels a connect in progress
    event->accept();
}
