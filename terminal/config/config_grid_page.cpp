/*
 * Shows the parameter table as a grid of Qt edit boxes: a bold header row, a viewport holding a
 * taller content widget that is moved up by the scroll position, and a vertical scroll bar beside
 * it. Every scroll source (wheel, bar, resize, showBox, rebuild) goes through scrollGrid(), which
 * updates the bar and then layoutVisibleRows(). That method recycles a pool of four-box rows, so
 * only rows in view own boxes. Rows leaving the view, commit() and rebuild() all write back
 * through commitGridRow, which decides whether a box was edited.
 */
#include "config/config_grid_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace {

// Latin-1 maps each board byte to one character and back, so a byte 0xE9 shows as é and is stored
// again as that same single byte.
QString boardText(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string boardBytes(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A box whose text does not fit shows it whole in its tooltip.
void updateCutTip(QLineEdit* box) {
    // Six pixels are taken off the width for frame and margins before comparing with the text's
    // advance.
    const int room = box->width() - 6;  // frame and margins
    const QString text = box->text();
    const QString tip = box->fontMetrics().horizontalAdvance(text) > room ? text : QString();
    // The tip is set only when it differs; an empty tip means the text fits and no tooltip shows.
    if (box->toolTip() != tip) box->setToolTip(tip);
}

void setTextIfChanged(QLineEdit* box, const QString& text) {
    if (box->text() != text) {
        box->setText(text);
        // The cursor goes to 0 so a long text shows from its start; when the text is unchanged
        // this is skipped, and the cursor stays where it was.
        box->setCursorPosition(0);
    }
    updateCutTip(box);
}

}  // namespace

ConfigGridPage::ConfigGridPage(ParameterTable& table, QWidget* parent) : QFrame(parent), table_(table) {
    setObjectName(QStringLiteral("config"));
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("configHeader"));
    for (int c = 0; c < 4; ++c) {
        headerLabels_[c] = new QLabel(header_);
        headerLabels_[c]->setObjectName(QStringLiteral("gridHeader%1").arg(c));
        headerLabels_[c]->setIndent(3);
        QFont bold = headerLabels_[c]->font();
        bold.setBold(true);
        headerLabels_[c]->setFont(bold);
    }
    viewport_ = new QWidget(this);
    viewport_->setObjectName(QStringLiteral("configViewport"));
    content_ = new QWidget(viewport_);
    content_->setObjectName(QStringLiteral("configContent"));
    placeholder_ = new QLabel(content_);
    // The placeholder is named id0, just below the first box's id 1; rebuild shows it only while
    // the grid has no rows.
    placeholder_->setObjectName(QStringLiteral("id0"));
    placeholder_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeholder_->setGeometry(0, 0, 1000, 200);
    bar_ = new QScrollBar(Qt::Vertical, this);
    bar_->setSingleStep(kGridRowPitch);
    // Page steps move by one row, like line steps.
    connect(bar_, &QScrollBar::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderPageStepAdd) bar_->setSliderPosition(scrollPos_ + kGridRowPitch);
        if (action == QAbstractSlider::SliderPageStepSub) bar_->setSliderPosition(scrollPos_ - kGridRowPitch);
    });
    connect(bar_, &QScrollBar::valueChanged, this, [this](int value) {
        // settingBar_ is raised while scrollGrid itself updates the bar, so its own setValue does
        // not re-enter scrollGrid; only moves from outside scroll the grid here.
        if (!settingBar_) scrollGrid(GridScroll::ToPosition, value);
    });
    content_->resize(1000, 200);
    placeChildren();
}

void ConfigGridPage::setPlaceholderText(const QString& text) { placeholder_->setText(text); }

void ConfigGridPage::setHeaderTexts(const QStringList& texts) {
    for (int c = 0; c < 4 && c < texts.size(); ++c) headerLabels_[c]->setText(texts[c]);
}

int ConfigGridPage::clientHeight() const { return viewport_->height(); }

void ConfigGridPage::placeChildren() {
    const QRect inner = contentsRect();
    const int barWidth = bar_->sizeHint().width();
    // The header takes kGridHeaderHeight at the top of the contents; the viewport and bar share
    // the rest, with the viewport narrowed by the bar's width.
    const int top = inner.y() + kGridHeaderHeight;
    const int height = std::max(0, inner.height() - kGridHeaderHeight);
    header_->setGeometry(inner.x(), inner.y(), inner.width(), kGridHeaderHeight);
    viewport_->setGeometry(inner.x(), top, std::max(0, inner.width() - barWidth), height);
    bar_->setGeometry(inner.right() + 1 - barWidth, top, barWidth, height);
    placeColumns();
}

