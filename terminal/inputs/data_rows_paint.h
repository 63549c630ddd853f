// Drawing of the data page's rows: colour swatch, bar and its horizontal scale (bar view), history
// graph, level bar and vertical scale (history views), and the time axis above the rows. Every
// function takes a QPainter and a size, so the same code paints the screen and an image in a test
// or benchmark; rowItemRect gives where each item sits in a row of a given width.
//
// Pixel positions are computed in double precision and clamped before they become integers, scale
// labels come from value_scale.h (bounded in number), and a scale whose ends are equal draws only
// the background.
#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <string>

#include "inputs/online_values.h"

class QPainter;

enum class ViewKind { Bar = 0, HistorySeconds = 1, HistoryMinutes = 2 };

inline constexpr int kBarRowHeight = 33;
inline constexpr int kHistoryRowHeight = 66;
inline int rowHeight(ViewKind view) { return view == ViewKind::Bar ? kBarRowHeight : kHistoryRowHeight; }

// Row items by their number i (control 1000 + 10 k + i): 0 label, 1 scale minimum, 2 scale
// maximum, 3 swatch, 4 bar, 5 horizontal scale, 6 history graph, 7 level bar, 8 vertical scale,
// 9 value box.
QRect rowItemRect(int item, int rowWidth, ViewKind view);
bool rowItemShown(int item, ViewKind view);

// The row's label column grows to the widest label (labelWidth); every item after it moves along.
QRect rowItemRect(int item, int rowWidth, ViewKind view, int labelWidth);
inline constexpr int kRowLabelWidth = 60;
inline constexpr int kRowLabelWidthMax = 200;

// A 0xRRGGBB value from its parts, and the QColor of one.
std::uint32_t colourValue(int r, int g, int b);
QColor colourOf(std::uint32_t rgb);

void paintSwatch(QPainter& p, QSize size, std::uint32_t colour);
// The value on the bar carries the unit when there is one.
void paintBar(QPainter& p, QSize size, const ChannelSamples& s, const std::string& unit = {});
void paintHorizontalScale(QPainter& p, QSize size, float scaleMin, float scaleMax);
void paintVerticalScale(QPainter& p, QSize size, float scaleMin, float scaleMax);
void paintLevel(QPainter& p, QSize size, const ChannelSamples& s);
// lastIndex: the last second (seconds view) or minute count (minutes view) the sample tick saw.
void paintHistory(QPainter& p, QSize size, const ChannelSamples& s, bool minutes, std::int64_t lastIndex);
// lastIndex in local seconds (seconds view) or local minutes (minutes view).
void paintTimeAxis(QPainter& p, QSize size, bool minutes, std::int64_t lastIndex);

// A whole row's drawn items (not the edit boxes) at their places, with the label's text: what a
// row shows, for tests and benchmarks.
void paintDataRow(QPainter& p, QSize size, const ChannelSamples& s, ViewKind view, std::int64_t lastIndex,
                  const std::string& label);

// The x of sample i (-119 ... 0) in a graph of that width.
int historyX(int i, int width);
// The value shown at x of a graph (the pop-up): the sample there, else nothing.
Sample historySampleAt(const ChannelSamples& s, bool minutes, std::int64_t lastIndex, int x, int width);
