/*
 * Builds the period controls as children of the given panel and turns their clicks into this
 * object's own signals. The constructor places every widget at fixed pixel positions: three rows
 * of six read-only fields, a spin bar beside each field of the first two rows, two check boxes,
 * sixteen background swatches, six grid swatches and two step buttons. Each widget with an id gets
 * the object name "id" followed by that number. showFields and applyTexts only write text and
 * check states into widgets the constructor made, and field maps an id back to its line edit.
 */
#include "periodpanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "colours.h"
#include "paintedbutton.h"
#include "plotpainter.h"
#include "texts.h"

namespace vorn::viewer {
namespace {

// Offsets from x = 260 and widths of the six fields of a row; each spin bar starts at its field's
// right edge and is 12 wide. Field 0 spans 260..296 and its bar 296..308; field 1 starts at 310.
constexpr int kFieldX[6] = {0, 50, 82, 122, 156, 190};
constexpr int kFieldW[6] = {36, 18, 18, 18, 18, 18};

QFont fixedFont() {
    QFont f(QStringLiteral("Courier New"));
    f.setPixelSize(12);
    return f;
}

}  // namespace

// The panel is the parent of this object and of every widget made here, so all of them are deleted
// with the panel.
PeriodPanel::PeriodPanel(QWidget* panel) : QObject(panel) {
    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPixelSize(11);
    for (int row = 0; row < 3; ++row) {
        auto* l = new QLabel(panel);
        labels_[std::size_t(row)] = l;
        l->setFont(labelFont);
        // The y of 2 + 20 * row - 2 comes to 20 * row, the same top as the fields of that row.
        l->setGeometry(206, 2 + 20 * row - 2, 54, 18);
        for (int k = 0; k < 6; ++k) {
            // Ids run 300..305, 310..315 and 320..325. For example, row 1 and k 3 give 313, stored
            // at fields_[9].
            const int id = 300 + 10 * row + k;
            auto* e = new QLineEdit(panel);
            e->setObjectName(QStringLiteral("id%1").arg(id));
            e->setReadOnly(true);
            e->setFont(fixedFont());
            e->setFrame(false);
            e->setTextMargins(0, 0, 0, 0);
            e->setAlignment(Qt::AlignRight);
            e->setFocusPolicy(Qt::NoFocus);
            e->setGeometry(260 + kFieldX[k], 20 * row, kFieldW[k], 18);
            fields_[std::size_t(row * 6 + k)] = e;
            // The third row, the end fields, gets no spin bar, so only start and length can be
            // spun.
            if (row == 2) continue;
            auto* spin = new SpinBar(id + kSpinIdOffset, panel);
            spin->setGeometry(260 + kFieldX[k] + kFieldW[k], 20 * row, 12, 18);
            // row and k are captured by value, so each bar reports its own field: row 0 emits
            // startSpun, row 1 emits lengthSpun.
            connect(spin, &SpinBar::stepped, this, [this, row, k](bool up) {
                if (row == 0) emit startSpun(k, up);
                else
                    emit lengthSpun(k, up);
            });
        }
    }
    all_ = new QCheckBox(panel);
    all_->setObjectName(QStringLiteral("id%1").arg(IdAll));
    all_->setGeometry(40, 66, 60, 20);
    all_->setFocusPolicy(Qt::NoFocus);
    // clicked fires only on user action, not on setChecked, so showFields does not echo allClicked
    // or y1yClicked back.
    connect(all_, &QCheckBox::clicked, this, &PeriodPanel::allClicked);
    y1y_ = new QCheckBox(panel);
    y1y_->setObjectName(QStringLiteral("id%1").arg(IdY1y));
    y1y_->setGeometry(100, 66, 80, 20);
    y1y_->setFocusPolicy(Qt::NoFocus);
    connect(y1y_, &QCheckBox::clicked, this, &PeriodPanel::y1yClicked);

    for (int i = 0; i < 16; ++i) {
        auto* b = new PaintedButton(
            IdBackground0 + i,
            [i](QPainter& p, const QRect& r) {
                p.fillRect(r, toQColor(backgroundColour(i)));
                p.setPen(Qt::gray);
                p.drawRect(r.adjusted(0, 0, -1, -1));
            },
            panel);
        // Swatches are 12 wide at an 11 pixel pitch, so neighbours share one border column. The 16
        // span x 200..377.
        b->setGeometry(200 + 11 * i, 70, 12, 12);
        connect(b, &QAbstractButton::clicked, this, [this, i] { emit backgroundChosen(i); });
    }
    for (int i = 0; i < 6; ++i) {
        auto* b = new PaintedButton(
            IdGrid0 + i,
            [i](QPainter& p, const QRect& r) {
                p.fillRect(r, Qt::white);
                p.setPen(Qt::gray);
                p.drawRect(r.adjusted(0, 0, -1, -1));
                // Style 0 is shown as an empty swatch with no line.
                if (i == 0) return;
                p.setPen(QPen(Qt::black, 1, gridPenStyle(i)));
                p.drawLine(r.width() / 2, 1, r.width() / 2, r.height() - 2);
            },
            panel);
        b->setGeometry(390 + 11 * i, 64, 12, 24);
        connect(b, &QAbstractButton::clicked, this, [this, i] { emit gridChosen(i); });
    }
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(10);
    // The lambda captures small and panel by reference and is only called within this constructor.
    auto stepButton = [&](int id, const char* text, int y) {
        auto* b = new QPushButton(QString::fromLatin1(text), panel);
        b->setObjectName(QStringLiteral("id%1").arg(id));
        b->setFont(small);
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(458, y, 14, 12);
        return b;
    };
    connect(stepButton(IdStepFiner, "+", 64), &QPushButton::clicked, this, &PeriodPanel::stepFiner);
    connect(stepButton(IdStepCoarser, "-", 76), &QPushButton::clicked, this, &PeriodPanel::stepCoarser);
}

// Integer division truncates toward zero, so 295 gives row 0 but k -5, which is rejected. Ids with
// k 6..9 or rows above 2, such as spin bar ids, return nullptr. 325 maps to fields_[17].
QLineEdit* PeriodPanel::field(int id) const {
    const int row = (id - 300) / 10, k = (id - 300) % 10;
    if (row < 0 || row > 2 || k < 0 || k > 5) return nullptr;
    return fields_[std::size_t(row * 6 + k)];
}

void PeriodPanel::applyTexts() {
    const char* const keys[3] = {"VdFrom", "VdPeriod", "VdUntil"};
    // keys is indexed by row: from, period, until.
    for (int row = 0; row < 3; ++row) labels_[std::size_t(row)]->setText(QString::fromStdString(vdText(keys[row])));
    all_->setText(QString::fromStdString(vdText("VdAll")));
    y1y_->setText(QString::fromStdString(vdText("VdOneScale")));
}

// Reads six entries each of start, length and end into fields_[0..5], [6..11] and [12..17].
void PeriodPanel::showFields(const PeriodFields& f, bool y1y) {
    for (int k = 0; k < 6; ++k) {
        fields_[std::size_t(k)]->setText(QString::fromStdString(f.start[std::size_t(k)]));
        fields_[std::size_t(6 + k)]->setText(QString::fromStdString(f.length[std::size_t(k)]));
        fields_[std::size_t(12 + k)]->setText(QString::fromStdString(f.end[std::size_t(k)]));
    }
    all_->setChecked(f.all);
    y1y_->setChecked(y1y);
}

}  // namespace vorn::viewer
