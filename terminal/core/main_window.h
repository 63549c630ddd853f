// VornTerm's main window: the toolbar row, the menu bar, the main tabs with the pages the feature
// areas build, the terminal view, the status line and the 100 ms tick.
//
// Every control carries its numeric id as object name ("id803"); every menu entry, button and
// posted command goes through command(id, payload), which runs the window's own actions or the
// action a feature registered in the TermFeatureHost. Entries with neither are disabled.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <set>
#include <string>

#include "outer_size.h"
#include "window_helpers.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QTimer;
class QFrame;
class TermViewWidget;
class ToolbarButton;
struct TermProgram;
class ValuePopup;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(TermProgram& app);
    ~MainWindow() override;

    // Run a command id (menus, buttons, posted commands). GUI thread.
    void command(int id, const std::string& payload = {});
    // Whether an id has an action (the window's own or a feature's).
    bool hasAction(int id) const;

    void setStatusText(const std::string& text);
    // Gives the feature host the toolbar fields' services (TermFeatureHost::fieldText ...).
    void hookFieldServices();
    void setProgressText(const std::string& text);  // field 772
    void layoutWindow();
    void tick();
    // Show main tab `page` (0 terminal, 1 configuration, ...) as a click on its tab would.
    void selectMainTab(int page);
    // Size the window so that its outer size (frame included) is width × height once shown, cut
    // to the screen's available area.
    void setOuterSize(int width, int height);
    // The outer width at which the whole toolbar shows (the first start's width).
    int toolbarWidth() const;
    // Open the port the port box names (as the Open button does when the port is closed).
    void openPortFromBox();
    // The start-up open of the port given on the command line: once, waiting up to two seconds
    // for a port that another program is still letting go.
    void openPortAtStartup();

    TermViewWidget* terminalView() const { return termWidget_; }
    ValuePopup* valuePopup() const { return popup_; }
    QAction* action(int id) const;
    int currentPage() const;
    bool modemMode() const { return modemMode_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyFrame();
    void buildToolbar();
    void buildPortControls();
    void addListField(int id, int x, int width, const std::string& text);
    void addCheckField(int id, int x, int width, const std::string& label);
    void buildStatusLine();
    void buildTabs();
    void buildMenus();
    void refreshEnabled();
    void refreshPortControls();
    void refreshTitle();
    void typedChar(unsigned char c);
    void setLogMode(int mode);
    void openManual(const char* fileName);
    void showLanguageNotice(char language);
    void readPortBox();
    void showBaud(int baud);  // the baud box shows this rate (no notification)
    void startupOpenStep();
    QAction* addEntry(QMenu* menu, int id, const QString& text, bool checkable = false);
    ToolbarButton* addImageButton(int id, int x, int image, const QString& tooltip);
    QString text(const char* key) const;

    TermProgram& app_;
    bool armMode_ = false;
    bool debug_ = false;
    bool modemMode_ = false;
    bool inTick_ = false;
    bool lastOpen_ = false;
    int shownPage_ = 0;
    Stopwatch stopwatch_;
    std::map<int, QAction*> actions_;
    std::map<int, QWidget*> controls_;  // toolbar and status line controls by id
    std::map<int, QWidget*> pages_;     // main tab page index -> page widget
    std::set<int> ownActions_;
    std::set<int> alwaysDisabled_;  // menu entries shown greyed (version lines)
    std::set<int> listFields_;      // toolbar fields with a list, by id
    std::set<int> fullWidthPages_;  // main tab pages that span the tab area

    QWidget* central_ = nullptr;
    QWidget* tabArea_ = nullptr;  // the main tab control (811)
    QTabBar* tabBar_ = nullptr;
    QFrame* pane_ = nullptr;
    TermViewWidget* termWidget_ = nullptr;
    QComboBox* portBox_ = nullptr;            // 800
    QLineEdit* portName_ = nullptr;           // 900
    QComboBox* baudBox_ = nullptr;            // 801
    QCheckBox* openButton_ = nullptr;         // 803
    QLineEdit* statusField_ = nullptr;        // 770
    QLineEdit* targetField_ = nullptr;        // 771
    QLineEdit* progressField_ = nullptr;      // 772
    QLineEdit* clockField_ = nullptr;         // 773
    QPushButton* stopwatchButton_ = nullptr;  // 774
    QTimer* timer_ = nullptr;
    QTimer* startupOpen_ = nullptr;  // retries of the start-up open
    int startupAttempts_ = 0;
    ValuePopup* popup_ = nullptr;
    int x0_ = 98;
    OuterSize outerSize_;
};
