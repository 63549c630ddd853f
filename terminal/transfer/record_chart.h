// Drawing the upload's record ring: the newest records as text lines from the bottom up, or a strip
// chart of their values (ten colours, each value scaled between its minimum and maximum over the
// ring, the newest record at the right edge).
//
// paintRecordRing takes a QPainter and a size, so the page, an image in a test and a printer draw
// alike; it reads a copy of the ring taken under the upload state's mutex.
#pragma once

#include <QColor>
#include <QSize>

#include "transfer/record_ring.h"

class QPainter;

// The colour of value position i (0..9).
QColor recordValueColour(int i);

void paintRecordRing(QPainter& painter, QSize size, const RecordRing& ring, bool graphic);
