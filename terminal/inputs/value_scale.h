// The arithmetic of the data page's scales: the "nice" label steps (1, 2, 5 times a power of ten),
// the printf form that shows a step's digits, and the labelled values of a scale.
//
// Every function here ends for any input: a zero, NaN or infinite range gives no step and no
// labels, a row shorter than its text still gets one label slot, and the label values are counted
// in double precision from whole multiples of the step (so 1e9 ... 1e9+512 still advances), never
// more than kMaxScaleLabels of them.
#pragma once

#include <string>
#include <vector>

inline constexpr int kMaxScaleLabels = 200;

// On 1, 2, 5, 10, 20, ... and 0.5, 0.2, 0.1, ...: the smallest member not below |x| (upward) or
// the largest not above |x| (downward). 0 for 0, NaN and infinity.
double niceStep(double x, bool upward);

// "%.0f" when d >= 2, "%.1f" from 0.2, "%.2f" from 0.02, "%.3f" from 0.002, "%.4f" from 0.0002,
// else "%f" (NaN included).
const char* scaleFormat(double d);

// The multiples of step within [low, high], ascending; empty when the step is not positive and
// finite or when there would be more than kMaxScaleLabels of them.
std::vector<double> scaleValues(double low, double high, double step);

// The label step of a horizontal scale: range divided into as many labels as fit into the usable
// width with 2 pixels between them, rounded up to a nice step (0 when nothing fits or the range is
// empty). The step never gives more than kMaxScaleLabels labels.
double horizontalLabelStep(double range, int usableWidth, int labelWidth);

// The same for a vertical scale or grid: one label per text height of the height (at least one).
double verticalLabelStep(double range, int height, int textHeight);

// A scale end as its box shows it: rounded to the digits the scale's range shows on the bar
// (scaleFormat of range / 100); "%g" for an empty range.
std::string scaleEndText(double value, double low, double high);
