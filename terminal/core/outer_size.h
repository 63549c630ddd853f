// Restoring the main window's saved outer size (frame included) exactly, inside the screen.
//
// The window system tells the frame only after the window is shown, and on some desktops only a
// moment later (when the window manager has wrapped it). Until then the client is sized as if
// there were no frame and the size to save stays the wanted one; the first show, move or resize
// that reports a frame sets the client to the wanted size minus that frame, once. So a size that
// was saved comes back unchanged at every start instead of growing by the frame.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class OuterSize {
public:
    // The wanted outer size, cut to the screen's available area (an empty area cuts nothing).
    void want(QSize outer, QRect available);
    QSize wanted() const { return wanted_; }
    // The client size to ask for before the frame is known.
    QSize firstClientSize() const { return wanted_; }
    // The frame as the window system reports it now: the client size to set once it is known
    // (nothing while the frame is still unknown or after it was applied).
    std::optional<QSize> frameKnown(QMargins frame);
    // Give up waiting for a frame (a window system that never reports one): the size is settled.
    void settle() { settled_ = true; }
    bool settled() const { return settled_; }
    // What the settings keep: the wanted size until it was applied, then the window's outer size.
    QSize toSave(QSize currentOuter) const { return settled_ ? currentOuter : wanted_; }

private:
    QSize wanted_;
    bool settled_ = false;
};

// The top-left corner that puts the frame rectangle inside the available area (its own corner when
// it already lies inside; the area's corner when it is larger than the area).
QPoint placeInside(QRect frame, QRect available);