// The columns follow the page's width: the header, the content and every box in view.
void ConfigGridPage::placeColumns() {
    // Columns follow the viewport width, which leaves out the bar, so the last column ends where
    // the bar begins.
    const GridColumns columns = gridColumnsFor(viewport_->width());
    for (int c = 0; c < 4; ++c) headerLabels_[c]->setGeometry(columns[c].x, 0, columns[c].width, kGridHeaderHeight);
    // Header labels are placed every time; boxes are only moved when column 1's or column 3's
    // width differs from the stored columns_.
    if (columns[3].width == columns_[3].width && columns[1].width == columns_[1].width) return;
    columns_ = columns;
    // The content is at least 1000 pixels wide, or wider if the last column's right edge lies
    // beyond that.
    content_->resize(std::max(1000, columns_[3].x + columns_[3].width), content_->height());
    for (auto& widgets : widgets_) {
        if (widgets.row < 0) continue;
        for (int c = 0; c < 4; ++c) {
            widgets.boxes[c]->setGeometry(columns_[c].x, widgets.row * kGridRowPitch, columns_[c].width,
                                          kGridBoxHeight);
            updateCutTip(widgets.boxes[c]);
        }
    }
}

void ConfigGridPage::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    placeChildren();
    // Reapply keeps the current position but clamps it to the new client height, so a taller page
    // can pull the contents down.
    scrollGrid(GridScroll::Reapply);
}

void ConfigGridPage::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // Each wheel event scrolls exactly one row, whatever the size of angleDelta.
    if (delta > 0) scrollGrid(GridScroll::Up);
    else if (delta < 0)
        scrollGrid(GridScroll::Down);
    event->accept();
}

void ConfigGridPage::scrollGrid(GridScroll mode, int position) {
    const int client = clientHeight();
    const int target = gridScrollTarget(mode, scrollPos_, position, gridHeight_, client);
    settingBar_ = true;
    // The range ends at gridScrollLargest, 0 when every row fits; the page step is the visible
    // part of the grid, at least 1.
    bar_->setRange(0, gridScrollLargest(gridHeight_, client));
    bar_->setPageStep(std::max(1, std::min(client, gridHeight_)));
    bar_->setValue(target);
    settingBar_ = false;
    scrollPos_ = target;
    // Boxes sit at content coordinates 19k, so moving the content up by scrollPos_ brings row
    // scrollPos_/19 to the top of the viewport.
    content_->move(0, -scrollPos_);
    layoutVisibleRows();
}

void ConfigGridPage::ensureRowWidgets(int count) {
    while (static_cast<int>(widgets_.size()) < count) {
        RowWidgets row;
        for (int c = 0; c < 4; ++c) {
            auto* box = new QLineEdit(content_);
            // kGridColumns makes the id and type columns read-only; only value and description can
            // be typed into.
            box->setReadOnly(!kGridColumns[c].editable);
            box->setMaxLength(300);
            box->hide();
            // Typing can push the text past the box width or bring it back, so the tooltip is
            // rechecked on each edit.
            connect(box, &QLineEdit::textEdited, box, [box] { updateCutTip(box); });
            row.boxes[c] = box;
        }
        widgets_.push_back(row);
    }
}

void ConfigGridPage::showRow(RowWidgets& widgets, int k) {
    const GridRow& row = rows_[k];
    const QString texts[4] = {boardText(row.id), boardText(row.value.filled), boardText(row.description.filled),
                              boardText(row.type)};
    for (int c = 0; c < 4; ++c) {
        QLineEdit* box = widgets.boxes[c];
        // Name and geometry change only when the box moves to another row; a box staying on row k
        // just has its text refreshed.
        if (widgets.row != k) {
            box->setObjectName(QStringLiteral("id%1").arg(gridControlId(k, c)));
            box->setGeometry(columns_[c].x, k * kGridRowPitch, columns_[c].width, kGridBoxHeight);
        }
        setTextIfChanged(box, texts[c]);
        box->show();
    }
    widgets.row = k;
}

