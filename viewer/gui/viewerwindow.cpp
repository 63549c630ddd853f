/*
 * The program's main window: it finds the data file and folders, opens the settings store, sets up
 * a load worker, and builds the menus, the panel, the plot, the status strip and the reload
 * button. The worker reports through sinks that queue each call onto the window's own thread, and
 * every menu entry, button and worker notice ends up in command(id), which emits commandDone(id)
 * after every id. Menu texts are closures kept in texts_ and run again by applyTexts whenever the
 * language changes. A 10 ms timer drives tick. It flashes the reload button, notices when the file
 * has grown, starts delayed zoom loads, reloads after the text window of the data file goes away,
 * and notes the window size that closeEvent saves. The dialog and question hooks are public
 * std::function members, so they can be replaced without a modal dialog.
 */
#include "viewerwindow.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QUrl>

#include "core/catalogue_language.h"
#include "exporter.h"
#include "help_open.h"
#include "legendwidget.h"
#include "periodcontroller.h"
#include "platform/atomic_file.h"
#include "plotwidget.h"
#include "stripwidgets.h"
#include "texts.h"
#include "textwindow.h"

namespace vorn::viewer {
namespace {

constexpr const char* kMakerWebPage = "https://www.vornlog.example/";
// The Help texts from the suite's catalogue, in the window's language.

QFont screenFont(const char* family, int pixels) {
    // A pixel size instead of a point size keeps the font the same number of pixels high whatever
    // the screen's DPI.
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    return f;
}

// A negative width or height from the layout becomes 0, so a rect with w = -12 gives an empty
// widget rather than an invalid geometry.
void place(QWidget* w, const Rect& r) { w->setGeometry(r.x, r.y, std::max(0, r.w), std::max(0, r.h)); }

QString text(const char* key) { return QString::fromStdString(vdText(key)); }

// The text of key with its "%s" placeholders filled.
template <class... Args> QString textf(const char* key, const Args&... args) {
    // Each argument becomes a temporary UTF-8 QByteArray whose pointer is passed on; the
    // temporaries live until the end of the full expression, so the pointers stay valid for the
    // whole vdFormat call.
    return QString::fromStdString(vdFormat(key, QString(args).toUtf8().constData()...));
}

// The default window: wide enough for the panel and a legend of four columns, within the screen.
constexpr int kDefaultWidth = 1024, kDefaultHeight = 640;

}  // namespace

// The order matters: the settings are needed for the language, the page and the window size; the
// sinks must exist before the worker; and applyTexts needs reload_ and period_, so it runs only
// after buildChildren.
ViewerWindow::ViewerWindow(const QStringList& args) {
    setObjectName(QStringLiteral("flogM"));
    // 1. Names and the data file argument (made absolute before the directory changes).
    names_ = deriveProgramNames(args.isEmpty() ? std::string() : args[0].toStdString());
    if (args.size() > 1) {
        // The path is made absolute here because the current folder is changed below, which would
        // otherwise send a relative name to the wrong folder.
        path_ = stripQuotes(args[1].toStdString());
        if (!path_.empty()) path_ = QFileInfo(QString::fromStdString(path_)).absoluteFilePath().toStdString();
    }
    bareName_ = bareFileName(path_);
    exeDir_ = QCoreApplication::applicationDirPath().toStdString();

    // 2, 3. Text windows, directories; q.log belongs to the debug menu only.
    textview::TextraVer();
    // The start folder is taken before any change, because the settings file and View ini are read
    // from it and not from the data folder.
    startDir_ = QDir::currentPath().toStdString();
    // QDir::setCurrent leaves the folder unchanged when the target does not exist. From X, if
    // X/targets exists the second step resolves back to the same folder. Otherwise X/../targets is
    // tried.
    for (const char* dir : {"targets", "../targets"}) QDir::setCurrent(QDir::current().filePath(dir));
    dataDir_ = QDir::currentPath().toStdString();
    // A data folder holding vorndata.cpp turns on the debug menu, and q.log is removed so that
    // dumpTables, which appends, starts from an empty log.
    const bool debug = QFileInfo::exists(QDir(QString::fromStdString(dataDir_)).filePath("vorndata.cpp"));
    if (debug) QFile::remove(QDir(QString::fromStdString(dataDir_)).filePath("q.log"));
    // The settings file is startDir_/<lowerName>.ini, so a program named vorndata started in a
    // folder keeps vorndata.ini there.
    settings_ =
        std::make_unique<SettingsStore>(startDir_ + "/" + names_.lowerName + ".ini", names_.lowerName, dataDir_);
    // A public hook; sinks.applySettings reads this member at each call, so a replacement made
    // after construction still reaches the worker.
    applySettings = [this](const std::string& path, ColumnList& cols, PlotOptions& options) {
        settings_->apply(path, cols, options);
    };
    setTextLanguage(chooseLanguage(settings_->programValue("language")));
    // The page: landscape for a time plot unless the user chose otherwise.
    pagePrinter_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    pagePrinter_->setPageOrientation(settings_->programValue("orientation") == "portrait" ? QPageLayout::Portrait
                                                                                          : QPageLayout::Landscape);

    // Each sink except applySettings queues its work with Qt::QueuedConnection, so it runs later
    // in the window's event loop whatever thread calls it; arguments are captured by value,
    // because the caller's data may be gone by then.
    LoaderSinks sinks;
    sinks.statusText = [this](const std::string& s) {
        QString text = QString::fromStdString(s);
        QMetaObject::invokeMethod(
            this, [this, text] { setInfoText(text); }, Qt::QueuedConnection);
    };
    sinks.repaintPlot = [this](int flags) {
        QMetaObject::invokeMethod(
            this, [this, flags] { repaintPlot(flags); }, Qt::QueuedConnection);
    };
    sinks.busyPicture = [this](int state) {
        QMetaObject::invokeMethod(
            this, [this, state] { busy_->setState(state); }, Qt::QueuedConnection);
    };
    // A queued id is handled by command() later, which then emits commandDone for it.
    sinks.postCommand = [this](int id) {
        QMetaObject::invokeMethod(
            this, [this, id] { command(id); }, Qt::QueuedConnection);
    };
    // Unlike the other sinks, this one is not queued: it runs at once in the calling thread and
    // fills cols and options in place.
    sinks.applySettings = [this](const std::string& path, ColumnList& cols, PlotOptions& options) {
        if (applySettings) applySettings(path, cols, options);
    };
    worker_ = std::make_unique<LoadWorker>(std::move(sinks));

    // panel_ is read when the dialog opens, not now; it is still null here and is set by
    // buildChildren. PrintToFile lets the dialog offer a file as the target.
    printDialog = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, panel_);
        dialog.setOptions(QAbstractPrintDialog::PrintToFile);
        return dialog.exec() == QDialog::Accepted;
    };
    pageSetupDialog = [this](QPrinter& printer) {
        QPageSetupDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    askExportPath = [this](const QString& filter) {
        return QFileDialog::getSaveFileName(this, text("VdExport"), QString::fromStdString(dataDir_), filter);
    };
    askYesNo = [this](const QString& text) {
        return QMessageBox::question(this, QString::fromStdString(names_.name), text,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };

    // 4, 5. Window, menus, children, title.
    int width = 0, height = 0;
    // With nothing saved, width and height stay 0 and the defaults apply. On a screen with 1280 x
    // 720 free, that gives min(1024, 1240) x min(640, 640) = 1024 x 640; a saved size is used as
    // it is.
    settings_->loadWindowSize(width, height);
    sizeFromSettings_ = width > 0 && height > 0;
    if (width <= 0) width = kDefaultWidth;
    if (height <= 0) height = kDefaultHeight;
    if (!sizeFromSettings_) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect free = screen->availableGeometry();
            width = std::min(width, free.width() - 40);
            height = std::min(height, free.height() - 80);
        }
    }
    // Neither side goes below 400 x 300, even on a very small screen.
    resize(std::max(width, 400), std::max(height, 300));
    // An empty QSize can never equal a real window size, so a size from the settings makes
    // fitLegend do nothing.
    defaultSize_ = sizeFromSettings_ ? QSize() : size();
    buildMenus();
    // Entries added with check set are shown as ticks only and are not connected; updateDateMenu
    // sets them from the loaded data's date order.
    if (debug) {
        debugMenu_ = menuBar()->addMenu(QStringLiteral("debug"));
        auto add = [this](int id, const char* text, bool check = false) {
            QAction* a = debugMenu_->addAction(QString::fromUtf8(text));
            a->setCheckable(check);
            a->setObjectName(QStringLiteral("id%1").arg(id));
            actions_[id] = a;
            if (!check) connect(a, &QAction::triggered, this, [this, id] { command(id); });
        };
        add(CmdInvAll, "Inv P all");
        add(CmdInvX, "Inv P -x");
        add(CmdDump, "Dump milestone");
        add(CmdDateYmd, "Date yyyy:mm:dd", true);
        add(CmdDateDmy, "Date dd/mm/yyyy", true);
        add(CmdDateMdy, "Date mm/dd/yyyy", true);
    }
    buildChildren();
    applyTexts();
    rebuildRecentFiles();

    // ticks_ counts these 10 ms steps, and tick uses them for its slower work.
    connect(&timer_, &QTimer::timeout, this, &ViewerWindow::tick);
    timer_.start(10);
}

