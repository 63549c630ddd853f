// The Plan page of the Inputs tab (page 9001, "anaplan"): the owner-drawn plan (id 100) at (5, 5)
// filling the page but a bottom strip, drawn with s = 3 in the screen's variable font, and the
// Print button (id 820, 80 × 20 at the bottom left).
//
// Every paint composes the plan afresh from the parameter table (wiring_plan.h), so it shows the
// channels as they are now and never touches the channel page's option list or selection. Print
// opens the print dialog when a printer is installed and prints one page at 600 dpi
// (plan_print.h); without a printer it asks for a PDF file and writes the same page into it.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "inputs/plan_print.h"
#include "inputs/wiring_plan.h"

class QPrinter;
class QPushButton;
class QTimer;
struct InputsFeature;

inline constexpr int kPlanScreenScale = 3;

class PlanPage : public QWidget {
    Q_OBJECT
public:
    PlanPage(InputsFeature& feature, QWidget* parent);

    // The plan as the page draws it now.
    WiringPlan shownPlan() const;
    QWidget* picture() const { return picture_; }
    QPushButton* printButton() const { return print_; }
    // The Print button's work.
    void print();
    // What printing needs, taken from the table and the settings now.
    PlanPrintJob printJob() const;

    // Replaced by tests: is a printer installed, the print dialog (true: print), the PDF file's path
    // (empty: cancelled).
    std::function<bool()> printerInstalled;
    std::function<bool(QPrinter&)> printDialog;
    std::function<QString()> askPdfPath;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void message(const std::string& text) const;
    std::string msg(const char* key) const;
    void refreshWhenChanged();

    InputsFeature& feature_;
    QWidget* picture_ = nullptr;
    QPushButton* print_ = nullptr;
    QTimer* watch_ = nullptr;
    std::uint64_t seenChanges_ = 0;
};
