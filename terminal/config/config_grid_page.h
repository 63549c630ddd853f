// The Configuration tab's page: the parameter table as a grid of edit boxes with a vertical
// scroll bar (one row per present record: id, value, description, type).
//
// rebuild() first writes back pending edits, then takes the rows from a table snapshot, scrolls to
// the top and asks the main window for a new layout. Every row has its place (19k pixels down the
// scrolled contents) and its control ids (4k+1..4k+4), but edit boxes exist only for the rows in
// view: scrolling writes back the rows that leave the view and hands their boxes to the rows that
// enter it, so a rebuild costs the same for 10 rows or 998. commit() writes back the boxes whose
// text differs from what they were filled with. Geometry, edit detection and scrolling rules live
// in config_grid_model.h; this class only holds the widgets. A header row names the columns; the
// columns widen with the page (gridColumnsFor), and a box whose text is cut shows it whole in
// its tooltip.
#pragma once

#include <QFrame>
#include <QStringList>
#include <functional>
#include <vector>

#include "config/config_grid_model.h"
#include "config/parameter_table.h"

class QLabel;
class QLineEdit;
class QScrollBar;
class QWidget;

class ConfigGridPage : public QFrame {
    Q_OBJECT
public:
    ConfigGridPage(ParameterTable& table, QWidget* parent = nullptr);

    void setPlaceholderText(const QString& text);
    // The header row's texts: id, value, description, type.
    void setHeaderTexts(const QStringList& texts);
    // The header row's height: what the page needs above its rows.
    int headerHeight() const { return kGridHeaderHeight; }
    // Called after each rebuild (the main window lays its pages out anew).
    std::function<void()> onRebuilt;

    // Refills the rows; pending edits are written back first unless discardEdits is set (a file
    // that was just loaded wins over boxes not yet committed).
    void rebuild(bool discardEdits = false);
    // Returns whether anything was written.
    bool commit();
    void scrollGrid(GridScroll mode, int position = 0);

    int gridHeight() const { return gridHeight_; }
    int scrollPosition() const { return scrollPos_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    int clientHeight() const;
    // The box of control id (4k+1 .. 4k+4) of a row in view, or null.
    QLineEdit* box(int controlId) const;
    // Scrolls the row with this control id into view and gives its box; null for no such row.
    QLineEdit* showBox(int controlId);
    // Refills the row of a record from the table (after another page changed the record).
    void refreshRecord(int recordIndex);
    // The row that shows the record with this id, or -1.
    int rowOf(const std::string& id) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct RowWidgets {
        QLineEdit* boxes[4] = {};
        int row = -1;  // the row shown, -1 none
    };
    void placeChildren();
    void ensureRowWidgets(int count);
    void showRow(RowWidgets& widgets, int k);
    void layoutVisibleRows();
    void placeColumns();

    ParameterTable& table_;
    QWidget* viewport_ = nullptr;
    QWidget* content_ = nullptr;
    QScrollBar* bar_ = nullptr;
    QLabel* placeholder_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* headerLabels_[4] = {};
    GridColumns columns_ = gridColumnsFor(0);
    std::vector<RowWidgets> widgets_;  // the boxes of the rows in view
    std::vector<GridRow> rows_;
    int gridHeight_ = 0;
    int scrollPos_ = 0;
    bool settingBar_ = false;
};
