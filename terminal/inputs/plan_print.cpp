// The inputs plan on a printed page or in a PDF file.
#include "inputs/plan_print.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstring>

#include "core/window_helpers.h"
#include "inputs/plan_drawing.h"
#include "platform/atomic_file.h"

// Returns false without touching the device when the job has no options, and when the painter
// cannot begin on the device.
bool printPlanPage(QPagedPaintDevice& device, const PlanPrintJob& job) {
    if (!job.options) return false;
    QPainter p;
    if (!p.begin(&device)) return false;
    const int dpi = device.logicalDpiX();
    // The board scale and left edge follow the device's resolution. At 72 dpi, s is 2 and x0 is
    // 36. Below 60 dpi, dpi / 30 is 0 or 1, and the max keeps s at least 1.
    const int s = std::max(1, dpi / 30);
    const int x0 = dpi / 2;
    QFont font(job.fontFace);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, printerFontPixelHeight(job.fontSize, dpi)));
    // The same s and x0 go to composing and to painting, so the laid-out positions match the drawn
    // ones.
    const WiringPlan plan = composeWiringPlan(*job.options, job.source, s, x0, job.conflictWord);
    paintWiringPlan(p, QSize(device.width(), device.height()), plan, job.source.model, s, x0, font);
    return p.end();
}

bool writePlanPdf(const std::string& path, const PlanPrintJob& job, std::string& error) {
    QByteArray bytes;
    {
        // The writer and buffer live only in this block, so both are gone before the collected
        // bytes are handed to the file writer.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(kPlanPrintDpi);
        pdf.setTitle(QStringLiteral("Plan"));
        // A margin like a printer's unprintable edge: the text lines start 10 pixels inside it.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                                      QPageLayout::Millimeter));
        if (!printPlanPage(pdf, job)) {
            // A paint failure carries no system error code, so the reason is only the fixed word
            // PDF.
            error = "PDF";
            return false;
        }
    }
    const AtomicWriteResult written =
        writeFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!written.ok) {
        // The atomic writer reports an errno-style code, which is turned into its message text
        // here.
        error = std::strerror(written.error);
        return false;
    }
    return true;
}
