// Renders the menu icons from their SVG drawings into PNG files at build time:
//   vorn_icon_render IN.svg OUT.png SIZE
// The drawings use a small part of SVG (rect with rx, line, polyline and polygon; fill, stroke,
// stroke-width and the round line caps and joins; the viewBox), which this reads with Qt Core's XML
// reader and paints with QPainter, so the build needs no SVG library.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QBuffer>
#include <QXmlStreamReader>

#include <cstdio>
#include <cstdlib>

#include "platform/atomic_file.h"

namespace {

// A missing or non-numeric attribute gives the fallback, so an absent rx reads as 0 and an absent
// stroke-width as 1.
double number(const QXmlStreamAttributes& a, const char* name, double fallback = 0) {
    bool ok = false;
    const double v = a.value(QLatin1String(name)).toDouble(&ok);
    return ok ? v : fallback;
}

// Reads "x,y x,y ..." split on spaces. A piece without exactly two comma-separated parts is
// skipped, and a non-numeric coordinate reads as 0.
QPolygonF points(const QXmlStreamAttributes& a) {
    QPolygonF polygon;
    const QString text = a.value(QLatin1String("points")).toString();
    for (const QString& pair : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList xy = pair.split(QLatin1Char(','));
        if (xy.size() == 2) polygon << QPointF(xy[0].toDouble(), xy[1].toDouble());
    }
    return polygon;
}

// Open shapes (closedShape false) never get a brush. A closed shape with no fill attribute is
// filled black, while fill="none" leaves it hollow.
void setStyle(QPainter& p, const QXmlStreamAttributes& a, bool closedShape) {
    const QString fill = a.value(QLatin1String("fill")).toString();
    if (closedShape && fill != QLatin1String("none"))
        p.setBrush(QColor(fill.isEmpty() ? QStringLiteral("#000000") : fill));
    else
        p.setBrush(Qt::NoBrush);
    const QString stroke = a.value(QLatin1String("stroke")).toString();
    // With no stroke attribute there is no outline, so a rect that sets only fill draws no border.
    if (stroke.isEmpty() || stroke == QLatin1String("none")) {
        p.setPen(Qt::NoPen);
        return;
    }
    QPen pen{QColor(stroke)};
    pen.setWidthF(number(a, "stroke-width", 1));
    // Any value other than "round" gives a flat cap, and likewise a miter join.
    pen.setCapStyle(a.value(QLatin1String("stroke-linecap")) == QLatin1String("round") ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(a.value(QLatin1String("stroke-linejoin")) == QLatin1String("round") ? Qt::RoundJoin
                                                                                         : Qt::MiterJoin);
    p.setPen(pen);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vorn_icon_render IN.svg OUT.png SIZE\n");
        return 1;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    // atoi gives 0 for text that is not a number, and the range check then rejects it.
    const int size = std::atoi(argv[3]);
    if (size < 8 || size > 1024) {
        std::fprintf(stderr, "bad size %s\n", argv[3]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32);
    // Starts fully transparent, so whatever the drawing leaves blank stays see-through in the PNG.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QXmlStreamReader xml(&in);
    while (!xml.atEnd()) {
        // Only start tags are handled, so each shape takes its style from its own attributes and
        // nothing from enclosing elements.
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QStringView name = xml.name();
        if (name == QLatin1String("svg")) {
            const QStringList box =
                a.value(QLatin1String("viewBox")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // The viewBox width sets the scale, which applies to both axes: viewBox "0 0 24 24" at
            // SIZE 48 scales by 2. Without a four-part viewBox the width attribute is used, and
            // without that SIZE, giving scale 1.
            const double w = box.size() == 4 ? box[2].toDouble() : number(a, "width", size);
            p.scale(size / w, size / w);
            continue;
        }
        if (name == QLatin1String("rect")) {
            setStyle(p, a, true);
            const QRectF r(number(a, "x"), number(a, "y"), number(a, "width"), number(a, "height"));
            // ry defaults to rx, so setting rx alone gives equal corner radii. With both absent
            // the radii are 0 and the corners are square.
            p.drawRoundedRect(r, number(a, "rx"), number(a, "ry", number(a, "rx")));
        } else if (name == QLatin1String("line")) {
            setStyle(p, a, false);
            p.drawLine(QPointF(number(a, "x1"), number(a, "y1")), QPointF(number(a, "x2"), number(a, "y2")));
        } else if (name == QLatin1String("polyline")) {
            setStyle(p, a, false);
            p.drawPolyline(points(a));
        } else if (name == QLatin1String("polygon")) {
            setStyle(p, a, true);
            p.drawPolygon(points(a));
        }
    }
    // A malformed file ends the loop at the error, and nothing is written.
    if (xml.hasError()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(xml.errorString()));
        return 1;
    }
    // The painter is ended before saving, so all drawing has reached the image.
    p.end();
    // The PNG is encoded into memory first. The output file is then replaced only through
    // writeFileAtomically with the complete encoding, so a failed encode leaves any old file
    // untouched.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") ||
        !writeFileAtomically(argv[2], std::string_view(png.constData(), png.size())).ok) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
