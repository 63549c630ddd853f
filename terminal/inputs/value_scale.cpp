// Nice steps, their formats and the labelled values of a scale.
#include "inputs/value_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double niceStep(double x, bool upward) {
    const double a = std::fabs(x);
    if (!std::isfinite(a) || a == 0 || a < 1e-300) return 0;
    const double power = std::pow(10.0, std::floor(std::log10(a)));
    // a lies in [power, 10 power); allow for the rounding of log10 and pow.
    static const double members[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50};
    const double tolerance = 1e-9;
    if (upward) {
        for (double m : members)
            if (m * power >= a * (1 - tolerance)) return m * power;
        return 100 * power;
    }
    double best = 0.1 * power;
    for (double m : members)
        if (m * power <= a * (1 + tolerance)) best = m * power;
    return best;
}

const char* scaleFormat(double d) {
    if (d >= 2) return "%.0f";
    if (d >= 0.2) return "%.1f";
    if (d >= 0.02) return "%.2f";
    if (d >= 0.002) return "%.3f";
    if (d >= 0.0002) return "%.4f";
    return "%f";
}

std::vector<double> scaleValues(double low, double high, double step) {
    std::vector<double> values;
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(low) || !std::isfinite(high)) return values;
    if (high < low) std::swap(low, high);
    const double first = std::ceil(low / step);
    const double last = std::floor(high / step);
    if (!std::isfinite(first) || !std::isfinite(last) || last - first + 1 > kMaxScaleLabels) return values;
    // Counted with an integer: adding 1 to a huge multiple may not change it.
    const int count = static_cast<int>(last - first) + 1;
    for (int i = 0; i < count; ++i) {
        const double v = (first + i) * step;
        if (values.empty() || v > values.back()) values.push_back(v);
    }
    return values;
}

namespace {

// A step for `slots` labels over range, made coarse enough that no scale gets too many labels.
double stepFor(double range, double slots) {
    const double r = std::fabs(range);
    if (!std::isfinite(r) || r == 0 || !(slots > 0)) return 0;
    double step = niceStep(r / slots, true);
    if (step > 0 && r / step > kMaxScaleLabels - 2) step = niceStep(r / (kMaxScaleLabels - 2), true);
    return step;
}

}  // namespace

double horizontalLabelStep(double range, int usableWidth, int labelWidth) {
    if (usableWidth <= 0) return 0;
    return stepFor(range, static_cast<double>(usableWidth) / std::max(1, labelWidth + 2));
}

double verticalLabelStep(double range, int height, int textHeight) {
    if (height <= 0) return 0;
    return stepFor(range, std::max(1, height / std::max(1, textHeight)));
}

std::string scaleEndText(double value, double low, double high) {
    const double range = std::fabs(high - low);
    const char* format = std::isfinite(range) && range > 0 ? scaleFormat(range / 100) : "%g";
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, value);
    std::string text = buffer;
    if (text == "-0") text = "0";
    return text;
}
