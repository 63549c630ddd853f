// The main window's outer size and place; see outer_size.h.
#include "outer_size.h"

#include <algorithm>

// Clearing settled_ lets the next reported frame be applied again, now to this new wanted size.
void OuterSize::want(QSize outer, QRect available) {
    if (available.isValid()) outer = outer.boundedTo(available.size());
    wanted_ = outer;
    settled_ = false;
}

std::optional<QSize> OuterSize::frameKnown(QMargins frame) {
    if (settled_ || frame.isNull()) return std::nullopt;
    settled_ = true;
    // For example, 1000×760 minus margins (1, 24, 1, 1) gives 998×735; a frame larger than the
    // wanted size still yields at least 1×1.
    const QSize client(wanted_.width() - frame.left() - frame.right(), wanted_.height() - frame.top() - frame.bottom());
    return client.expandedTo(QSize(1, 1));
}

QPoint placeInside(QRect frame, QRect available) {
    if (!available.isValid()) return frame.topLeft();
    // right() + 1 is the exclusive edge; when the frame is wider than the area, max wins and x is
    // the area's left.
    const int x = std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width()));
    const int y = std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height()));
    return {x, y};
}
