// The Plan page: the drawn plan and its Print button.
#include "inputs/plan_page.h"

#include <QDir>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>
#include <mutex>

#include "config/config_feature.h"
#include "core/save_dialog.h"
#include "core/save_path.h"
#include "core/settings.h"
#include "inputs/inputs_feature.h"
#include "inputs/plan_drawing.h"

namespace {

// The owner-drawn plan (id 100): composed and painted at every paint.
class PlanPicture : public QWidget {
public:
    PlanPicture(PlanPage& page, QWidget* parent) : QWidget(parent), page_(page) {}

protected:
    // The plan is composed afresh from printJob at each paint, so no stored plan can go stale. The
    // text uses the widget's own font, not the job's font face and size.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const PlanPrintJob job = page_.printJob();
        if (!job.options) return;
        const WiringPlan plan = composeWiringPlan(*job.options, job.source, kPlanScreenScale, 0, job.conflictWord);
        paintWiringPlan(p, size(), plan, job.source.model, kPlanScreenScale, 0, font());
    }

private:
    // The picture is created as a child of the page, so the page outlives it.
    PlanPage& page_;
};

// The sum is read under the table's mutex; a rise in either count changes it, which is all
// refreshWhenChanged compares.
std::uint64_t tableChanges(const ParameterTable& table) {
    std::lock_guard lock(table.mutex);
    return table.changeCount + table.identityGeneration;
}

}  // namespace

PlanPage::PlanPage(InputsFeature& feature, QWidget* parent) : QWidget(parent), feature_(feature) {
    setObjectName(QStringLiteral("anaplan"));
    picture_ = new PlanPicture(*this, this);
    picture_->setObjectName(QStringLiteral("id100"));
    print_ = new QPushButton(QString::fromStdString(msg("Mprint")), this);
    print_->setObjectName(QStringLiteral("id820"));
    print_->resize(80, 20);
    connect(print_, &QPushButton::clicked, this, [this] { print(); });

    // Counts as installed when Qt lists any printer name.
    printerInstalled = [] { return !QPrinterInfo::availablePrinterNames().isEmpty(); };
    printDialog = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        // Printing to a file, a selection, page ranges and collation are switched off. Only
        // Accepted means print.
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
        return dialog.exec() == QDialog::Accepted;
    };
    askPdfPath = [this] {
        // A name of the plan's own that no file holds yet; replacing a file takes a yes.
        const TermContext* ctx = feature_.host ? feature_.host->ctx : nullptr;
        // The texts are copied from the context, or left empty without one. The empty path that
        // askSavePath gives on cancel is treated by print() as cancelled.
        const Catalogue texts = ctx && ctx->texts ? *ctx->texts : Catalogue{};
        const std::string path =
            askSavePath(desktopSaveDialogs(this), texts,
                        {QString::fromStdString(msg("MplanPdf")),
                         freeFileName(QDir::currentPath().toStdString(), "plan.pdf"), QStringLiteral("*.pdf"), ".pdf"});
        return QString::fromStdString(path);
    };

    // The plan follows the table while it is shown (a board's listing, an edit on another page).
    watch_ = new QTimer(this);
    connect(watch_, &QTimer::timeout, this, [this] { refreshWhenChanged(); });
    // The table is polled every 250 ms; refreshWhenChanged keeps unchanged ticks from repainting.
    watch_->start(250);
}

std::string PlanPage::msg(const char* key) const {
    // Falls back to a default Catalogue when there is no host, context or text table.
    static const Catalogue english;
    const TermContext* ctx = feature_.host ? feature_.host->ctx : nullptr;
    return msgText(ctx && ctx->texts ? *ctx->texts : english, key);
}

void PlanPage::message(const std::string& text) const {
    const TermContext* ctx = feature_.host ? feature_.host->ctx : nullptr;
    // Without an output the message is dropped.
    if (ctx && ctx->out) ctx->out->termMessage(text);
}

PlanPrintJob PlanPage::printJob() const {
    PlanPrintJob job;
    job.options = &feature_.options;
    // Without a config, the source stays default-built.
    if (feature_.config) job.source = planSource(feature_.config->session.table);
    job.conflictWord = msg("Mconflict");
    const TermContext* ctx = feature_.host ? feature_.host->ctx : nullptr;
    if (ctx && ctx->settings) {
        job.fontFace = QString::fromStdString(settingGet(*ctx->settings, "fontvar", "tahoma"));
        // The size is at least 6. Without settings, QFont::pixelSize() is -1 for a font sized in
        // points, and the floor then gives 6.
        job.fontSize = std::max(6, settingInt(settingGet(*ctx->settings, "fontvarsize", "11")));
    } else {
        job.fontFace = font().family();
        job.fontSize = std::max(6, font().pixelSize());
    }
    return job;
}

WiringPlan PlanPage::shownPlan() const {
    const PlanPrintJob job = printJob();
    // Composed exactly as the picture's paint does, so tests see what the screen shows.
    return composeWiringPlan(*job.options, job.source, kPlanScreenScale, 0, job.conflictWord);
}

void PlanPage::refreshWhenChanged() {
    // While hidden, seenChanges_ keeps its old value, so the first tick after the page is shown
    // repaints if the table changed in the meantime.
    if (!isVisible() || !feature_.config) return;
    const std::uint64_t changes = tableChanges(feature_.config->session.table);
    if (changes == seenChanges_) return;
    seenChanges_ = changes;
    picture_->update();
}

void PlanPage::print() {
    // The dialogs may change the current folder; the program's own stays as it was.
    const QString here = QDir::currentPath();
    // An unset printerInstalled takes the PDF path.
    if (printerInstalled && printerInstalled()) {
        QPrinter printer(QPrinter::HighResolution);
        // HighResolution is then overridden by the fixed plan resolution; one copy only.
        printer.setResolution(kPlanPrintDpi);
        printer.setCopyCount(1);
        printer.setDocName(QString::fromStdString(msg("MtabAnnaPlan")));
        // An unset dialog counts as cancelled.
        const bool accepted = printDialog && printDialog(printer);
        // The folder is restored before the cancel check, so it is restored on every path.
        QDir::setCurrent(here);
        if (!accepted) return;
        // On failure, the printer's name is appended to the message.
        if (!printPlanPage(printer, printJob())) message(msg("MerPrint") + " " + printer.printerName().toStdString());
        return;
    }
    const QString path = askPdfPath ? askPdfPath() : QString();
    // As above, the folder is restored before an empty path ends the call.
    QDir::setCurrent(here);
    if (path.isEmpty()) return;
    std::string error;
    // Only a successful write reports the path as saved; a failure reports writePlanPdf's error
    // text.
    if (writePlanPdf(path.toStdString(), printJob(), error)) message(msg("MplanSaved") + " " + path.toStdString());
    else
        message(msg("MerWrite") + " " + path.toStdString() + ": " + error);
}

void PlanPage::resizeEvent(QResizeEvent*) {
    // Leaves a 5-pixel margin and a 30-pixel strip at the bottom. On a 700-high page the picture
    // spans y 5 to 669 and the button y 675 to 694. max(0) keeps the sizes non-negative on tiny
    // pages.
    picture_->setGeometry(5, 5, std::max(0, width() - 10), std::max(0, height() - 35));
    print_->move(10, height() - 25);
}
