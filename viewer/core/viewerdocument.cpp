#include "viewerdocument.h"

#include "texts.h"

namespace vorn::viewer {

int mergeSnapshot(ViewerDocument& doc, DataFileState snap) {
    if (snap.scanGeneration != doc.generation) {
        doc.generation = snap.scanGeneration;
        doc.columns = snap.columns;
        doc.options = snap.options;
        doc.data = std::move(snap);
        showFullPeriod(doc);
        return MergeNewScan;
    }
    // A load that finds a later last time widens "all"; a view showing "all" widens with it.
    const bool showedFull = showsFullPeriod(doc);
    for (std::size_t i = 0; i < doc.columns.size() && i < snap.columns.size(); ++i) {
        ColumnRecord& mine = doc.columns[i];
        const ColumnRecord& theirs = snap.columns[i];
        // Only values read since the last copy widen the range; a range the user narrowed stays.
        const bool grew = theirs.valueCount != mine.valueCount;
        mine.min = theirs.min;
        mine.max = theirs.max;
        mine.sum = theirs.sum;
        mine.mean = theirs.mean;
        mine.valueCount = theirs.valueCount;
        if (grew && mine.valueCount > 0) {
            if (mine.min < mine.low) mine.low = mine.min;
            if (mine.max > mine.high) mine.high = mine.max;
        }
        updateScale(mine);
    }
    doc.data = std::move(snap);
    if (showedFull && !showsFullPeriod(doc)) {
        doc.view.viewStart = doc.data.fullStart;
        doc.view.viewSpan = doc.data.fullSpan;
        doc.view.viewMiddle = doc.view.viewStart + doc.view.viewSpan / 2;
    }
    return MergeRefresh;
}

void showFullPeriod(ViewerDocument& doc) {
    doc.view.viewStart = doc.data.fullStart;
    doc.view.viewSpan = doc.data.fullSpan;
    doc.view.viewMiddle = doc.view.viewStart + doc.view.viewSpan / 2;
    doc.view.selectedField = -1;
}

bool showsFullPeriod(const ViewerDocument& doc) {
    return doc.view.viewStart == doc.data.fullStart && doc.view.viewSpan == doc.data.fullSpan;
}

bool fileHasGrown(std::int64_t loadedLength, std::int64_t currentLength) {
    return loadedLength > 0 && currentLength > loadedLength;
}

const char* reloadButtonText(long tick) {
    // The stored text ends its table entry, so it is a zero-terminated string of its own.
    const char* key = (tick / 70) % 2 == 0 ? "VdChanged" : "VdReload";
    auto text = msgLookup(key, textLanguage());
    if (!text) text = msgLookup(key, 'e');
    return text ? text->data() : "";
}

bool formatWarningDue(const ViewerDocument& doc) {
    return !doc.formatWarningShown && doc.data.formats && doc.data.formats->used() >= 2;
}

}  // namespace vorn::viewer
