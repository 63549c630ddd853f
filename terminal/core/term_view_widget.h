// The terminal view on screen: a plain-text widget that mirrors TermView's text (appending what
// is new, reloading after a trim) and turns typed keys into character codes for the main window.
// It never edits its own text: the local echo goes through TermView like everything else.
#pragma once

#include <QPlainTextEdit>
#include <atomic>
#include <cstdint>
#include <functional>

class TermView;

class TermViewWidget : public QPlainTextEdit {
    Q_OBJECT
public:
    TermViewWidget(TermView& view, QWidget* parent);

    // Called with the character code of each typed key (Enter 13, Tab 9, Ctrl+letter 1..26,
    // Backspace 8).
    std::function<void(unsigned char c)> onTypedChar;

    // Ask for an update from any thread; updates are merged until the GUI thread runs one.
    void requestUpdate();
    // Bring the shown text up to date now (GUI thread).
    void updateFromView();
    // Window colour while a link is open, button face while closed (GUI thread).
    void setWritableLook(bool writable);

protected:
    bool event(QEvent* event) override;  // Tab stays in the view; typed keys beat shortcuts
    void keyPressEvent(QKeyEvent* event) override;

private:
    TermView& view_;
    std::atomic<bool> updatePending_{false};
    std::uint64_t shownGeneration_ = ~std::uint64_t(0);
    std::uint64_t shownAppended_ = 0;
};

// The character code a key press types into a terminal (0 when it types nothing: Alt combinations,
// which open the menus, Shift+Tab, navigation and function keys).
unsigned char terminalCharCode(const QKeyEvent& event);
