// The bordered preview window of glyphwin; it paints the picture it is
// pointed at with paintPreview.
#pragma once

#include "bitmap_image.h"

#include <QFrame>

namespace glyph {

class PreviewWidget : public QFrame {
    Q_OBJECT
public:
    explicit PreviewWidget(const BitmapImage& image, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const BitmapImage& image_;
};

}  // namespace glyph
