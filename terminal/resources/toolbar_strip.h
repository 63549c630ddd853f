// The pictures of VornTerm drawn in code: the toolbar strip (243 × 85; row 0 holds the 18 × 18
// button images side by side, image i at x = 18 × i; a 16 × 16 "clear" picture at (0, 19)) and the
// program icon. Drawing takes a painter and a size, so the same code fills an image or a test.
#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>

namespace toolbar_images {
enum : int {
    LoadFromBoard = 0,
    DownloadToBoard,
    SaveToFile,
    LoadFromFile,
    SendTime,
    PhoneBook,
    FactoryTest,
    InputsOnline,
    English,
    French,
    German,
    Count
};
}

inline constexpr int kStripWidth = 243;
inline constexpr int kStripHeight = 85;
inline constexpr int kStripImageSize = 18;

// Draw the whole strip scaled to size (243 × 85 at scale 1).
void drawToolbarStrip(QPainter& painter, QSize size);
// One button image into an 18 × 18 cell at the painter's origin.
void drawToolbarImage(QPainter& painter, int image);
// The strip as an image, drawn once.
const QImage& toolbarStrip();

// The program icon: a small logger board with a trace, drawn into a square of the given size.
void drawProgramIcon(QPainter& painter, QSize size);
QImage programIconImage(int side);
