#include "viewerwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

#include "exporter.h"
#include "help_open.h"
#include "legendwidget.h"
#include "periodcontroller.h"
#include "platform/atomic_file.h"
#include "plotwidget.h"
#include "stripwidgets.h"
#include "textwindow.h"

namespace vorn::viewer {
namespace {

constexpr const char* kMakerWebPage = "https://www.vornlog.example/";
// The Help texts from the suite's catalogue, in the window's language.
const Catalogue kGuideTexts{'f', "VornLog"};

QFont screenFont(const char* family, int pixels) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    return f;
}

void place(QWidget* w, const Rect& r) { w->setGeometry(r.x, r.y, std::max(0, r.w), std::max(0, r.h)); }

}  // namespace

ViewerWindow::ViewerWindow(const QStringList& args) {
    setObjectName(QStringLiteral("flogM"));
    // 1. Names and the data file argument (made absolute before the directory changes).
    names_ = deriveProgramNames(args.isEmpty() ? std::string() : args[0].toStdString());
    if (args.size() > 1) {
        path_ = stripQuotes(args[1].toStdString());
        if (!path_.empty()) path_ = QFileInfo(QString::fromStdString(path_)).absoluteFilePath().toStdString();
    }
    bareName_ = bareFileName(path_);
    exeDir_ = QCoreApplication::applicationDirPath().toStdString();

    // 2, 3. Text windows, directories; q.log belongs to the debug menu only.
    textview::TextraVer();
    startDir_ = QDir::currentPath().toStdString();
    for (const char* dir : {"targets", "../targets"}) QDir::setCurrent(QDir::current().filePath(dir));
    dataDir_ = QDir::currentPath().toStdString();
    const bool debug = QFileInfo::exists(QDir(QString::fromStdString(dataDir_)).filePath("vorndata.cpp"));
    if (debug) QFile::remove(QDir(QString::fromStdString(dataDir_)).filePath("q.log"));
    settings_ =
        std::make_unique<SettingsStore>(startDir_ + "/" + names_.lowerName + ".ini", names_.lowerName, dataDir_);
    applySettings = [this](const std::string& path, ColumnList& cols, PlotOptions& options) {
        settings_->apply(path, cols, options);
    };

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
    sinks.postCommand = [this](int id) {
        QMetaObject::invokeMethod(
            this, [this, id] { command(id); }, Qt::QueuedConnection);
    };
    sinks.applySettings = [this](const std::string& path, ColumnList& cols, PlotOptions& options) {
        if (applySettings) applySettings(path, cols, options);
    };
    worker_ = std::make_unique<LoadWorker>(std::move(sinks));

    printDialog = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, panel_);
        dialog.setOptions(QAbstractPrintDialog::PrintToFile);
        return dialog.exec() == QDialog::Accepted;
    };
    askExportPath = [this](const QString& filter) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Exporter"), QString::fromStdString(dataDir_), filter);
    };
    askYesNo = [this](const QString& text) {
        return QMessageBox::question(this, QString::fromStdString(names_.name), text,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };

    // 4, 5. Window, menus, children, title.
    int width = 674, height = 480;
    settings_->loadWindowSize(width, height);
    resize(width, height);
    buildMenus();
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
    updateTitle();
    rebuildRecentFiles();

    connect(&timer_, &QTimer::timeout, this, &ViewerWindow::tick);
    timer_.start(10);
}

ViewerWindow::~ViewerWindow() {
    timer_.stop();
    worker_.reset();  // joins the worker before the widgets its sinks reach go away
    if (ascii_) ascii_->close();
}

void ViewerWindow::start() {
    if (!path_.empty()) startFullLoad();
    else
        command(CmdRecentFirst);
}

