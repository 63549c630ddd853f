// Painting the channel picture and the inputs plan.
#include "inputs/plan_drawing.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "resources/input_pictures.h"

namespace {

// Unpacks a 0xRRGGBB value into its three channels: red from bits 16 and up, green from bits 8 to
// 15, blue from the low byte, so 0xFF8000 gives (255, 128, 0).
QColor markColor(std::uint32_t rgb) {
    return QColor(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 255), static_cast<int>(rgb & 255));
}

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void paintOverlayMarks(QPainter& p, const std::vector<OverlayMark>& marks) {
    // The ascent is read once from the painter's current font, so callers set the font before
    // calling, as both painters below do.
    const int ascent = QFontMetrics(p.font(), p.device()).ascent();
    for (const OverlayMark& m : marks) {
        const QColor color = markColor(m.color);
        switch (m.kind) {
        case OverlayMark::Label:
            p.setPen(color);
            // drawText places the baseline at its y, so adding the ascent puts the top of the text
            // at the mark's y.
            p.drawText(m.x, m.y + ascent, text(m.text));
            break;
        case OverlayMark::Bar:
            p.fillRect(m.x, m.y, m.w, m.h, color);
            break;
        case OverlayMark::Box:
            p.setPen(QPen(color, 0));
            p.setBrush(Qt::NoBrush);
            // The zero-width pen draws one pixel, and w - 1 makes the outline cover exactly w
            // pixels. Each pass moves one pixel outwards on every side: with x 71, w 20 and
            // thickness 2, the pass for i = 0 covers 71 to 90 and the pass for i = 1 covers 70 to
            // 91.
            for (int i = 0; i < m.thickness; ++i) p.drawRect(m.x - i, m.y - i, m.w - 1 + 2 * i, m.h - 1 + 2 * i);
            break;
        }
    }
}

void paintChannelPicture(QPainter& p, QSize size, const WiringOptions& options, std::optional<int> option, int channel,
                         char model, const QFont& font) {
    // Draws nothing for no option, an index outside the list, or an option without a picture.
    if (!option || *option < 0 || *option >= static_cast<int>(options.options.size())) return;
    const WiringOption& o = options.options[static_cast<std::size_t>(*option)];
    if (o.picture <= 0) return;
    // The clip and the font are restored on return, so the caller's painter is left as it was.
    p.save();
    p.setClipRect(QRect(QPoint(0, 0), size));
    p.drawImage(QRect(0, 0, kInputPictureWidth, kInputPictureHeight), boardPictures(), boardPictureRect(model));
    p.drawImage(QRect(kInputPictureWidth, 0, kInputPictureWidth, kInputPictureHeight), optionPictures(),
                optionPictureRect(o.picture));
    p.setFont(font);
    // A state of its own: the picture's marks never reach the plan's conflict table.
    OverlayState state;
    std::vector<OverlayMark> marks;
    auto add = [&](std::vector<OverlayMark> more) { marks.insert(marks.end(), more.begin(), more.end()); };
    // The same state goes through every call in this order: the two clears, one call for each
    // parsed setting, then close and end. The marks are painted in the order they were collected.
    add(overlayMarks(state, channel, 0, kOverlayClearConflicts, "", 1, 0, model));
    add(overlayMarks(state, channel, 0, kOverlayClearResistor, "", 1, 0, model));
    for (const SettingItem& item : parseSettingsList(o.settings))
        add(overlayMarks(state, channel, item.qualifier, item.code, item.value, 1, 0, model));
    add(overlayMarks(state, channel, 0, kOverlayClose, "", 1, 0, model));
    add(overlayMarks(state, channel, 0, kOverlayEnd, "", 1, 0, model));
    paintOverlayMarks(p, marks);
    p.restore();
}

int planLineStep(const QPainter& p, const QFont& font) {
    // The step is the font's height × 5 / 4, and at least 1: a height of 16 gives 20.
    return std::max(1, QFontMetrics(font, p.device()).height() * 5 / 4);
}

void paintWiringPlan(QPainter& p, QSize size, const WiringPlan& plan, char model, int s, int x0, const QFont& font) {
    p.save();
    p.setClipRect(QRect(QPoint(0, 0), size));
    // The white fill comes first so the board, its marks and the text are drawn on top of it.
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    paintBoardPicture(p, x0, s, model);
    p.setFont(font);
    paintOverlayMarks(p, plan.marks);
    const int step = planLineStep(p, font);
    const int ascent = QFontMetrics(font, p.device()).ascent();
    // The text starts at 100 s, under the board's 100 s height: with s = 3 it starts at y = 300.
    int y = 100 * s;
    p.setPen(markColor(kMarkRed));
    for (const std::string& line : plan.conflictLines) {
        p.drawText(10, y + ascent, text(line));
        // Conflict lines move down after each line, so the first one sits at 100 s.
        y += step;
    }
    p.setPen(Qt::black);
    for (const std::string& line : plan.channelLines) {
        // Channel lines move down before each line, which leaves one empty step after the
        // conflicts. With one conflict line at 300 and a step of 20, the first channel line is at
        // 340.
        y += step;
        p.drawText(10, y + ascent, text(line));
    }
    p.restore();
}
