/*
 * Builds the card download dialog as a three-column grid: a note line across the top, the host
 * path row with its Change button, the card name row, then Cancel and Start on the right. Both
 * paths pass between std::string and QString through the local 8-bit encoding, so the caller's
 * strings come back in the same form. Choosing a host file, by the picker or by setChosenHostPath,
 * replaces the card name with a proposal. Start accepts only when cardNameProblem finds nothing;
 * otherwise the reason goes in the note and the dialog stays open.
 */
#include "transfer/card_download_dialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "transfer/card_download.h"

namespace {

// Looks the key up through msgText and converts the std::string result for Qt widgets.
QString text(const Catalogue& texts, const char* key) { return QString::fromStdString(msgText(texts, key)); }

}  // namespace

CardDownloadDialog::CardDownloadDialog(QWidget* parent, const Catalogue& texts, const std::string& hostPath,
                                       const std::string& cardName)
    : QDialog(parent), texts_(texts) {
    setObjectName(QStringLiteral("downloadfile"));
    setWindowTitle(text(texts, "MdownloadF"));
    auto* grid = new QGridLayout(this);
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    // Plain text, because a refused card name is echoed into this label and must be shown as
    // typed, never read as markup.
    note_->setTextFormat(Qt::PlainText);
    grid->addWidget(note_, 0, 0, 1, 3);

    grid->addWidget(new QLabel(text(texts, "MUhfile"), this), 1, 0);
    hostEdit_ = new QLineEdit(QString::fromLocal8Bit(hostPath.c_str()), this);
    hostEdit_->setMinimumWidth(420);
    grid->addWidget(hostEdit_, 1, 1);
    auto* change = new QPushButton(text(texts, "MUchange"), this);
    grid->addWidget(change, 1, 2);

    grid->addWidget(new QLabel(text(texts, "MUtfile"), this), 2, 0);
    cardEdit_ = new QLineEdit(QString::fromLocal8Bit(cardName.c_str()), this);
    grid->addWidget(cardEdit_, 2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(text(texts, "Tcancel"), this);
    startButton_ = new QPushButton(text(texts, "MUstart"), this);
    // As the default button, Start also runs on Enter in either edit, so Enter goes through the
    // name check rather than closing the dialog directly.
    startButton_->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(startButton_);
    grid->addLayout(buttons, 3, 0, 1, 3);

    connect(change, &QPushButton::clicked, this, &CardDownloadDialog::changeHostFile);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(startButton_, &QPushButton::clicked, this, &CardDownloadDialog::startClicked);
}

std::string CardDownloadDialog::hostPath() const { return hostEdit_->text().toLocal8Bit().toStdString(); }

std::string CardDownloadDialog::cardName() const { return cardEdit_->text().toLocal8Bit().toStdString(); }

void CardDownloadDialog::setChosenHostPath(const std::string& path) {
    hostEdit_->setText(QString::fromLocal8Bit(path.c_str()));
    // Whatever the user typed as card name is overwritten by the proposal for the new path.
    cardEdit_->setText(QString::fromLocal8Bit(proposeCardName(path).c_str()));
}

void CardDownloadDialog::changeHostFile() {
    const QString chosen = QFileDialog::getOpenFileName(this, text(texts_, "MUhfile"), hostEdit_->text(),
                                                        QStringLiteral("* (*)"), nullptr, QFileDialog::ReadOnly);
    // An empty result means the picker was cancelled, and then both fields keep their text.
    if (!chosen.isEmpty()) setChosenHostPath(chosen.toLocal8Bit().toStdString());
}

void CardDownloadDialog::startClicked() {
    const std::string name = cardName();
    // The check runs on the local 8-bit bytes from cardName(), which are the bytes the caller
    // passes on to the transfer.
    if (!cardNameProblem(name).empty()) {
        // The message shows the edit's own text, not the converted bytes.
        note_->setText(text(texts_, "MfdBadName") + QLatin1Char(' ') + cardEdit_->text());
        cardEdit_->setFocus();
        return;
    }
    accept();
}
