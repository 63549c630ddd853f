/*
 * Provides the upload tab of the Qt terminal: a form for the host and board file names, the resume
 * point, the append or create choice and the fast and binary options, with a chart of received
 * records below it. All state lives in the shared UploadState; the page reads it through
 * uploadView and changes it only through the upload functions. A 100 ms timer does four things in
 * turn: it passes on a host name the user typed, lets a lost link end the upload, copies changed
 * state into the fields and repaints the chart when the ring asks for it. The chart copies the
 * record ring under the state's mutex and paints from that copy.
 */
#include "transfer/upload_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "transfer/record_chart.h"

namespace {

// Each byte becomes one character of the same code, so names round-trip through toLatin.
// Characters above U+00FF come back as '?' from toLatin1.
QString latin(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<int>(s.size())); }
std::string toLatin(const QString& s) { return s.toLatin1().toStdString(); }

}  // namespace

RecordChartWidget::RecordChartWidget(QWidget* parent, UploadState& upload) : QWidget(parent), upload_(upload) {
    setObjectName(QStringLiteral("updata"));
    setMinimumHeight(60);
    setAutoFillBackground(false);
}

// Stores the display mode and schedules a repaint; paintEvent passes the flag to paintRecordRing.
void RecordChartWidget::setGraphic(bool graphic) {
    graphic_ = graphic;
    update();
}

// Clearing `repaint` under the lock tells tick that this paint has taken the latest records.
// Drawing from the copy keeps the mutex held only for the copy, not for the painting.
void RecordChartWidget::paintEvent(QPaintEvent*) {
    RecordRing copy;
    {
        std::lock_guard lock(upload_.mutex);
        upload_.ring.repaint = false;
        copy = upload_.ring;
    }
    QPainter painter(this);
    paintRecordRing(painter, size(), copy, graphic_);
}