// Gives the rows in view their boxes; rows that leave the view are written back first.
void ConfigGridPage::layoutVisibleRows() {
    const int count = static_cast<int>(rows_.size());
    const int first = std::min(count, scrollPos_ / kGridRowPitch);
    // Every row at least partly in view gets a box: scrollPos_ 38 and client 200 give first 2 and
    // last min(count, 238/19 + 1) = 13, so rows 2 to 12.
    const int last = std::min(count, (scrollPos_ + std::max(clientHeight(), 0)) / kGridRowPitch + 1);
    const int needed = last - first;
    ensureRowWidgets(needed);
    // Rows leaving the view are written back before their boxes are reused, otherwise the next
    // row's text would overwrite the edits; the row < count test skips boxes pointing past the
    // current rows.
    for (auto& widgets : widgets_)
        if (widgets.row >= 0 && (widgets.row < first || widgets.row >= last) && widgets.row < count)
            commitGridRow(table_, rows_[widgets.row], boardBytes(widgets.boxes[1]->text()),
                          boardBytes(widgets.boxes[2]->text()));
    // Boxes that already show a row in view keep it; the others are handed out in order.
    std::vector<bool> shown(static_cast<std::size_t>(needed), false);
    // Boxes still on a row in view mark that row as shown and keep it; every other box is freed
    // with row -1.
    for (auto& widgets : widgets_)
        if (widgets.row >= first && widgets.row < last) shown[widgets.row - first] = true;
        else
            widgets.row = -1;
    // next walks the rows in view in order, skipping those a kept box already shows, so no row
    // gets a second box; boxes left over once the rows run out are hidden.
    int next = first;
    for (auto& widgets : widgets_) {
        if (widgets.row >= 0) {
            showRow(widgets, widgets.row);
            continue;
        }
        while (next < last && shown[next - first]) ++next;
        if (next < last) {
            shown[next - first] = true;
            showRow(widgets, next++);
        } else {
            for (QLineEdit* box : widgets.boxes) {
                box->hide();
                // Hidden boxes lose their object name, so a lookup by "id<n>" finds no stale box.
                box->setObjectName(QString());
            }
        }
    }
}

QLineEdit* ConfigGridPage::box(int controlId) const {
    if (controlId < 1) return nullptr;
    // Control id 10 gives row (10-1)/4 = 2 and column (10-1)%4 = 1, the value box of row 2.
    const int k = (controlId - 1) / 4;
    const int c = (controlId - 1) % 4;
    for (const auto& widgets : widgets_)
        if (widgets.row == k) return widgets.boxes[c];
    // Rows out of view have no box, so null here doesn't mean the id is invalid.
    return nullptr;
}

QLineEdit* ConfigGridPage::showBox(int controlId) {
    const int k = (controlId - 1) / 4;
    if (controlId < 1 || k >= static_cast<int>(rows_.size())) return nullptr;
    // Scrolls row k to the top, clamped near the end by gridScrollTarget; a row already in view
    // causes no scroll.
    if (!box(controlId)) scrollGrid(GridScroll::ToPosition, k * kGridRowPitch);
    return box(controlId);
}

int ConfigGridPage::rowOf(const std::string& id) const {
    for (std::size_t k = 0; k < rows_.size(); ++k)
        if (rows_[k].id == id) return static_cast<int>(k);
    return -1;
}

void ConfigGridPage::refreshRecord(int recordIndex) {
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        if (rows_[k].recordIndex != recordIndex) continue;
        // The snapshot is taken only once a row matches; a record with no row changes nothing.
        const TableSnapshot snapshot = tableSnapshot(table_);
        const auto& record = snapshot.records[recordIndex];
        // The row's filled texts are replaced from the record, and showRow then puts them into the
        // boxes if the row is in view.
        rows_[k].value.fill(record.value);
        rows_[k].description.fill(record.description);
        rows_[k].type = record.type;
        for (auto& widgets : widgets_)
            if (widgets.row == static_cast<int>(k)) showRow(widgets, static_cast<int>(k));
        return;
    }
}

bool ConfigGridPage::commit() {
    bool written = false;
    for (const auto& widgets : widgets_) {
        if (widgets.row < 0 || widgets.row >= static_cast<int>(rows_.size())) continue;
        // |= rather than || so every row in view is committed, even after one of them has written.
        written |= commitGridRow(table_, rows_[widgets.row], boardBytes(widgets.boxes[1]->text()),
                                 boardBytes(widgets.boxes[2]->text()));
    }
    return written;
}

void ConfigGridPage::rebuild(bool discardEdits) {
    // Committing first keeps typed text; with discardEdits a just-loaded file wins over
    // uncommitted boxes.
    if (!discardEdits) commit();
    rows_ = gridRowsFor(tableSnapshot(table_));
    // assignGridRows stores each row's control id in its table record, and absent records keep 0,
    // as the model test shows.
    assignGridRows(table_, rows_);
    // Freeing every box before scrolling also keeps layoutVisibleRows from committing old boxes
    // against the new rows_.
    for (auto& widgets : widgets_) widgets.row = -1;  // every box is refilled
    const int count = static_cast<int>(rows_.size());
    placeholder_->setVisible(count == 0);
    gridHeight_ = kGridRowPitch * count;
    // Boxes are 20 pixels tall at a pitch of 19, so the last ends at 19*count + 1, hence the +1;
    // the content stays at least 1000 by 200.
    content_->resize(std::max(1000, columns_[3].x + columns_[3].width), std::max(200, gridHeight_ + 1));
    scrollPos_ = 0;
    scrollGrid(GridScroll::ToPosition, 0);
    if (onRebuilt) onRebuilt();
}
