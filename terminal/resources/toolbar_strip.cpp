// Toolbar pictures and program icon, drawn with simple shapes.
#include "toolbar_strip.h"

#include <QPainterPath>

namespace {

const QColor kInk(40, 48, 64);
const QColor kBoard(30, 120, 70);
const QColor kPc(70, 110, 170);
const QColor kArrow(210, 120, 20);
// The two transfer arrows differ only in colour, blue toward the PC and red toward the board.
const QColor kIntoPc(30, 90, 200);     // Load from board: the arrow into the PC
const QColor kIntoBoard(200, 30, 30);  // Download to board: the arrow that writes the board

// A thick arrow straight down from y0 to y1 at x, in colour.
void downArrow(QPainter& p, double x, double y0, double y1, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The shaft ends 3 above y1 and the head starts 4 above it, so they overlap by one unit and no
    // gap shows. With y0 6.5 and y1 11, the shaft runs from 6.5 to 8 and the head from 7 to 11.5.
    p.drawRect(QRectF(x - 1.5, y0, 3, y1 - y0 - 3));
    QPolygonF head;
    head << QPointF(x - 4.5, y1 - 4) << QPointF(x + 4.5, y1 - 4) << QPointF(x, y1 + 0.5);
    p.drawPolygon(head);
}

// The PC: a screen on a stand.
void monitor(QPainter& p, QRectF screen) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(170, 210, 245));
    p.drawRect(screen);
    p.setPen(QPen(kInk, 1.2));
    const double mid = screen.center().x();
    // The stand is a 1.5-unit neck below the screen and a 6-unit foot just under it.
    p.drawLine(QPointF(mid, screen.bottom()), QPointF(mid, screen.bottom() + 1.5));
    p.drawLine(QPointF(mid - 3, screen.bottom() + 1.8), QPointF(mid + 3, screen.bottom() + 1.8));
}

// A board chip: a green body with short pins along its top and bottom edges.
void chip(QPainter& p, QRectF r) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kBoard);
    p.drawRect(r);
    p.setPen(QPen(QColor(200, 200, 200), 1));
    // Pins every 3 units, each 2 units long outside the body; the loop stops a unit short of the
    // right edge.
    for (double x = r.left() + 2; x < r.right() - 1; x += 3) {
        p.drawLine(QPointF(x, r.top() - 2), QPointF(x, r.top()));
        p.drawLine(QPointF(x, r.bottom()), QPointF(x, r.bottom() + 2));
    }
}

void floppy(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPc);
    // Outlines sit on .5 coordinates so that 1-unit pens at scale 1 cover whole pixels.
    p.drawRect(QRectF(2.5, 2.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 2.5, 7, 5));
    p.setBrush(QColor(220, 220, 220));
    p.drawRect(QRectF(4.5, 10.5, 9, 5));
}

void folder(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(235, 190, 70));
    QPolygonF back;
    // The step from 6.5 to 8 forms the folder's tab on the back panel.
    back << QPointF(1.5, 4.5) << QPointF(6.5, 4.5) << QPointF(8, 6) << QPointF(15.5, 6) << QPointF(15.5, 15.5)
         << QPointF(1.5, 15.5);
    p.drawPolygon(back);
    p.setBrush(QColor(250, 215, 110));
    QPolygonF front;
    // The front flap is slanted and reaches x = 17, past the back's 15.5.
    front << QPointF(1.5, 15.5) << QPointF(4, 9) << QPointF(17, 9) << QPointF(15.5, 15.5);
    p.drawPolygon(front);
}

void clock(QPainter& p) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1.5, 15, 15));
    // Both hands start at the centre (9, 9): one points up, the other toward the lower right.
    p.drawLine(QPointF(9, 9), QPointF(9, 4));
    p.drawLine(QPointF(9, 9), QPointF(12.5, 10.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kArrow);
    // A dot covers the point where the hands meet.
    p.drawEllipse(QRectF(8, 8, 2, 2));
}