ViewerWindow::~ViewerWindow() {
    // The timer stops first, so that tick cannot reach the worker while it is being destroyed.
    timer_.stop();
    worker_.reset();  // joins the worker before the widgets its sinks reach go away
    if (ascii_) ascii_->close();
}

// Without a file, the first recent entry is opened; when the recent list is empty openRecent
// returns at once, but commandDone is still emitted.
void ViewerWindow::start() {
    if (!path_.empty()) startFullLoad();
    else
        command(CmdRecentFirst);
}

// Returns null for any id with no entry, for example recent slots past the end of the list, or
// debug ids outside debug mode.
QAction* ViewerWindow::menuAction(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// Every menu of the window is built here; each entry's text is a catalogue key, set again by
// applyTexts when the language changes.
void ViewerWindow::buildMenus() {
    // Each entry is stored in actions_ under its id and sends that id to command(). With a key, a
    // setter joins texts_; with arg, the text is formatted, so VdViewIni with "vorndata" gives
    // "View vorndata.ini" in English.
    auto add = [this](QWidget* menu, int id, const char* key, const QString& arg = QString()) {
        QAction* a = new QAction(menu);
        a->setObjectName(QStringLiteral("id%1").arg(id));
        menu->addAction(a);
        actions_[id] = a;
        connect(a, &QAction::triggered, this, [this, id] { command(id); });
        if (key) texts_.push_back([a, key, arg] { a->setText(arg.isNull() ? text(key) : textf(key, arg)); });
        return a;
    };
    // The title stays empty until applyTexts runs its setter; a null parent puts the menu on the
    // menu bar.
    auto menu = [this](QMenu* parent, const char* key) {
        QMenu* m = parent ? parent->addMenu(QString()) : menuBar()->addMenu(QString());
        texts_.push_back([m, key] { m->setTitle(text(key)); });
        return m;
    };
    const QString lower = QString::fromStdString(names_.lowerName);
    fileMenu_ = menu(nullptr, "VdMenFile");
    add(fileMenu_, CmdOpen, "VdOpen");
    add(fileMenu_, CmdViewAscii, "VdViewAscii");
    add(fileMenu_, CmdEraseData, "VdEraseData");
    fileMenu_->addSeparator();
    add(fileMenu_, CmdEraseIni, nullptr);  // named after the file: updateTitle
    add(fileMenu_, CmdViewIni, "VdViewIni", lower);
    add(fileMenu_, CmdSaveDefault, "VdSaveDefault");
    add(fileMenu_, CmdEraseDefault, "VdEraseDefault");
    fileMenu_->addSeparator();
    add(fileMenu_, CmdExportCsv, "VdExportCsv");
    add(fileMenu_, CmdExportPng, "VdExportPng");
    add(fileMenu_, CmdExportPdf, "VdExportPdf");
    fileMenu_->addSeparator();
    // These entries are bare actions on the menu bar, so they appear as clickable titles between
    // File and View.
    QMenuBar* bar = menuBar();
    add(bar, CmdZoomNow, "VdZoom");
    add(bar, CmdPageSetup, "VdPageSetup");
    add(bar, CmdShowAll, "VdAll");
    add(bar, CmdPrint, "VdPrint");

    QMenu* view = menu(nullptr, "VdMenView");
    QAction* panel = add(view, CmdPanel, "VdPanel");
    panel->setCheckable(true);
    panel->setChecked(panelShown_);
    QMenu* languages = menu(view, "VdMenLanguage");
    // A QActionGroup is exclusive by default, so checking one language unchecks the other two.
    auto* group = new QActionGroup(languages);
    const struct {
        int id;
        // These names have no catalogue key, so applyTexts never changes them.
        const char* name;  // each language under its own name
    } kLanguages[] = {{CmdLanguageEnglish, "English"}, {CmdLanguageFrench, "Français"}, {CmdLanguageGerman, "Deutsch"}};
    for (const auto& l : kLanguages) {
        QAction* a = add(languages, l.id, nullptr);
        a->setText(QString::fromUtf8(l.name));
        a->setCheckable(true);
        group->addAction(a);
    }

    // Other program names get no Help menu, and menuAction returns null for its ids.
    if (names_.lowerName == "vorndata") {
        QMenu* help = menu(nullptr, "VdMenHelp");
        add(help, CmdGuide, "MhGuide");
        add(help, CmdManual, nullptr)->setText(QStringLiteral("vornlog.pdf"));
        add(help, CmdWebPage, nullptr)->setText(QString::fromLatin1(kMakerWebPage));
        help->addSeparator();
        add(help, CmdAbout1, nullptr)->setText(QStringLiteral("VornLog"));
        add(help, CmdAbout2, "VdLoggers");
    }
}

// Any language other than 'f' or 'd', such as 'e', checks English. reload_ is used without a null
// check, so this must not run before buildChildren.
void ViewerWindow::applyTexts() {
    for (const auto& set : texts_) set();
    const char language = textLanguage();
    if (QAction* a = menuAction(CmdLanguageEnglish)) a->setChecked(language != 'f' && language != 'd');
    if (QAction* a = menuAction(CmdLanguageFrench)) a->setChecked(language == 'f');
    if (QAction* a = menuAction(CmdLanguageGerman)) a->setChecked(language == 'd');
    if (period_) period_->applyTexts();
    reload_->setText(QString::fromUtf8(reloadButtonText(ticks_)));
    updateTitle();
    // Plot text drawn from the catalogue is redrawn only when a file has columns.
    if (!doc_.columns.empty()) plot_->update();  // the statistics lines
}

// The language changes first so that applyTexts uses it; if saving fails, the error is shown, but
// this window still switches.
void ViewerWindow::setLanguage(char language) {
    setTextLanguage(language);
    std::string error;
    if (!settings_->saveProgramValue("language", std::string(1, language), error))
        setInfoText(QString::fromStdString(error));
    applyTexts();
}

QPageLayout ViewerWindow::pageLayout() const { return pagePrinter_->pageLayout(); }

// Nothing changes in the settings when the hook is missing or the dialog is cancelled; only the
// orientation is saved, and other page choices last only while the window lives.
void ViewerWindow::pageSetup() {
    if (!pageSetupDialog || !pageSetupDialog(*pagePrinter_)) return;
    std::string error;
    const bool portrait = pagePrinter_->pageLayout().orientation() == QPageLayout::Portrait;
    if (!settings_->saveProgramValue("orientation", portrait ? "portrait" : "landscape", error))
        setInfoText(QString::fromStdString(error));
}

void ViewerWindow::buildChildren() {
    central_ = new QWidget(this);
    setCentralWidget(central_);
    // The filter catches the central widget's resizes so that layoutChildren can place the
    // children again.
    central_->installEventFilter(this);

    panel_ = new QWidget(central_);
    panel_->setObjectName(QStringLiteral("id100"));
    panel_->setProperty("windowClass", QStringLiteral("flogS"));
    panel_->setAutoFillBackground(true);

    info_ = new QPlainTextEdit(panel_);
    info_->setObjectName(QStringLiteral("id200"));
    info_->setReadOnly(true);
    info_->setFont(screenFont("Courier New", 12));
    // A fixed place inside the panel, which the layout positions as a whole.
    info_->setGeometry(5, 0, 200, 54);

    busy_ = new BusyPicture(panel_);
    busy_->setGeometry(5, 54, 32, 32);

    legend_ = new LegendWidget(panel_);

    plot_ = new PlotWidget(&doc_, central_);
    // A paint that wants a zoom only tells the delay; tick starts the zoom load once
    // zoomDelay_.tick() reports that it is due.
    connect(plot_, &PlotWidget::zoomWanted, this, [this] { zoomDelay_.paintWantsZoom(); });
    // The period controller works on doc_ and reaches back into the window only through these
    // three hooks.
    period_ = new PeriodController(doc_, plot_, panel_, legend_, this);
    period_->repaint = [this](int flags) { repaintPlot(flags); };
    period_->armZoomDelay = [this] { zoomDelay_.arm(); };
    period_->stopZoomLoad = [this] { worker_->stopZoomLoad(); };

    status_ = new StatusStrip(central_);
    status_->setFont(plotFont());
    connect(plot_, &PlotWidget::hoverChanged, this,
            [this](const HoverInfo& h) { status_->setHover(h, doc_.columns, doc_.data.hasMilliseconds); });

    reload_ = new ReloadButton(central_);
    reload_->setFont(screenFont("Courier New", 12));
    reload_->setText(QString::fromUtf8(reloadButtonText(0)));
    connect(reload_, &QAbstractButton::clicked, this, [this] { command(CmdReload); });
    // Places the children once at the starting size; later places come from the resize filter and
    // the panel switch.
    layoutChildren();
}

bool ViewerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == central_ && event->type() == QEvent::Resize) layoutChildren();
    // The event is always passed on, so the central widget still handles its own resize.
    return QMainWindow::eventFilter(watched, event);
}