QAction* ViewerWindow::menuAction(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void ViewerWindow::buildMenus() {
    auto add = [this](QWidget* menu, int id, const QString& text) {
        QAction* a = new QAction(text, menu);
        a->setObjectName(QStringLiteral("id%1").arg(id));
        menu->addAction(a);
        actions_[id] = a;
        connect(a, &QAction::triggered, this, [this, id] { command(id); });
        return a;
    };
    const QString lower = QString::fromStdString(names_.lowerName);
    fileMenu_ = menuBar()->addMenu(QStringLiteral("Fichier"));
    add(fileMenu_, CmdOpen, QStringLiteral("Ouvrir"));
    add(fileMenu_, CmdViewAscii, QStringLiteral("Voir données ASCII"));
    add(fileMenu_, CmdEraseData, QStringLiteral("Effacer données"));
    fileMenu_->addSeparator();
    add(fileMenu_, CmdEraseIni, QStringLiteral("Effacer *.ini"));
    add(fileMenu_, CmdViewIni, QStringLiteral("Voir %1.ini").arg(lower));
    add(fileMenu_, CmdSaveDefault, QStringLiteral("Enregistrer comme .ini par defaut"));
    add(fileMenu_, CmdEraseDefault, QStringLiteral("Effacer .ini par defaut"));
    fileMenu_->addSeparator();
    add(fileMenu_, CmdExportCsv, QStringLiteral("Exporter CSV"));
    add(fileMenu_, CmdExportPng, QStringLiteral("Exporter PNG"));
    add(fileMenu_, CmdExportPdf, QStringLiteral("Exporter PDF"));
    fileMenu_->addSeparator();
    QMenuBar* bar = menuBar();
    add(bar, CmdZoomNow, QStringLiteral("Loupe"));
    add(bar, CmdPageLayout, QStringLiteral("Mise en Page"));
    add(bar, CmdShowAll, QStringLiteral("tout"));
    add(bar, CmdPrint, QStringLiteral("Imprimer"));
    if (names_.lowerName == "vorndata") {
        QMenu* help = bar->addMenu(QStringLiteral("Aide"));
        add(help, CmdGuide, QString::fromStdString(msgText(kGuideTexts, "MhGuide")));
        add(help, CmdManual, QStringLiteral("vornlog.pdf"));
        add(help, CmdWebPage, QString::fromLatin1(kMakerWebPage));
        help->addSeparator();
        add(help, CmdAbout1, QStringLiteral("VornLog"));
        add(help, CmdAbout2, QStringLiteral("Enregistreurs de données"));
    }
}

void ViewerWindow::buildChildren() {
    central_ = new QWidget(this);
    setCentralWidget(central_);
    central_->installEventFilter(this);

    panel_ = new QWidget(central_);
    panel_->setObjectName(QStringLiteral("id100"));
    panel_->setProperty("windowClass", QStringLiteral("flogS"));
    panel_->setAutoFillBackground(true);

    info_ = new QPlainTextEdit(panel_);
    info_->setObjectName(QStringLiteral("id200"));
    info_->setReadOnly(true);
    info_->setFont(screenFont("Courier New", 12));
    info_->setGeometry(5, 0, 200, 54);

    busy_ = new BusyPicture(panel_);
    busy_->setGeometry(5, 54, 32, 32);

    legend_ = new LegendWidget(panel_);

    plot_ = new PlotWidget(&doc_, central_);
    connect(plot_, &PlotWidget::zoomWanted, this, [this] { zoomDelay_.paintWantsZoom(); });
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
    layoutChildren();
}

bool ViewerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == central_ && event->type() == QEvent::Resize) layoutChildren();
    return QMainWindow::eventFilter(watched, event);
}

void ViewerWindow::layoutChildren() {
    if (!central_) return;
    MainLayout m = computeMainLayout(central_->width(), central_->height(), pageLayout_);
    place(panel_, m.panel);
    panel_->setVisible(m.panelVisible);
    place(plot_, m.plot);
    place(legend_, m.legend);
    place(reload_, m.reload);
    place(status_, m.status);
}

void ViewerWindow::resizeEvent(QResizeEvent* e) { QMainWindow::resizeEvent(e); }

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
    if (!settings_->saveWindowSize(noted_.isValid() ? noted_.width() : width(),
                                   noted_.isValid() ? noted_.height() : height(), error))
        setInfoText(QString::fromStdString(error));
    e->accept();
}

void ViewerWindow::updateTitle() {
    std::string settings = path_.empty() ? std::string() : settingsName(path_, dataDir_);
    setWindowTitle(QString::fromStdString(vorn::viewer::windowTitle(names_, settings)));
    if (QAction* a = menuAction(CmdEraseIni))
        a->setText(QStringLiteral("Effacer %1.ini").arg(QString::fromStdString(settings)));
}

QString ViewerWindow::infoText() const { return info_->toPlainText(); }

void ViewerWindow::setInfoText(const QString& text) {
    QString t = text.left(500);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    info_->setPlainText(t);
}

void ViewerWindow::pullSnapshot() {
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
    if (path_.empty()) return;
    worker_->requestFullLoad(path_);
}

void ViewerWindow::command(int id) {
    switch (id) {
    case CmdOpen: {
        saveFileSettings(false);
        QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir"), QString::fromStdString(dataDir_),
                                                    QStringLiteral("*.adc;;*.*"));
        if (file.isEmpty()) break;
        path_ = stripQuotes(file.toStdString());
        bareName_ = bareFileName(path_);
        updateTitle();
        command(CmdReload);
        break;
    }
    case CmdReload:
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
        saveFileSettings(true);
        startFullLoad();
        break;
    case CmdSaveDefault:
    case CmdEraseDefault: {
        std::string error;
        if (!settings_->saveDefault(doc_.columns, doc_.options, id == CmdEraseDefault, error))
            setInfoText(QString::fromStdString(error));
        rebuildRecentFiles();
        break;
    }
    case CmdViewIni:
        openTextWindow(
            QDir(QString::fromStdString(startDir_)).filePath(QString::fromStdString(names_.lowerName) + ".ini"),
            QString());
        break;
    case CmdZoomNow:
        worker_->requestZoomLoad(doc_.view.viewStart, doc_.view.viewSpan);
        break;
    case CmdPageLayout:
        pageLayout_ = !pageLayout_;
        layoutChildren();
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
        if (const HelpOpen r = openUserGuide(exeDir_, kGuideTexts); !r.ok) setInfoText(QString::fromStdString(r.message));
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
    case CmdFullLoadDone:
        pullSnapshot();
        period_->rebuildLegend();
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
    emit commandDone(id);
}

