/*
 * Builds and updates the column legend, a sideways-scrolling strip with one fixed-geometry block
 * of controls per column. rebuild deletes every block and creates new ones from a copy of the
 * columns held in columns_, which the sample buttons read each time they paint. Controls are found
 * again by object names "id<n>" built with legendId, and each user action leaves as a signal
 * carrying the column index and the new value.
 */
#include "legendwidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include "colours.h"
#include "fields.h"
#include "paintedbutton.h"
#include "period.h"
#include "plotmodel.h"
#include "plotpainter.h"
#include "texts.h"

namespace vorn::viewer {
namespace {

QFont legendFont(int pixels) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    return f;
}

// The curve's pen on white: dots for styles 5..9, a line for 0..4.
void paintLineSample(QPainter& p, const QRect& r, int lineStyle, QColor colour) {
    p.fillRect(r, Qt::white);
    const int y = r.height() / 2;
    // The pen width is style + 1 for lines and style − 4 for dots, so style 7 draws 3-pixel dots
    // every 5 pixels.
    if (lineStyle <= 4) {
        p.setPen(QPen(colour, lineStyle + 1, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(2, y, r.width() - 3, y);
    } else {
        p.setPen(QPen(colour, lineStyle - 4, Qt::SolidLine, Qt::SquareCap));
        for (int x = 3; x < r.width() - 2; x += 5) p.drawPoint(x, y);
    }
}

}  // namespace

LegendWidget::LegendWidget(QWidget* parent) : QScrollArea(parent), content_(new QWidget) {
    setObjectName(QStringLiteral("id400"));
    setProperty("windowClass", QStringLiteral("flogC"));
    setFrameShape(QFrame::NoFrame);
    // Only a horizontal bar is shown, and each arrow or page step moves half a block.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setSingleStep(kLegendBlockWidth / 2);
    horizontalScrollBar()->setPageStep(kLegendBlockWidth / 2);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    content_->setAutoFillBackground(true);
    content_->setPalette(white);
    content_->resize(100, 80);
    setWidget(content_);
}

QLineEdit* LegendWidget::edit(int id) const { return content_->findChild<QLineEdit*>(QStringLiteral("id%1").arg(id)); }

void LegendWidget::applyTexts() {
    // Only the samples carry translated text, so only their tool tips are reset.
    for (int k = 0; k < int(columns_.size()); ++k)
        if (auto* sample = content_->findChild<QWidget*>(QStringLiteral("id%1").arg(legendId(k, LegendSample))))
            sample->setToolTip(QString::fromStdString(vdText("VdSampleTip")));
}

void LegendWidget::rebuild(const ColumnList& columns) {
    for (QObject* child : content_->children())
        if (child->isWidgetType()) delete child;
    // columns_ is stored before any sample exists, because the sample painters read it.
    columns_ = columns;
    // Columns beyond kMaxColumns get no block, and the content stays at least 100 pixels wide even
    // with no columns.
    const int n = std::min<int>(int(columns.size()), kMaxColumns);
    content_->resize(std::max(100, kLegendBlockWidth * n), 80);
    horizontalScrollBar()->setValue(0);
    const QFont font = legendFont(11);
    for (int k = 0; k < n; ++k) {
        const ColumnRecord& c = columns[std::size_t(k)];
        const int x = kLegendBlockWidth * k;
        auto* name = new QLineEdit(QString::fromLatin1(c.name.c_str()), content_);
        name->setObjectName(QStringLiteral("id%1").arg(legendId(k, LegendName)));
        name->setFont(font);
        name->setMaxLength(kMaxNameLength);
        name->setGeometry(x, 0, 120, 16);
        // textEdited fires only for user typing and not for setText, so filling the edit here
        // sends nothing.
        connect(name, &QLineEdit::textEdited, this, [this, k](const QString& t) { emit nameEdited(k, t); });

        auto* sample = new PaintedButton(
            legendId(k, LegendSample),
            [this, k](QPainter& p, const QRect& r) {
                // The painter reads columns_ at paint time and skips an index the copy no longer
                // has, so changes made by showSample appear on the next repaint.
                if (k < int(columns_.size()))
                    paintLineSample(p, r, columns_[std::size_t(k)].lineStyle,
                                    toQColor(curveColour(columns_[std::size_t(k)].colour)));
            },
            content_);
        sample->setGeometry(x, 15, 120, 10);
        sample->setToolTip(QString::fromStdString(vdText("VdSampleTip")));
        connect(sample, &PaintedButton::doubleClicked, this, [this, k] { emit autoScaleAsked(k); });

        for (int i = 0; i < kLegendColours; ++i) {
            auto* b = new PaintedButton(
                legendId(k, LegendColour0 + i),
                [i](QPainter& p, const QRect& r) {
                    p.fillRect(r, toQColor(curveColour(i)));
                    p.setPen(Qt::gray);
                    p.drawRect(r.adjusted(0, 0, -1, -1));
                },
                content_);
            // Colour buttons are 8-pixel squares side by side, with colour i at x + 8 i.
            b->setGeometry(x + 8 * i, 25, 8, 8);
            connect(b, &QAbstractButton::clicked, this, [this, k, i] { emit colourChosen(k, i); });
        }
        for (int s = 0; s < 10; ++s) {
            auto* b = new PaintedButton(
                legendId(k, LegendLine0 + s), [s](QPainter& p, const QRect& r) { paintLineSample(p, r, s, Qt::black); },
                content_);
            // The buttons sit in two rows of five, 24 pixels apart, and at 25 pixels wide they
            // overlap by one; line styles 0..4 are on top and dot styles 5..9 below.
            b->setGeometry(x + 24 * (s % 5), s < 5 ? 33 : 42, 25, 10);
            connect(b, &QAbstractButton::clicked, this, [this, k, s] { emit lineStyleChosen(k, s); });
        }
        // The by-reference captures are used only while this iteration runs; the connected slot
        // copies e, k and the signal's member pointer.
        auto makeValueEdit = [&](int offset, int ex, int w, auto signal) {
            auto* e = new QLineEdit(content_);
            e->setObjectName(QStringLiteral("id%1").arg(legendId(k, offset)));
            e->setFont(font);
            e->setGeometry(ex, 51, w, 15);
            connect(e, &QLineEdit::editingFinished, this, [this, e, k, signal] {
                const std::string text = e->text().toStdString();
                double v = 0;
                // Text that readValue rejects is ignored, so no signal is sent and the edit keeps
                // what was typed until showRange rewrites it.
                if (readValue(text, '\t', v)) emit(this->*signal)(k, v);
            });
            return e;
        };
        makeValueEdit(LegendLow, x, 50, &LegendWidget::lowEdited);
        auto* dash = new QLabel(QStringLiteral("-"), content_);
        dash->setObjectName(QStringLiteral("id%1").arg(legendId(k, LegendDash)));
        dash->setGeometry(x + 58, 52, 8, 14);
        makeValueEdit(LegendHigh, x + 70, 51, &LegendWidget::highEdited);
        for (int g = 0; g < 5; ++g) {
            auto* b = new PaintedButton(
                legendId(k, LegendGrid0 + g),
                [g](QPainter& p, const QRect& r) {
                    p.fillRect(r, Qt::white);
                    p.setPen(Qt::gray);
                    p.drawRect(r.adjusted(0, 0, -1, -1));
                    // Grid style 0 shows only the frame, with no line.
                    if (g == 0) return;
                    p.setPen(QPen(Qt::black, 1, gridPenStyle(g)));
                    p.drawLine(2, r.height() / 2, r.width() - 3, r.height() / 2);
                },
                content_);
            b->setGeometry(x + 24 * g, 65, 25, 10);
            connect(b, &QAbstractButton::clicked, this, [this, k, g] { emit gridStyleChosen(k, g); });
        }
        showRange(k, c);
        // Children created under an already shown parent stay hidden until they are shown, so
        // every child is shown after each block.
        for (QWidget* w : content_->findChildren<QWidget*>()) w->show();
    }
}

void LegendWidget::showRange(int k, const ColumnRecord& c) {
    if (QLineEdit* e = edit(legendId(k, LegendLow))) e->setText(QString::fromStdString(formatFixed(c.low, c.decimals)));
    if (QLineEdit* e = edit(legendId(k, LegendHigh)))
        e->setText(QString::fromStdString(formatFixed(c.high, c.decimals)));
}

void LegendWidget::showSample(int k, const ColumnRecord& c) {
    // An index outside the last rebuild is ignored.
    if (k < 0 || k >= int(columns_.size())) return;
    // Only the copy is replaced; update schedules the sample's repaint, which draws from that
    // copy.
    columns_[std::size_t(k)] = c;
    if (auto* s = content_->findChild<QWidget*>(QStringLiteral("id%1").arg(legendId(k, LegendSample)))) s->update();
}

}  // namespace vorn::viewer