void ViewerWindow::layoutChildren() {
    if (!central_) return;
    MainLayout m = computeMainLayout(central_->width(), central_->height(), panelShown_);
    place(panel_, m.panel);
    // Visibility follows the computed layout, not panelShown_ directly.
    panel_->setVisible(m.panelVisible);
    place(plot_, m.plot);
    place(legend_, m.legend);
    place(reload_, m.reload);
    place(status_, m.status);
}

void ViewerWindow::resizeEvent(QResizeEvent* e) { QMainWindow::resizeEvent(e); }

// Closing stops when any visible text window refuses to close, and then nothing is saved.
// Otherwise file settings and the window size are saved before accepting.
void ViewerWindow::closeEvent(QCloseEvent* e) {
    // Text windows close with the program; one whose edits the user keeps open keeps it open.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* text = qobject_cast<textview::TextWindow*>(top);
        if (text && text->isVisible() && !text->close()) {
            e->ignore();
            return;
        }
    }
    saveFileSettings(false);
    std::string error;
    // noted_ holds the last size seen while the window was neither minimized nor maximized, so
    // closing a maximized window saves its normal size.
    if (!settings_->saveWindowSize(noted_.isValid() ? noted_.width() : width(),
                                   noted_.isValid() ? noted_.height() : height(), error))
        setInfoText(QString::fromStdString(error));
    e->accept();
}

