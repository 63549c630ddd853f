// VornData's main window ("flogM"): start-up (names from the executable, data directory, the
// optional file argument), the menus with their command ids, the panel with the information
// box and busy picture, the plot, the status strip and the reload button, the 10 ms timer
// (file growth, zoom delay, the ASCII window's close) and the commands of the menus and of the
// load worker. The worker's sinks come back to this window as queued calls; the window reads
// the loader's state only through the worker's snapshots.
#pragma once

#include <QMainWindow>
#include <QPageLayout>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "filesettings.h"
#include "loadworker.h"
#include "mainlayout.h"
#include "programnames.h"
#include "viewerdocument.h"

class QPlainTextEdit;
class QMenu;
class QAction;
class QPrinter;

namespace vorn::textview {
class TextWindow;
}

namespace vorn::viewer {

class PlotWidget;
class StatusStrip;
class ReloadButton;
class BusyPicture;
class LegendWidget;
class PeriodController;

// Menu and command ids of the main window.
enum ViewerCommand {
    CmdOpen = 101,
    CmdViewAscii = 102,
    CmdEraseData = 103,
    CmdEraseIni = 105,
    CmdViewIni = 106,
    CmdSaveDefault = 107,
    CmdEraseDefault = 108,
    CmdRecentFirst = 112,
    CmdRecentLast = 119,
    CmdZoomNow = 120,
    CmdPageSetup = 130,
    CmdPanel = 131,
    CmdLanguageEnglish = 135,
    CmdLanguageFrench = 136,
    CmdLanguageGerman = 137,
    CmdPrint = 140,
    CmdShowAll = 150,
    CmdManual = 160,
    CmdWebPage = 161,
    CmdAbout1 = 162,
    CmdAbout2 = 163,
    CmdGuide = 164,
    CmdInvAll = 170,
    CmdInvX = 171,
    CmdDump = 172,
    CmdDateYmd = 180,
    CmdDateDmy = 181,
    CmdDateMdy = 182,
    CmdReload = 382,
    CmdExportCsv = 109,
    CmdExportPng = 110,
    CmdExportPdf = 111,
};

class ViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    // args: the executable path, then at most one data file path.
    explicit ViewerWindow(const QStringList& args);
    ~ViewerWindow() override;

    // Step 6 of the start-up: load the given file, or open the most recent one.
    void start();

    void command(int id);
    void repaintPlot(int flags);

    const ProgramNames& names() const { return names_; }
    const ViewerDocument& document() const { return doc_; }
    QString infoText() const;
    QString dataPath() const { return QString::fromStdString(path_); }
    QString dataDirectory() const { return QString::fromStdString(dataDir_); }
    bool hasDebugMenu() const { return debugMenu_ != nullptr; }
    PlotWidget* plot() const { return plot_; }
    ReloadButton* reloadButton() const { return reload_; }
    BusyPicture* busyPicture() const { return busy_; }
    QAction* menuAction(int id) const;
    LoadWorker& worker() { return *worker_; }
    PeriodController* period() const { return period_; }
    SettingsStore& settings() { return *settings_; }
    LegendWidget* legend() const { return legend_; }
    // The language of every text ('e', 'f', 'd'): shown at once and kept in the settings.
    void setLanguage(char language);
    // The page the next print and PDF export use (orientation from the settings).
    QPageLayout pageLayout() const;

    // The yes/no question of "Effacer données" (a message box unless a test replaces it).
    std::function<bool(const QString& text)> askYesNo;
    // Applied after each column discovery, on the loading thread (the per-file settings).
    std::function<void(const std::string& path, ColumnList&, PlotOptions&)> applySettings;
    // The print dialog: false when the user cancels (a test sets the printer up instead).
    std::function<bool(QPrinter&)> printDialog;
    // The page set-up dialog on the printer that keeps the page choice: false when cancelled.
    std::function<bool(QPrinter&)> pageSetupDialog;
    // The path of an export (a save dialog unless a test replaces it); empty cancels.
    std::function<QString(const QString& filter)> askExportPath;

signals:
    void commandDone(int id);

protected:
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildChildren();
    void layoutChildren();
    void applyTexts();
    void pageSetup();
    void fitLegend();
    void updateTitle();
    void pullSnapshot();
    void startFullLoad();
    void tick();
    void setInfoText(const QString& text);
    void openAsciiWindow();
    void openTextWindow(const QString& path, const QString& title);
    void showFormatWarning();
    void eraseData();
    void dumpTables();
    void openManual();
    void updateDateMenu();
    void saveFileSettings(bool erase);
    void rebuildRecentFiles();
    void openRecent(int n);
    void print();
    void exportShown(int id);

    ProgramNames names_;
    std::string startDir_, dataDir_, path_, bareName_, exeDir_;
    bool panelShown_ = true;
    bool sizeFromSettings_ = false;
    QSize defaultSize_;  // the size the window opened with when no size was kept
    bool legendFitted_ = false;
    std::unique_ptr<QPrinter> pagePrinter_;
    // Each shown text with the function that sets it from the catalogue (run again on a
    // change of language).
    std::vector<std::function<void()>> texts_;
    ViewerDocument doc_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<LoadWorker> worker_;

    QWidget* central_ = nullptr;
    QWidget* panel_ = nullptr;
    QPlainTextEdit* info_ = nullptr;
    BusyPicture* busy_ = nullptr;
    LegendWidget* legend_ = nullptr;
    PeriodController* period_ = nullptr;
    PlotWidget* plot_ = nullptr;
    StatusStrip* status_ = nullptr;
    ReloadButton* reload_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* debugMenu_ = nullptr;
    std::map<int, QAction*> actions_;

    QTimer timer_;
    long ticks_ = 0;
    ZoomDelay zoomDelay_;
    QPointer<textview::TextWindow> ascii_;
    bool asciiOpen_ = false;
    QSize noted_;
};

}  // namespace vorn::viewer