UploadPage::UploadPage(QWidget* parent, UploadPageServices services) : QWidget(parent), sv_(std::move(services)) {
    setObjectName(QStringLiteral("upload"));
    const Catalogue& texts = *sv_.texts;
    // Looks up a catalogue key and decodes its text as UTF-8.
    auto text = [&](const char* key) { return QString::fromStdString(msgText(texts, key)); };

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    auto* title = new QLabel(text("MDupload"), this);
    grid->addWidget(title, 0, 0, 1, 8);
    dirLabel_ = new QLabel(this);
    dirLabel_->setObjectName(QStringLiteral("hostDir"));
    grid->addWidget(dirLabel_, 1, 0, 1, 8);

    grid->addWidget(new QLabel(text("MUhfile"), this), 2, 0);
    hostEdit_ = new QLineEdit(this);
    hostEdit_->setObjectName(QStringLiteral("hostFile"));
    grid->addWidget(hostEdit_, 2, 1, 1, 2);
    auto* change = new QPushButton(text("MUchange"), this);
    change->setObjectName(QStringLiteral("changeHost"));
    grid->addWidget(change, 2, 3);
    createRadio_ = new QRadioButton(text("MUhdestr"), this);
    createRadio_->setObjectName(QStringLiteral("createFile"));
    appendRadio_ = new QRadioButton(text("MUhappend"), this);
    appendRadio_->setObjectName(QStringLiteral("appendFile"));
    // Append is only the starting choice: refreshTab at the end of the constructor sets the radios
    // from the state's appendMode.
    appendRadio_->setChecked(true);
    auto* modeGroup = new QButtonGroup(this);
    modeGroup->addButton(createRadio_);
    modeGroup->addButton(appendRadio_);
    grid->addWidget(createRadio_, 2, 4);
    grid->addWidget(appendRadio_, 2, 5);
    viewerButton_ = new QPushButton(this);
    viewerButton_->setObjectName(QStringLiteral("openViewer"));
    grid->addWidget(viewerButton_, 2, 6, 1, 2);

    grid->addWidget(new QLabel(text("MUtfile"), this), 3, 0);
    targetEdit_ = new QLineEdit(this);
    targetEdit_->setObjectName(QStringLiteral("targetFile"));
    grid->addWidget(targetEdit_, 3, 1, 1, 2);
    auto* start = new QPushButton(text("MUstart"), this);
    start->setObjectName(QStringLiteral("startUpload"));
    grid->addWidget(start, 3, 3);

    grid->addWidget(new QLabel(text("MUtfrom"), this), 4, 0);
    fromEdit_ = new QLineEdit(this);
    fromEdit_->setObjectName(QStringLiteral("loadFrom"));
    grid->addWidget(fromEdit_, 4, 1);
    auto* clearFrom = new QToolButton(this);
    clearFrom->setObjectName(QStringLiteral("clearLoadFrom"));
    clearFrom->setText(QStringLiteral("x"));
    clearFrom->setFixedSize(16, 16);
    grid->addWidget(clearFrom, 4, 2);
    auto* stop = new QPushButton(text("MenStop"), this);
    stop->setObjectName(QStringLiteral("stopUpload"));
    grid->addWidget(stop, 4, 3);
    // This label is fixed text and comes from no catalogue key.
    fastBox_ = new QCheckBox(QStringLiteral("115200 baud"), this);
    fastBox_->setObjectName(QStringLiteral("fastUpload"));
    fastBox_->setChecked(sv_.fastAtStart);
    grid->addWidget(fastBox_, 4, 4);
    binaryBox_ = new QCheckBox(text("MUbinary"), this);
    binaryBox_->setObjectName(QStringLiteral("binaryUpload"));
    grid->addWidget(binaryBox_, 4, 5);

    chart_ = new RecordChartWidget(this, *sv_.upload);
    grid->addWidget(chart_, 5, 0, 1, 8);
    grid->setRowStretch(5, 1);

    auto* bottom = new QHBoxLayout;
    textRadio_ = new QRadioButton(text("MUmodet"), this);
    textRadio_->setObjectName(QStringLiteral("modeText"));
    textRadio_->setChecked(true);
    graphicRadio_ = new QRadioButton(text("MUmodeg"), this);
    graphicRadio_->setObjectName(QStringLiteral("modeGraphic"));
    auto* showGroup = new QButtonGroup(this);
    showGroup->addButton(textRadio_);
    showGroup->addButton(graphicRadio_);
    countEdit_ = new QLineEdit(QStringLiteral("0"), this);
    countEdit_->setObjectName(QStringLiteral("lineCount"));
    countEdit_->setReadOnly(true);
    countEdit_->setMaximumWidth(80);
    auto* clear = new QPushButton(text("MenClear"), this);
    clear->setObjectName(QStringLiteral("clearRing"));
    bottom->addWidget(textRadio_);
    bottom->addWidget(graphicRadio_);
    bottom->addWidget(countEdit_);
    progressLabel_ = new QLabel(this);
    progressLabel_->setObjectName(QStringLiteral("uploadProgress"));
    progressLabel_->setMinimumWidth(360);
    bottom->addWidget(progressLabel_);
    bottom->addWidget(clear);
    bottom->addStretch(1);
    grid->addLayout(bottom, 6, 0, 1, 8);

    connect(change, &QPushButton::clicked, this, [this] { changeHostFile(); });
    connect(start, &QPushButton::clicked, this, [this] { startClicked(); });
    // Stop goes straight to the state; the next tick shows the result.
    connect(stop, &QPushButton::clicked, this, [this] { uploadStop(*sv_.upload); });
    connect(clearFrom, &QToolButton::clicked, this, [this] { fromEdit_->clear(); });
    // textEdited fires only for user typing, not for setText, so the flag marks names the state
    // has not yet taken.
    connect(hostEdit_, &QLineEdit::textEdited, this, [this] { hostEdited_ = true; });
    connect(viewerButton_, &QPushButton::clicked, this, [this] {
        // The typed name is passed to the state first, so the viewer opens the file the field
        // shows.
        takeEditedHostName();
        if (sv_.openViewer) sv_.openViewer();
    });
    connect(fastBox_, &QCheckBox::toggled, this, [this](bool on) {
        if (sv_.fastChanged) sv_.fastChanged(on);
    });
    // Both radios are in one exclusive group, so any change toggles textRadio_; the mode is then
    // read from graphicRadio_.
    connect(textRadio_, &QRadioButton::toggled, this, [this](bool) { chart_->setGraphic(graphicRadio_->isChecked()); });
    // The ring is cleared under the same mutex that paintEvent and the upload use.
    connect(clear, &QPushButton::clicked, this, [this] {
        std::lock_guard lock(sv_.upload->mutex);
        recordRingClear(sv_.upload->ring);
        chart_->update();
    });

    // Polls the shared state every 100 ms. refreshTab fills every field once at the start.
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_->start(100);
    refreshTab();
}