void ViewerWindow::updateTitle() {
    // Without a file, the settings name is empty, so the title and the erase entry carry no file
    // name; with log.adc the entry reads, for example, "Erase log.adc.ini".
    std::string settings = path_.empty() ? std::string() : settingsName(path_, dataDir_);
    setWindowTitle(QString::fromStdString(vorn::viewer::windowTitle(names_, settings)));
    if (QAction* a = menuAction(CmdEraseIni)) a->setText(textf("VdEraseIni", QString::fromStdString(settings)));
}

QString ViewerWindow::infoText() const { return info_->toPlainText(); }

void ViewerWindow::setInfoText(const QString& text) {
    // At most 500 characters are shown, and CR LF pairs become single line breaks.
    QString t = text.left(500);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    info_->setPlainText(t);
}

void ViewerWindow::pullSnapshot() {
    // Only a merge that reports a new scan unfixes the step and tells the period controller.
    if (mergeSnapshot(doc_, worker_->snapshot()) == MergeNewScan) {
        doc_.view.stepFixed = false;
        period_->newScan();
    }
}

void ViewerWindow::repaintPlot(int flags) {
    pullSnapshot();
    if (flags & RepaintNewStep) doc_.view.stepFixed = false;
    plot_->update();
}

void ViewerWindow::startFullLoad() {
    // Without a path, nothing is requested from the worker.
    if (path_.empty()) return;
    worker_->requestFullLoad(path_);
}

