// Board and option pictures of the analogue inputs.
#include "resources/input_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Draws one 150 × 100 board with its left edge at x0. 'S' selects the S layout and any other
// letter the E/F layout, which is labelled "E" only for 'E'.
void drawBoard(QPainter& p, int x0, char model) {
    const QColor board(0, 110, 60), copper(200, 170, 60), text(235, 235, 235);
    p.fillRect(x0, 0, kInputPictureWidth, kInputPictureHeight, board);
    p.setPen(QPen(text, 1));
    QFont f = p.font();
    // A pixel size fixes the label height in painter units, so labels scale with the drawing in
    // paintBoardPicture.
    f.setPixelSize(8);
    p.setFont(f);
    // Input connector along the bottom edge.
    p.fillRect(x0 + 10, 86, 130, 12, QColor(40, 40, 40));
    // Sixteen pads 8 apart: the first starts at x0 + 13 and the last ends at x0 + 137, inside the
    // connector that ends at x0 + 140.
    for (int i = 0; i < 16; ++i) p.fillRect(x0 + 13 + i * 8, 89, 4, 6, copper);
    if (model == 'S') {
        // Group selection block a..d and the rows c, y, x.
        p.drawRect(x0 + 68, 24, 18, 16);
        p.drawText(x0 + 56, 34, "a-d");
        const char* rows[] = {"c", "y", "x"};
        const int ys[] = {46, 56, 66};
        for (int r = 0; r < 3; ++r) {
            p.drawText(x0 + 3, ys[r] + 4, rows[r]);
            // The + 2 for channels 8 to 15 widens the gap between the two groups of eight. For
            // example, channel 8 starts at x0 + 14 + 64 + 2 = x0 + 80.
            for (int ch = 0; ch < 16; ++ch) p.fillRect(x0 + 14 + ch * 8 + (ch >= 8 ? 2 : 0), ys[r], 6, 3, copper);
        }
        p.drawText(x0 + 100, 12, "S");
    } else {
        const char* rows[] = {"g", "f", "b", "a"};
        const int ys[] = {12, 26, 50, 66};
        for (int r = 0; r < 4; ++r) {
            p.drawText(x0 + 3, ys[r] + 4, rows[r]);
            // Row b shows two dark bars instead of pads.
            if (rows[r][0] == 'b') {
                p.fillRect(x0 + 29, ys[r], 36, 3, QColor(20, 20, 20));
                p.fillRect(x0 + 76, ys[r], 36, 3, QColor(20, 20, 20));
            } else if (rows[r][0] == 'a') {
                // The closing jumpers of channels 0-11, a wider gap after the seventh.
                for (int ch = 0; ch < 12; ++ch) p.fillRect(x0 + 18 + ch * 8 + (ch >= 7 ? 3 : 0), ys[r], 6, 3, copper);
            } else {
                // Rows g and f: twelve pads 8 apart, starting at x0 + 24.
                for (int ch = 0; ch < 12; ++ch) p.fillRect(x0 + 24 + ch * 8, ys[r], 6, 3, copper);
            }
        }
        p.drawText(x0 + 120, 12, model == 'E' ? "E" : "F");
    }
}

