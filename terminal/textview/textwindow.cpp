/*
 * A top-level Qt window around a plain-text editor in the system fixed font without wrapping. It
 * loads a file as Latin-1, saves through a save file that replaces the target only on commit, and
 * guards closing. loadFile sets the path that save, saveOrWarn and the button row then use, while
 * setText leaves the path alone. Each failure stores its reason in error_, and closeEvent asks
 * ask_ only when the document is modified, emitting closed once the close is accepted.
 */
#include "textwindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QShortcut>
#include <QVBoxLayout>

namespace vorn::textview {

int TextraVer() { return 1; }

// Qt::Window makes this a separate window even when a parent is given; with WA_DeleteOnClose an
// accepted close also deletes it, later, through deferred delete.
TextWindow::TextWindow(QWidget* parent) : QWidget(parent, Qt::Window), edit_(new QPlainTextEdit(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);  // the owner's main window decides when the program ends
    setObjectName(QStringLiteral("Textra32"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
    edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, [this] { saveOrWarn(); });
    ask_ = [this] {
        auto answer = QMessageBox::question(this, windowTitle(), tr("Enregistrer les modifications ?"),
                                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // Save gives 1 and Discard 0; anything else, Cancel included, gives -1 and keeps the
        // window open.
        return answer == QMessageBox::Save ? 1 : answer == QMessageBox::Discard ? 0 : -1;
    };
}

void TextWindow::saveOrWarn() {
    // Without a path there is nothing to save and no warning either, so Ctrl+S on a window filled
    // by setText does nothing.
    if (!path_.isEmpty() && !save()) QMessageBox::warning(this, windowTitle(), error_);
}

void TextWindow::addButtonRow(const QString& saveText, const QString& closeText) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 4, 6, 6);
    auto* where = new QLabel(this);
    where->setObjectName(QStringLiteral("path"));
    where->setToolTip(path_);
    where->setText(where->fontMetrics().elidedText(path_, Qt::ElideMiddle, 200));
    auto* saveButton = new QPushButton(saveText, this);
    saveButton->setObjectName(QStringLiteral("save"));
    auto* closeButton = new QPushButton(closeText, this);
    closeButton->setObjectName(QStringLiteral("close"));
    row->addWidget(where, 1);
    row->addWidget(saveButton);
    row->addWidget(closeButton);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(saveButton, &QPushButton::clicked, this, [this] { saveOrWarn(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
}

bool TextWindow::loadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error_ = f.errorString();
        return false;
    }
    // fromLatin1 maps each byte to one character and saveAs maps them back with toLatin1, so a
    // byte such as 0xE9 survives a load and a save unchanged.
    edit_->setPlainText(QString::fromLatin1(f.readAll()));
    edit_->document()->setModified(false);
    path_ = path;
    return true;
}

void TextWindow::setText(const QString& text) {
    edit_->setPlainText(text);
    edit_->document()->setModified(false);
}

QString TextWindow::text() const { return edit_->toPlainText(); }

bool TextWindow::isModified() const { return edit_->document()->isModified(); }

bool TextWindow::save() {
    if (path_.isEmpty()) {
        error_ = tr("pas de fichier");
        return false;
    }
    return saveAs(path_);
}

bool TextWindow::saveAs(const QString& path) {
    QSaveFile f(path);  // a temporary file beside the target, renamed into place on commit
    if (!f.open(QIODevice::WriteOnly)) {
        error_ = f.errorString();
        return false;
    }
    QByteArray bytes = edit_->toPlainText().toLatin1();
    // A non-empty text always ends with a line feed: "abc" is written as "abc\n", while an empty
    // text is written as zero bytes.
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) bytes += '\n';
    // On a short write or a failed commit, path_ and the modified flag keep their old values.
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        error_ = f.errorString();
        return false;
    }
    path_ = path;
    edit_->document()->setModified(false);
    return true;
}

void TextWindow::closeEvent(QCloseEvent* event) {
    if (isModified() && ask_) {
        int answer = ask_();
        // Choosing save on a text with no file fails, because save needs a path, so such a window
        // stays open.
        if (answer < 0 || (answer == 1 && !save())) {
            event->ignore();
            return;
        }
    }
    event->accept();
    emit closed();
}

}  // namespace vorn::textview