// Every id, known or not, ends with commandDone(id), even when a case returns early inside a
// helper or the user cancels.
void ViewerWindow::command(int id) {
    switch (id) {
    case CmdOpen: {
        // The open file's settings are saved before the dialog, so they are kept even when another
        // file is chosen.
        saveFileSettings(false);
        QString file = QFileDialog::getOpenFileName(this, text("VdOpen"), QString::fromStdString(dataDir_),
                                                    QStringLiteral("*.adc;;*.*"));
        if (file.isEmpty()) break;
        path_ = stripQuotes(file.toStdString());
        bareName_ = bareFileName(path_);
        updateTitle();
        command(CmdReload);
        break;
    }
    case CmdReload:
        // Both fields are cleared together; if asciiOpen_ stayed set, tick would see no window and
        // reload a second time.
        ascii_ = nullptr;  // forgotten: its closing no longer reloads
        asciiOpen_ = false;
        doc_.formatWarningShown = false;
        reload_->hide();
        startFullLoad();
        break;
    case CmdViewAscii:
        if (!path_.empty()) openAsciiWindow();
        break;
    case CmdEraseData:
        eraseData();
        break;
    case CmdEraseIni:
        // The file's settings section is erased, and the reload shows the file again without it.
        saveFileSettings(true);
        startFullLoad();
        break;
    case CmdSaveDefault:
    case CmdEraseDefault: {
        std::string error;
        // Saving and erasing the default share one call; the id alone chooses erase.
        if (!settings_->saveDefault(doc_.columns, doc_.options, id == CmdEraseDefault, error))
            setInfoText(QString::fromStdString(error));
        rebuildRecentFiles();
        break;
    }
    case CmdViewIni:
        // The settings file is read from the start folder, because the current folder may have
        // moved to the data folder.
        openTextWindow(
            QDir(QString::fromStdString(startDir_)).filePath(QString::fromStdString(names_.lowerName) + ".ini"),
            QString());
        break;
    case CmdZoomNow:
        // Loads the range now shown, without waiting for the zoom delay.
        worker_->requestZoomLoad(doc_.view.viewStart, doc_.view.viewSpan);
        break;
    case CmdPageSetup:
        pageSetup();
        break;
    case CmdPanel:
        panelShown_ = !panelShown_;
        if (QAction* a = menuAction(CmdPanel)) a->setChecked(panelShown_);
        layoutChildren();
        break;
    case CmdLanguageEnglish:
        setLanguage('e');
        break;
    case CmdLanguageFrench:
        setLanguage('f');
        break;
    case CmdLanguageGerman:
        setLanguage('d');
        break;
    case CmdShowAll:
        period_->showAll();
        break;
    case CmdPrint:
        print();
        break;
    case CmdExportCsv:
    case CmdExportPng:
    case CmdExportPdf:
        exportShown(id);
        break;
    case CmdManual:
        openManual();
        break;
    case CmdGuide:
        if (const HelpOpen r = openUserGuide(exeDir_, viewerCatalogue()); !r.ok)
            setInfoText(QString::fromStdString(r.message));
        break;
    case CmdWebPage:
        QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerWebPage)));
        break;
    case CmdInvAll:
        repaintPlot(15);
        break;
    case CmdInvX:
        repaintPlot(13);
        break;
    case CmdDump:
        if (debugMenu_) dumpTables();
        break;
    // After a full load, the legend is rebuilt and fitted, then the zoom-load steps below also
    // run, so the snapshot is pulled twice.
    case CmdFullLoadDone:
        pullSnapshot();
        period_->rebuildLegend();
        fitLegend();
        [[fallthrough]];
    case CmdZoomLoadDone:
        pullSnapshot();
        period_->showFields();
        updateDateMenu();
        if (formatWarningDue(doc_)) showFormatWarning();
        plot_->update();
        break;
    case CmdRecentFirst:
    case CmdRecentFirst + 1:
    case CmdRecentFirst + 2:
    case CmdRecentFirst + 3:
    case CmdRecentFirst + 4:
    case CmdRecentFirst + 5:
    case CmdRecentFirst + 6:
    case CmdRecentLast:
        // The offset from CmdRecentFirst is the list index, so CmdRecentFirst + 2 opens the third
        // entry.
        openRecent(id - CmdRecentFirst);
        break;
    case CmdDropMarkers:
        pullSnapshot();
        period_->rebuildLegend();
        plot_->update();
        break;
    default:
        break;
    }
    // Tests wait for this signal with a QSignalSpy to know that a command, including one posted by
    // the worker, has been handled.
    emit commandDone(id);
}