void ViewerWindow::tick() {
    ++ticks_;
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
        startFullLoad();  // the user may have edited the file there
    }
    if (!isMinimized() && !isMaximized()) noted_ = size();
}

void ViewerWindow::openTextWindow(const QString& path, const QString& title) {
    auto* w = new textview::TextWindow;
    if (!path.isEmpty() && !w->loadFile(path)) {
        delete w;  // silently not shown
        return;
    }
    w->setWindowTitle(title.isEmpty() ? path : title);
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
    w->show();
    ascii_ = w;
    asciiOpen_ = true;
}

void ViewerWindow::showFormatWarning() {
    doc_.formatWarningShown = true;
    auto* w = new textview::TextWindow;
    w->setText(QString::fromStdString(formatWarningText(*doc_.data.formats, path_)));
    w->setWindowTitle(QStringLiteral("Erreur"));
    w->show();
}

void ViewerWindow::eraseData() {
    if (path_.empty()) return;
    const QString path = QString::fromStdString(path_);
    if (!askYesNo || !askYesNo(QStringLiteral("Effacer toutes les données du fichier %1 ?").arg(path))) return;
    worker_->stopAndWait();  // the worker holds the file no more
    // Emptied in place: a logger that holds the file open for appending goes on writing into it.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        setInfoText(QStringLiteral("erreur effacer %1: %2").arg(path, f.errorString()));
        return;
    }
    f.close();
    startFullLoad();
}

void ViewerWindow::dumpTables() {
    std::string out;
    auto dump = [&](const char* tag, const SlotTable* t) {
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
    if (QFile f(path); f.open(QIODevice::ReadOnly)) old = f.readAll();
    writeFileAtomically(path.toStdString(), old.toStdString() + out);
}

void ViewerWindow::openManual() {
    const std::vector<std::string> candidates = manualCandidates(exeDir_);
    for (const std::string& candidate : candidates) {
        QString p = QString::fromStdString(candidate);
        if (QFileInfo::exists(p) && QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath())))
            return;
    }
    // Not there (or nothing shows it): say where the maker's PDF belongs.
    setInfoText(QString::fromStdString(openBoardManual(candidates.front(), kGuideTexts).message));
}

void ViewerWindow::saveFileSettings(bool erase) {
    std::string error;
    if (!settings_->saveFile(path_, doc_.columns, doc_.options, erase, error))
        setInfoText(QString::fromStdString(error));
    rebuildRecentFiles();
}

void ViewerWindow::rebuildRecentFiles() {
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
        QAction* a = fileMenu_->addAction(QString::fromLocal8Bit(recent[std::size_t(n)].c_str()));
        a->setObjectName(QStringLiteral("id%1").arg(id));
        actions_[id] = a;
        connect(a, &QAction::triggered, this, [this, id] { command(id); });
    }
}

void ViewerWindow::openRecent(int n) {
    const std::vector<std::string> recent = settings_->recentFiles();
    if (n < 0 || n >= int(recent.size()) || recent[std::size_t(n)].empty()) return;
    saveFileSettings(false);
    QDir::setCurrent(QString::fromStdString(dataDir_));
    path_ = settings_->recentPath(recent[std::size_t(n)]);
    bareName_ = bareFileName(path_);
    updateTitle();
    command(CmdReload);
}

void ViewerWindow::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(names_.name + " " + std::to_string(kViewerVersion) + " " + bareName_));
    printer.setCopyCount(1);
    const QString here = QDir::currentPath();
    const bool accepted = printDialog && printDialog(printer);
    QDir::setCurrent(here);
    if (!accepted) return;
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
    if (out.isEmpty() || path_.empty()) return;
    std::string error;
    bool ok = true;
    const ViewState& v = doc_.view;
    if (id == CmdExportCsv) {
        ok = exportCsvFile(out.toStdString(), doc_.data, doc_.columns, v.viewStart, v.viewStart + v.viewSpan, error);
    } else if (id == CmdExportPng) {
        ok = exportPngFile(out.toStdString(), plot_->grab(QRect(QPoint(1, 1), plot_->plotSize())).toImage(), error);
    } else {
        PrintRequest r;
        r.data = &doc_.data;
        r.columns = &doc_.columns;
        r.options = doc_.options;
        r.view = v;
        r.bareName = bareName_;
        ok = exportPdfFile(out.toStdString(), r, error);
    }
    if (!ok) setInfoText(QString::fromStdString(error));
}

void ViewerWindow::updateDateMenu() {
    if (!debugMenu_) return;
    const int order = doc_.data.dateOrder;
    if (QAction* a = menuAction(CmdDateYmd)) a->setChecked(order == OrderYearFirst);
    if (QAction* a = menuAction(CmdDateDmy)) a->setChecked(order == OrderDayFirst);
    if (QAction* a = menuAction(CmdDateMdy)) a->setChecked(order == OrderMonthFirst);
}

}  // namespace vorn::viewer
