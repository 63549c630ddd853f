// The Upload tab (main tab 4): host and target file fields, Start and Stop, the resume point, the
// "115200 baud" and "Binary" options, and the record ring shown as text or strip chart.
//
// The page is thin: its buttons call the upload core (data_upload.h) and a 100 ms timer takes the
// Host File field when the user edited it, shows what the receive thread changed (resume point,
// names, line count), checks the link of a running upload and repaints the chart when new records
// came. A field the user did not touch is never handed back: it may be older than the state (a
// capture the board started names its own host file).
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "transfer/data_upload.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class RecordChartWidget;

struct UploadPageServices {
    UploadState* upload = nullptr;
    const Catalogue* texts = nullptr;
    std::string viewerProgram = "VornData";
    bool fastAtStart = true;                     // the `Upload115200` setting
    std::function<void(bool fast)> fastChanged;  // stores the setting
    std::function<void()> openViewer;            // the viewer button
};

class UploadPage : public QWidget {
    Q_OBJECT
public:
    UploadPage(QWidget* parent, UploadPageServices services);

    void refreshTab();  // names, folder, resume point from the host file
    void tick();        // the 100 ms timer's work (public for tests)
    RecordChartWidget* chart() const { return chart_; }

private:
    void startClicked();
    void changeHostFile();
    void showState(bool force);
    void takeEditedHostName();

    UploadPageServices sv_;
    QLabel* dirLabel_ = nullptr;
    QLineEdit* hostEdit_ = nullptr;
    QRadioButton* createRadio_ = nullptr;
    QRadioButton* appendRadio_ = nullptr;
    QPushButton* viewerButton_ = nullptr;
    QLineEdit* targetEdit_ = nullptr;
    QLineEdit* fromEdit_ = nullptr;
    QCheckBox* fastBox_ = nullptr;
    QCheckBox* binaryBox_ = nullptr;
    RecordChartWidget* chart_ = nullptr;
    QRadioButton* textRadio_ = nullptr;
    QRadioButton* graphicRadio_ = nullptr;
    QLineEdit* countEdit_ = nullptr;
    QLabel* progressLabel_ = nullptr;  // bytes, rate, elapsed (and share, time left)
    QTimer* timer_ = nullptr;

    bool hostEdited_ = false;  // the user changed the Host File field since the page filled it
    std::uint64_t seenRevision_ = ~std::uint64_t{0};
    UploadView seen_;
};

// The chart window: paints a copy of the record ring (paintRecordRing).
class RecordChartWidget : public QWidget {
    Q_OBJECT
public:
    RecordChartWidget(QWidget* parent, UploadState& upload);
    void setGraphic(bool graphic);
    bool graphic() const { return graphic_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    UploadState& upload_;
    bool graphic_ = false;
};