void ViewerWindow::tick() {
    ++ticks_;
    // Every 70 ticks, about 0.7 s at 10 ms a tick, the button text is refreshed and the file size
    // is checked; without a file the size counts as 0.
    if (ticks_ % 70 == 0) {
        reload_->setText(QString::fromUtf8(reloadButtonText(ticks_)));
        std::int64_t now = path_.empty() ? 0 : QFileInfo(QString::fromStdString(path_)).size();
        if (fileHasGrown(doc_.data.loadedLength, now)) {
            reload_->show();
            reload_->update();
        } else {
            reload_->hide();
        }
    }
    if (zoomDelay_.tick()) worker_->requestZoomLoad(doc_.view.viewStart, doc_.view.viewSpan);
    if (asciiOpen_ && !ascii_) {
        asciiOpen_ = false;
        // Reached only when the data file's text window is gone but was still marked open.
        startFullLoad();  // the user may have edited the file there
    }
    // A minimized or maximized size is never noted, so closeEvent saves the last normal size.
    if (!isMinimized() && !isMaximized()) noted_ = size();
}

namespace {

// A text window as wide as its longest line and as high as its lines (within most of the
// screen, at least a readable minimum); the user may resize it.
void sizeToText(textview::TextWindow* w) {
    // For example, with a line spacing of 16 and 100 lines, the height is (60 + 4) * 16 + 40 =
    // 1064, which is then cut to 80% of the free height. Tabs count as 8 spaces, and only the
    // first 2000 lines are measured. The result stays between 480 x 320 and 90% x 80% of the free
    // screen; without a screen, 1024 x 768 is assumed.
    const QFontMetrics fm(w->editor()->font());
    const QStringList lines = w->text().split(QLatin1Char('\n'));
    int widest = 0;
    for (qsizetype i = 0; i < lines.size() && i < 2000; ++i)
        widest = std::max(
            widest, fm.horizontalAdvance(QString(lines[i]).replace(QLatin1Char('\t'), QStringLiteral("        "))));
    QSize want(widest + 8 * fm.averageCharWidth() + 40,
               int(std::min<qsizetype>(lines.size(), 60) + 4) * fm.lineSpacing() + 40);
    QRect free(0, 0, 1024, 768);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) free = screen->availableGeometry();
    want = want.boundedTo(QSize(free.width() * 9 / 10, free.height() * 8 / 10)).expandedTo(QSize(480, 320));
    w->resize(want);
}

}  // namespace