void book(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(160, 50, 50));
    p.drawRect(QRectF(3.5, 1.5, 11, 15));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 3.5, 7, 4));
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(QPointF(5, 11), QPointF(13, 11));
    p.drawLine(QPointF(5, 13.5), QPointF(13, 13.5));
}

void factory(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(220, 220, 220));
    p.drawRect(QRectF(1.5, 3.5, 15, 11));
    p.setPen(QPen(kBoard, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A green tick drawn on a grey panel.
    p.drawPolyline(QPolygonF({QPointF(4.5, 9), QPointF(7.5, 12), QPointF(13.5, 6)}));
}

void bars(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.drawLine(QPointF(1.5, 16.5), QPointF(16.5, 16.5));
    const double heights[] = {6, 11, 8, 13};
    const QColor colours[] = {kPc, kBoard, kArrow, kPc};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        // Four bars 3.6 apart stand on the base line at 16.5, each rising by its own height.
        p.drawRect(QRectF(2.5 + i * 3.6, 16.5 - heights[i], 2.6, heights[i]));
    }
}

void flagEnglish(QPainter& p) {
    const QRectF r(1, 3, 16, 12);
    p.fillRect(r, QColor(20, 50, 130));
    // White diagonals 3 wide are drawn first and thinner red ones over them; the crosses below
    // then cover the centre.
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
    p.setPen(QPen(QColor(200, 30, 40), 1.2));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
    // The white cross is 4 wide and the red cross 2 wide, both centred on x = 9 and y = 9.
    p.fillRect(QRectF(7, 3, 4, 12), Qt::white);
    p.fillRect(QRectF(1, 7, 16, 4), Qt::white);
    p.fillRect(QRectF(8, 3, 2, 12), QColor(200, 30, 40));
    p.fillRect(QRectF(1, 8, 16, 2), QColor(200, 30, 40));
}

void flagFrench(QPainter& p) {
    // Bands of 5.33, 5.34 and 5.33 add up to 16, spanning x 1 to 17 like the other flags.
    p.fillRect(QRectF(1, 3, 5.33, 12), QColor(0, 60, 150));
    p.fillRect(QRectF(6.33, 3, 5.34, 12), Qt::white);
    p.fillRect(QRectF(11.67, 3, 5.33, 12), QColor(220, 40, 50));
    // A grey outline marks the flag's edge around the white band.
    p.setPen(QPen(QColor(120, 120, 120), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 3, 16, 12));
}

void flagGerman(QPainter& p) {
    // Three bands 4 units high fill y 3 to 15.
    p.fillRect(QRectF(1, 3, 16, 4), Qt::black);
    p.fillRect(QRectF(1, 7, 16, 4), QColor(210, 0, 0));
    p.fillRect(QRectF(1, 11, 16, 4), QColor(255, 204, 0));
}

void clearPicture(QPainter& p) {
    // An eraser over a line of text, 16 × 16.
    p.setPen(QPen(QColor(150, 150, 150), 1));
    // The line of text at y 13.5 lies under the eraser.
    p.drawLine(QPointF(1, 13.5), QPointF(15, 13.5));
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(240, 120, 140));
    QPolygonF eraser;
    eraser << QPointF(3, 9) << QPointF(9, 3) << QPointF(14, 8) << QPointF(8, 14);
    p.drawPolygon(eraser);
    p.setBrush(Qt::white);
    QPolygonF tip;
    // The tip shares two corners of the eraser's body and paints its lower left half white.
    tip << QPointF(3, 9) << QPointF(5.5, 6.5) << QPointF(10.5, 11.5) << QPointF(8, 14);
    p.drawPolygon(tip);
}

}  // namespace

