// The toolbar's picture buttons: 21 × 21, framed like a raised key, showing one 18 × 18 image of
// the drawn toolbar strip; pressed, the frame turns and the picture moves one pixel right and down.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPainter>

// Draw a button of the strip's image (frame lines as the toolbar's buttons have them).
void drawToolbarButton(QPainter& painter, const QImage& strip, int image, bool pressed, bool enabled = true);

class ToolbarButton : public QAbstractButton {
    Q_OBJECT
public:
    ToolbarButton(int id, int image, const QString& tooltip, QWidget* parent);
    int id() const { return id_; }
    int image() const { return image_; }
    QSize sizeHint() const override { return {21, 21}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int id_;
    int image_;
};