// Draws option picture n into cell r. The + and − terminals run from x + 120 to x + 140 at heights
// 30 and 70, and the sensor centred at (x + 40, y + 50) is wired to them.
void drawOption(QPainter& p, int n, const QRect& r) {
    p.fillRect(r, Qt::white);
    p.setPen(QPen(Qt::black, 2));
    const int cx = r.x() + 40, cy = r.y() + 50;
    // The input terminals on the right, the sensor on the left.
    p.drawLine(r.x() + 120, r.y() + 30, r.x() + 140, r.y() + 30);
    p.drawLine(r.x() + 120, r.y() + 70, r.x() + 140, r.y() + 70);
    p.drawText(r.x() + 128, r.y() + 25, "+");
    p.drawText(r.x() + 128, r.y() + 88, "-");
    switch (n) {
    case 1:  // voltage source
    case 2:  // voltage with divider
        p.drawEllipse(QPoint(cx, cy), 18, 18);
        p.drawText(cx - 4, cy + 5, "V");
        p.drawLine(cx, cy - 18, cx, r.y() + 30);
        p.drawLine(cx, r.y() + 30, r.x() + 120, r.y() + 30);
        p.drawLine(cx, cy + 18, cx, r.y() + 70);
        p.drawLine(cx, r.y() + 70, r.x() + 120, r.y() + 70);
        if (n == 2) p.drawRect(r.x() + 80, r.y() + 24, 24, 12);
        break;
    case 3:  // current loop with shunt
        p.drawEllipse(QPoint(cx, cy), 18, 18);
        p.drawText(cx - 4, cy + 5, "I");
        p.drawLine(cx, cy - 18, cx, r.y() + 30);
        p.drawLine(cx, r.y() + 30, r.x() + 120, r.y() + 30);
        p.drawLine(cx, cy + 18, cx, r.y() + 70);
        p.drawLine(cx, r.y() + 70, r.x() + 120, r.y() + 70);
        p.drawRect(r.x() + 100, r.y() + 38, 10, 24);
        break;
    case 4: {  // resistance thermometer
        p.drawRect(cx - 8, cy - 20, 16, 40);
        p.drawLine(cx - 14, cy + 14, cx + 14, cy - 14);
        p.drawLine(cx, cy - 20, cx, r.y() + 30);
        p.drawLine(cx, r.y() + 30, r.x() + 120, r.y() + 30);
        p.drawLine(cx, cy + 20, cx, r.y() + 70);
        p.drawLine(cx, r.y() + 70, r.x() + 120, r.y() + 70);
        break;
    }
    case 5:  // contact to ground
        p.drawLine(cx, r.y() + 30, r.x() + 120, r.y() + 30);
        p.drawLine(cx, r.y() + 30, cx, cy - 8);
        p.drawLine(cx, cy - 8, cx + 14, cy + 8);
        p.drawLine(cx, cy + 10, cx, r.y() + 70);
        p.drawLine(cx, r.y() + 70, r.x() + 120, r.y() + 70);
        break;
    case 6:
    case 7: {  // thermocouple: two wires meeting at the hot junction
        // Picture 6 has a red wire and picture 7 a blue one, and the letter below reads K or J.
        p.setPen(QPen(n == 6 ? QColor(200, 0, 0) : QColor(0, 0, 200), 2));
        p.drawLine(r.x() + 120, r.y() + 30, cx, cy);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(r.x() + 120, r.y() + 70, cx, cy);
        p.drawEllipse(QPoint(cx, cy), 4, 4);
        p.drawText(cx - 20, cy + 30, n == 6 ? "K" : "J");
        break;
    }
    // A number without a drawing is shown as that number centred in its cell. optionPictures
    // reaches this case for 8 and 9.
    default:
        p.drawText(r, Qt::AlignCenter, QString::number(n));
        break;
    }
}

}  // namespace

const QImage& boardPictures() {
    static const QImage image = [] {
        // Three boards of width 150 at steps of 151, so a one-pixel white column from the fill
        // stays between them.
        QImage img(3 * 151, kInputPictureHeight, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        drawBoard(p, 0, 'E');
        drawBoard(p, 151, 'F');
        drawBoard(p, 302, 'S');
        return img;
    }();
    return image;
}

const QImage& optionPictures() {
    static const QImage image = [] {
        // Ten cells of 151 × 101 in a single row hold pictures 0 to 9, and cell 0 stays white.
        QImage img(10 * 151, 101, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        for (int n = 1; n < kOptionPictureCount; ++n) drawOption(p, n, optionPictureRect(n));
        return img;
    }();
    return image;
}

QRect boardPictureRect(char modelLetter) {
    // Compares character codes: up to 'E' gives the E board, 'F' to 'R' the F board, and anything
    // after 'R' the S board. For example, 'G' gives x = 151.
    const int x = modelLetter <= 'E' ? 0 : modelLetter <= 'R' ? 151 : 302;
    return QRect(x, 0, kInputPictureWidth, kInputPictureHeight);
}

void paintBoardPicture(QPainter& p, int x0, int scale, char modelLetter) {
    const int x = boardPictureRect(modelLetter).x();
    // The model is recovered from the rectangle's x, so the letter-to-board mapping lives only in
    // boardPictureRect.
    const char model = x == 0 ? 'E' : x == 151 ? 'F' : 'S';
    p.save();
    p.translate(x0, 0);
    p.scale(scale, scale);
    // The clip is set after the scale, so it is in board units and cuts the drawing at the board's
    // edges at any scale.
    p.setClipRect(QRect(0, 0, kInputPictureWidth, kInputPictureHeight));
    drawBoard(p, 0, model);
    // restore undoes the translate, scale and clip as well as the pen and font that drawBoard set.
    p.restore();
}

QRect optionPictureRect(int picture) {
    // Picture n lies in column n mod 10 and row n / 10; for example, picture 3 starts at (453, 0).
    return QRect(picture % 10 * 151, picture / 10 * 101, kInputPictureWidth, kInputPictureHeight);
}
