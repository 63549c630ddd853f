// Printing the inputs plan: one page at the device's resolution, the board `dpi / 30` times its
// pixel size from x = dpi / 2 (20 times from 300 on a 600-dpi page), the text in the printer font
// (the `fontvar` face, `fontvarsize` × dpi / 100 pixels high).
//
// printPlanPage draws on any paged device: a printer chosen in the print dialog, or a PDF writer.
// writePlanPdf makes the PDF in memory (A4 at 600 dpi) and writes it whole through the atomic
// writer, for a machine without a printer.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "inputs/wiring_options.h"
#include "inputs/wiring_plan.h"

class QPagedPaintDevice;

inline constexpr int kPlanPrintDpi = 600;

struct PlanPrintJob {
    const WiringOptions* options = nullptr;
    PlanSource source;
    std::string conflictWord;  // the catalogue's "Conflict"
    QString fontFace;          // fontvar
    int fontSize = 11;         // fontvarsize
};

// Draws the page; false when the device cannot be painted on.
bool printPlanPage(QPagedPaintDevice& device, const PlanPrintJob& job);

// The page as a PDF file; false with `error` (the reason) when it cannot be made or written.
bool writePlanPdf(const std::string& path, const PlanPrintJob& job, std::string& error);
