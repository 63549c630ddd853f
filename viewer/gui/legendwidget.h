// The column legend ("flogC", id 400): one block of controls per column, 130 pixels wide, in a
// strip that scrolls sideways 65 pixels a step. A block holds the name (+0), a sample of the
// curve (+2), 15 colour buttons (+10..+24), 10 line-style buttons (+30..+39), the low (+3) and
// high (+5) edits and 5 grid-style buttons (+40..+44), with ids 1000 + 100 k + offset. The legend
// reports each change with the column and the new value; the window applies it.
#pragma once

#include <QScrollArea>

#include "columns.h"

class QLineEdit;

namespace vorn::viewer {

class LegendWidget : public QScrollArea {
    Q_OBJECT
public:
    explicit LegendWidget(QWidget* parent);

    // Destroys every block and makes one per column.
    void rebuild(const ColumnList& columns);
    // Shows low and high of column k ("%.*f" with its decimals) and repaints its sample.
    void showRange(int column, const ColumnRecord& c);
    void showSample(int column, const ColumnRecord& c);
    int blockCount() const { return int(columns_.size()); }
    QLineEdit* edit(int id) const;
    // The samples' tool tips in the current language.
    void applyTexts();

signals:
    void nameEdited(int column, const QString& name);
    void lowEdited(int column, double value);
    void highEdited(int column, double value);
    void colourChosen(int column, int colour);
    void lineStyleChosen(int column, int style);
    void gridStyleChosen(int column, int style);
    void autoScaleAsked(int column);

private:
    QWidget* content_;
    ColumnList columns_;  // drawing properties the samples show
};

}  // namespace vorn::viewer
