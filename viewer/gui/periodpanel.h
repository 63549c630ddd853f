// The period controls of the panel ("flogS"): the start (300..305), length (310..315) and end
// (320..325) fields with the spin bars of the first two rows (id + 0x4000), the check boxes
// "tout" (330) and "y simple" (340), the 16 background buttons (350..365), the 6 grid buttons
// (370..375) and the step buttons "+" (502) and "-" (501). The panel only shows fields and
// reports clicks; the period arithmetic is in the core (period.h).
#pragma once

#include <QObject>
#include <array>

#include "period.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vorn::viewer {

enum PanelId {
    IdStart0 = 300,
    IdLength0 = 310,
    IdEnd0 = 320,
    IdAll = 330,
    IdY1y = 340,
    IdBackground0 = 350,
    IdGrid0 = 370,
    IdStepCoarser = 501,
    IdStepFiner = 502,
    kSpinIdOffset = 0x4000,
};

class PeriodPanel : public QObject {
    Q_OBJECT
public:
    explicit PeriodPanel(QWidget* panel);

    void showFields(const PeriodFields& f, bool y1y);
    QLineEdit* field(int id) const;
    QCheckBox* allBox() const { return all_; }
    QCheckBox* y1yBox() const { return y1y_; }
    // Sets the labels and check boxes from the catalogue (again after a change of language).
    void applyTexts();

signals:
    void startSpun(int field, bool up);
    void lengthSpun(int field, bool up);
    void allClicked();
    void y1yClicked();
    void backgroundChosen(int index);
    void gridChosen(int style);
    void stepFiner();
    void stepCoarser();

private:
    std::array<QLineEdit*, 18> fields_{};
    QCheckBox* all_ = nullptr;
    QCheckBox* y1y_ = nullptr;
    std::array<QLabel*, 3> labels_{};
};

}  // namespace vorn::viewer
