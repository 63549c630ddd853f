// The pictures of the analogue inputs drawn in code: the board pictures (three 150 × 100 boards side
// by side at x = 0, 151, 302: model E, model F, model S, with their jumper rows and input connector)
// and the option pictures (150 × 100 each, ten to a row in cells 151 × 101: picture n at
// (n mod 10 × 151, n / 10 × 101)). The channel page and the plan copy pieces of them.
#pragma once

#include <QImage>
#include <QRect>

class QPainter;

inline constexpr int kInputPictureWidth = 150;
inline constexpr int kInputPictureHeight = 100;
inline constexpr int kOptionPictureCount = 10;

// The board picture strip, drawn once.
const QImage& boardPictures();
// The option picture grid, drawn once (pictures 1 to 9; 0 is none).
const QImage& optionPictures();
// The part of boardPictures() for a model letter (E up to 'E', F up to 'R', S from 'S').
QRect boardPictureRect(char modelLetter);
// The board picture of a model letter drawn anew at (x0, 0), `scale` times its pixel size: sharp
// at any scale (the plan on screen and on a 600-dpi page), the same drawing as boardPictures().
void paintBoardPicture(QPainter& p, int x0, int scale, char modelLetter);
// The part of optionPictures() for a picture number.
QRect optionPictureRect(int picture);