void ViewerWindow::fitLegend() {
    // The first file shown in a window of the default size: wide enough for its whole legend.
    // A size from the settings or from the user stays as it is.
    if (legendFitted_ || size() != defaultSize_ || isMaximized() || isFullScreen()) return;
    // Marked before the checks below, so the fit is tried only once, even when no growth is
    // needed.
    legendFitted_ = true;
    // The layout is computed as if the panel were shown, whatever panelShown_ holds.
    const MainLayout m = computeMainLayout(central_->width(), central_->height(), true);
    const int need = m.legend.x + kLegendBlockWidth * int(doc_.columns.size()) + 10;
    if (need <= central_->width()) return;
    // If the legend needs 1100 and the central widget is 1000 wide, grow is 100, but never more
    // than the screen's free width minus 20 minus the current frame width.
    int grow = need - central_->width();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        grow = std::min(grow, std::max(0, screen->availableGeometry().width() - 20 - frameGeometry().width()));
    if (grow > 0) resize(width() + grow, height());
}

// An empty path gives an empty window; a file that fails to load shows nothing. These windows are
// not tracked, so closing them does not reload.
void ViewerWindow::openTextWindow(const QString& path, const QString& title) {
    auto* w = new textview::TextWindow;
    if (!path.isEmpty() && !w->loadFile(path)) {
        delete w;  // silently not shown
        return;
    }
    w->setWindowTitle(title.isEmpty() ? path : title);
    sizeToText(w);
    w->show();
}

void ViewerWindow::openAsciiWindow() {
    auto* w = new textview::TextWindow;
    const QString path = QString::fromStdString(path_);
    if (!w->loadFile(path)) {
        delete w;
        return;
    }
    w->setWindowTitle(path);
    sizeToText(w);
    w->show();
    // Tracked so that tick reloads the data once this window is gone.
    ascii_ = w;
    asciiOpen_ = true;
}

void ViewerWindow::showFormatWarning() {
    // Set before showing, so the warning appears once per load; CmdReload clears it again.
    doc_.formatWarningShown = true;
    auto* w = new textview::TextWindow;
    w->setText(QString::fromStdString(formatWarningText(*doc_.data.formats, path_)));
    w->setWindowTitle(text("VdError"));
    sizeToText(w);
    w->show();
}

void ViewerWindow::eraseData() {
    if (path_.empty()) return;
    const QString path = QString::fromStdString(path_);
    if (!askYesNo || !askYesNo(textf("VdAskErase", path))) return;
    // The worker stops before the file is truncated, and the full load after it rereads the now
    // empty file.
    worker_->stopAndWait();  // the worker holds the file no more
    // Emptied in place: a logger that holds the file open for appending goes on writing into it.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        setInfoText(textf("VdErrErase", path, f.errorString()));
        return;
    }
    f.close();
    startFullLoad();
}

void ViewerWindow::dumpTables() {
    std::string out;
    auto dump = [&](const char* tag, const SlotTable* t) {
        // A null table gives "slots:0 cols:0". No more slots than the capacity are listed, each
        // with its time and the mean of its first column.
        int n = t ? std::min(t->count(), t->capacity()) : 0;
        out +=
            std::string(tag) + ": slots:" + std::to_string(n) + " cols:" + std::to_string(t ? t->columns() : 0) + "\n";
        for (int i = 0; i < n; ++i) {
            double mean = t->columns() > 0 ? t->cells(i)[0].mean : 0.0;
            out += std::string(tag) + ": " + formatTimeLong(t->time(i), doc_.data.hasMilliseconds) + " " +
                   formatShort(mean) + "\n";
        }
    };
    dump("ms", doc_.data.overview.get());
    dump("sc", doc_.data.zoom.get());
    const QString path = QDir(QString::fromStdString(dataDir_)).filePath(QStringLiteral("q.log"));
    QByteArray old;
    // The old log is read and written back with the new lines added, so each dump appends while
    // the file is still replaced in one step.
    if (QFile f(path); f.open(QIODevice::ReadOnly)) old = f.readAll();
    writeFileAtomically(path.toStdString(), old.toStdString() + out);
}

void ViewerWindow::openManual() {
    const std::vector<std::string> candidates = manualCandidates(exeDir_);
    // The first candidate that exists and that the desktop opens wins; otherwise the message names
    // where the first candidate belongs.
    for (const std::string& candidate : candidates) {
        QString p = QString::fromStdString(candidate);
        if (QFileInfo::exists(p) && QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath())))
            return;
    }
    // Not there (or nothing shows it): say where the maker's PDF belongs.
    setInfoText(QString::fromStdString(openBoardManual(candidates.front(), viewerCatalogue()).message));
}

void ViewerWindow::saveFileSettings(bool erase) {
    std::string error;
    if (!settings_->saveFile(path_, doc_.columns, doc_.options, erase, error))
        setInfoText(QString::fromStdString(error));
    // The recent list is rebuilt because saving may change it.
    rebuildRecentFiles();
}