void UploadPage::refreshTab() {
    // Recomputes the state first; after the host file changes, this yields a new resume point.
    // Then every field is forced.
    uploadRefresh(*sv_.upload);
    showState(true);
}

void UploadPage::showState(bool force) {
    UploadView v = uploadView(*sv_.upload);
    // The elapsed time moves while an upload runs, without a new revision.
    if (!force && v.revision == seenRevision_ && !v.active) return;
    // A field changes only when the state's value changed, so what the user types is kept.
    if (force || v.hostName != seen_.hostName) {
        // setText runs only when the text differs, which keeps the cursor. The edit flag is
        // dropped because the field now shows the state's name.
        if (hostEdit_->text() != latin(v.hostName)) hostEdit_->setText(latin(v.hostName));
        hostEdited_ = false;
    }
    if (force || v.hostDir != seen_.hostDir) dirLabel_->setText(latin(v.hostDir));
    if (force || v.targetName != seen_.targetName) targetEdit_->setText(latin(v.targetName));
    if (force || v.resumePoint != seen_.resumePoint) fromEdit_->setText(latin(v.resumePoint));
    // Selecting one radio of the exclusive group clears the other.
    if (force || v.appendMode != seen_.appendMode) (v.appendMode ? appendRadio_ : createRadio_)->setChecked(true);
    if (force || v.lineCount != seen_.lineCount) countEdit_->setText(QString::number(v.lineCount));
    if (force || v.hostName != seen_.hostName) viewerButton_->setText(latin(sv_.viewerProgram + " " + v.hostName));
    // Names are Latin-1, but the progress text comes from the catalogue and is decoded as UTF-8.
    const QString progress = QString::fromStdString(v.progress);  // catalogue text: UTF-8
    if (progressLabel_->text() != progress) progressLabel_->setText(progress);
    // The fast and binary options can't change while an upload runs.
    fastBox_->setEnabled(!v.active);
    binaryBox_->setEnabled(!v.active);
    // The snapshot is what the next call compares against, field by field.
    seen_ = v;
    seenRevision_ = v.revision;
}

void UploadPage::takeEditedHostName() {
    // The flag stays set when uploadTakeHostName refuses the name, so the next tick tries again.
    if (hostEdited_ && uploadTakeHostName(*sv_.upload, toLatin(hostEdit_->text()))) hostEdited_ = false;
}

void UploadPage::tick() {
    takeEditedHostName();
    // Lets a lost link end a running upload before the fields are shown.
    uploadCheckLink(*sv_.upload);
    showState(false);
    bool repaint;
    {
        std::lock_guard lock(sv_.upload->mutex);
        // The flag is read under the lock and cleared by paintEvent, so one update is asked for
        // each batch of new records.
        repaint = sv_.upload->ring.repaint;
    }
    if (repaint) chart_->update();
}

void UploadPage::startClicked() {
    UploadRequest r;
    // The board command is sent from this page.
    r.sendCommand = true;
    r.fast = fastBox_->isChecked();
    r.binary = binaryBox_->isChecked();
    r.loadFrom = toLatin(fromEdit_->text());
    r.targetName = toLatin(targetEdit_->text());
    r.hostName = toLatin(hostEdit_->text());
    r.append = appendRadio_->isChecked();
    // The result is not checked here. showState(true) then rewrites every field from the state,
    // including anything the user typed.
    uploadStart(*sv_.upload, r);
    showState(true);
}

void UploadPage::changeHostFile() {
    UploadView v = uploadView(*sv_.upload);
    // Overwrite confirmation is off because the chosen file may be appended to rather than
    // replaced. A cancelled dialog gives an empty name, and nothing changes.
    QString chosen = QFileDialog::getSaveFileName(this, QString(), latin(v.hostPath),
                                                  QStringLiteral("*.txt *.adc (*.txt *.adc);;*.* (*)"), nullptr,
                                                  QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) return;
    // The chosen path goes to the state in the local 8-bit encoding, not Latin-1, and refreshTab
    // then shows everything it derives from that path.
    uploadChooseHostFile(*sv_.upload, chosen.toLocal8Bit().toStdString());
    refreshTab();
}