void drawToolbarImage(QPainter& p, int image) {
    // save/restore keeps the antialias hint and each picture's pen and brush from reaching the
    // caller.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (image) {
    // The two transfers read top to bottom, source above, destination below, and differ in the
    // arrow's colour: blue into the PC, red into the board.
    case toolbar_images::LoadFromBoard:  // board, then an arrow down into the PC
        chip(p, QRectF(4.5, 1.5, 9, 4));
        downArrow(p, 9, 6.5, 11, kIntoPc);
        monitor(p, QRectF(2.5, 11.5, 13, 4));
        break;
    case toolbar_images::DownloadToBoard:  // the PC, then an arrow down into the board
        monitor(p, QRectF(2.5, 0.5, 13, 4));
        downArrow(p, 9, 7, 12, kIntoBoard);
        chip(p, QRectF(4.5, 13.5, 9, 3));
        break;
    case toolbar_images::SaveToFile:
        floppy(p);
        break;
    case toolbar_images::LoadFromFile:
        folder(p);
        break;
    case toolbar_images::SendTime:
        clock(p);
        break;
    case toolbar_images::PhoneBook:
        book(p);
        break;
    case toolbar_images::FactoryTest:
        factory(p);
        break;
    case toolbar_images::InputsOnline:
        bars(p);
        break;
    case toolbar_images::English:
        flagEnglish(p);
        break;
    case toolbar_images::French:
        flagFrench(p);
        break;
    case toolbar_images::German:
        flagGerman(p);
        break;
    // An unknown image number leaves the cell empty.
    default:
        break;
    }
    p.restore();
}

void drawToolbarStrip(QPainter& p, QSize size) {
    p.save();
    // Scaling maps strip units onto the target, so 243 × 85 units fill it; at 486 × 170, for
    // example, each unit is 2 pixels.
    p.scale(size.width() / double(kStripWidth), size.height() / double(kStripHeight));
    // This fill covers the whole target, which matters because toolbarStrip's image is created
    // without set content.
    p.fillRect(QRectF(0, 0, kStripWidth, kStripHeight), QColor(212, 208, 200));
    for (int i = 0; i < toolbar_images::Count; ++i) {
        p.save();
        // Image i starts at 18 × i; with 11 images the row ends at 198 of 243.
        p.translate(kStripImageSize * i, 0);
        // The clip keeps each picture inside its own 18 × 18 cell, even where a shape nears the
        // edge, as the folder's flap does at x = 17.
        p.setClipRect(QRectF(0, 0, kStripImageSize, kStripImageSize));
        drawToolbarImage(p, i);
        p.restore();
    }
    p.save();
    // The clear picture sits at (0, 19), below the button row.
    p.translate(0, 19);
    clearPicture(p);
    p.restore();
    p.restore();
}

const QImage& toolbarStrip() {
    static const QImage strip = [] {
        // RGB888 has no alpha channel, so the pictures sit on the strip's grey background.
        QImage image(kStripWidth, kStripHeight, QImage::Format_RGB888);
        QPainter p(&image);
        drawToolbarStrip(p, image.size());
        return image;
    }();
    return strip;
}

void drawProgramIcon(QPainter& p, QSize size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The icon is designed on a 32 × 32 grid and scaled to the requested size.
    p.scale(size.width() / 32.0, size.height() / 32.0);
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kBoard);
    p.drawRoundedRect(QRectF(2, 4, 28, 24), 3, 3);
    p.setBrush(QColor(20, 30, 30));
    p.drawRect(QRectF(6, 8, 20, 12));
    p.setPen(QPen(QColor(120, 240, 140), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF(
        {QPointF(7, 17), QPointF(11, 13), QPointF(14, 15), QPointF(18, 10), QPointF(21, 14), QPointF(25, 11)}));
    p.setPen(Qt::NoPen);
    p.setBrush(kArrow);
    p.drawEllipse(QRectF(6, 22, 3, 3));
    p.restore();
}

QImage programIconImage(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill leaves the corners outside the rounded board see-through in the ARGB
    // image.
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawProgramIcon(p, image.size());
    return image;
}