void ViewerWindow::rebuildRecentFiles() {
    // Old recent entries are removed and deleted first, so that stale ids do not stay in actions_.
    for (int id = CmdRecentFirst; id <= CmdRecentLast; ++id) {
        if (QAction* a = menuAction(id)) {
            fileMenu_->removeAction(a);
            delete a;
            actions_.erase(id);
        }
    }
    const std::vector<std::string> recent = settings_->recentFiles();
    for (int n = 0; n < int(recent.size()); ++n) {
        const int id = CmdRecentFirst + n;
        // New entries go at the end of the File menu after its last separator, with consecutive
        // ids from CmdRecentFirst.
        QAction* a = fileMenu_->addAction(QString::fromLocal8Bit(recent[std::size_t(n)].c_str()));
        a->setObjectName(QStringLiteral("id%1").arg(id));
        actions_[id] = a;
        connect(a, &QAction::triggered, this, [this, id] { command(id); });
    }
}

void ViewerWindow::openRecent(int n) {
    const std::vector<std::string> recent = settings_->recentFiles();
    // Out-of-range or empty entries do nothing; the open file's settings are saved only for a real
    // switch.
    if (n < 0 || n >= int(recent.size()) || recent[std::size_t(n)].empty()) return;
    saveFileSettings(false);
    // The current folder goes back to the data folder before the entry is turned into a path.
    QDir::setCurrent(QString::fromStdString(dataDir_));
    path_ = settings_->recentPath(recent[std::size_t(n)]);
    bareName_ = bareFileName(path_);
    updateTitle();
    command(CmdReload);
}

void ViewerWindow::print() {
    QPrinter printer(QPrinter::HighResolution);
    // Copies the layout chosen in page set-up, so that printing does not change pagePrinter_.
    printer.setPageLayout(pagePrinter_->pageLayout());
    printer.setDocName(QString::fromStdString(names_.name + " " + std::to_string(kViewerVersion) + " " + bareName_));
    printer.setCopyCount(1);
    const QString here = QDir::currentPath();
    const bool accepted = printDialog && printDialog(printer);
    // The current folder is put back after the dialog, whatever the dialog did to it.
    QDir::setCurrent(here);
    if (!accepted) return;
    // The busy picture shows printing for the length of printPage, which runs in the window's
    // thread.
    busy_->setState(BusyPrinting);
    PrintRequest r;
    r.data = &doc_.data;
    r.columns = &doc_.columns;
    r.options = doc_.options;
    r.view = doc_.view;
    r.bareName = bareName_;
    std::string error;
    if (!printPage(printer, r, error)) setInfoText(QString::fromStdString(error));
    busy_->setState(BusyNone);
}

void ViewerWindow::exportShown(int id) {
    const QString filter = id == CmdExportCsv   ? QStringLiteral("*.csv")
                           : id == CmdExportPng ? QStringLiteral("*.png")
                                                : QStringLiteral("*.pdf");
    const QString out = askExportPath ? askExportPath(filter) : QString();
    // A cancelled dialog or a window with no file writes nothing.
    if (out.isEmpty() || path_.empty()) return;
    std::string error;
    bool ok = true;
    const ViewState& v = doc_.view;
    PrintRequest r;
    r.data = &doc_.data;
    r.columns = &doc_.columns;
    r.options = doc_.options;
    r.view = v;
    r.bareName = bareName_;
    r.page = pagePrinter_->pageLayout();
    if (id == CmdExportCsv) {
        // The CSV holds only the time range now shown, from viewStart to viewStart + viewSpan.
        ok = exportCsvFile(out.toStdString(), doc_.data, doc_.columns, v.viewStart, v.viewStart + v.viewSpan, error);
    } else if (id == CmdExportPng) {
        const QImage page = pageImage(r, kExportPngDpi, error);
        // The PNG is written only when rendering the page reported no error.
        ok = error.empty() && exportPngFile(out.toStdString(), page, error);
    } else {
        ok = exportPdfFile(out.toStdString(), r, error);
    }
    if (!ok) setInfoText(QString::fromStdString(error));
}

void ViewerWindow::updateDateMenu() {
    // Outside debug mode the date entries do not exist.
    if (!debugMenu_) return;
    const int order = doc_.data.dateOrder;
    if (QAction* a = menuAction(CmdDateYmd)) a->setChecked(order == OrderYearFirst);
    if (QAction* a = menuAction(CmdDateDmy)) a->setChecked(order == OrderDayFirst);
    if (QAction* a = menuAction(CmdDateMdy)) a->setChecked(order == OrderMonthFirst);
}

}  // namespace vorn::viewer
