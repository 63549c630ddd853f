// Painting the wiring marks: the channel page's small picture (board and option picture with the
// chosen option's marks for one channel) and the inputs plan (the board stretched to 150 s × 100 s
// at x0 with every channel's marks, then the conflict lines in red and the channel lines in black,
// one line step apart: the font's height × 5 / 4).
//
// Each function takes a QPainter and the size it may paint, so the same code paints the screen, a
// test's QImage and a printed page. The marks and lines come from wiring_overlay.h and
// wiring_plan.h; nothing here reads or changes the channel page's state.
#pragma once

#include <QFont>
#include <QSize>
#include <optional>
#include <vector>

#include "inputs/wiring_options.h"
#include "inputs/wiring_overlay.h"
#include "inputs/wiring_plan.h"

class QPainter;

// Boxes (drawn `thickness` times, growing outwards), bars and labels (text top at the mark's y).
void paintOverlayMarks(QPainter& p, const std::vector<OverlayMark>& marks);

// The channel page's picture: board picture of the model at (0, 0), the option's picture at
// (150, 0), the option's marks for the channel. Nothing without an option that has a picture.
void paintChannelPicture(QPainter& p, QSize size, const WiringOptions& options, std::optional<int> option, int channel,
                         char model, const QFont& font);

// The line step of the plan's text lines in a font on the painter's device.
int planLineStep(const QPainter& p, const QFont& font);

// The plan at scale s and x offset x0 (composed with the same s and x0) on white.
void paintWiringPlan(QPainter& p, QSize size, const WiringPlan& plan, char model, int scale, int x0, const QFont& font);
