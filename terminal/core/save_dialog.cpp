// Save dialogs: choose, complete the extension, ask before replacing.
#include "core/save_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

#include "core/catalogue.h"
#include "core/save_path.h"

SaveDialogUi desktopSaveDialogs(QWidget* parent) {
    // QPointer turns null when parent is destroyed, so the dialogs then open without a parent
    // instead of using a dangling pointer.
    QPointer<QWidget> owner = parent;
    SaveDialogUi ui;
    ui.choosePath = [owner](const QString& title, const QString& proposedPath, const QString& filter) {
        // The question about an existing file is ours, asked once the extension is in place.
        return QFileDialog::getSaveFileName(owner.data(), title, proposedPath, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    // No is the default button, so pressing Enter keeps the existing file.
    ui.askYes = [owner](const QString& title, const QString& question) {
        return QMessageBox::question(owner.data(), title, question, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    return ui;
}

std::string askSavePath(const SaveDialogUi& ui, const Catalogue& texts, const SaveRequest& request) {
    // Without a chooser there is nothing to ask, so the result is the same as a cancel.
    if (!ui.choosePath) return {};
    const QString chosen = ui.choosePath(request.title, QString::fromStdString(request.proposedPath), request.filter);
    if (chosen.isEmpty()) return {};
    // The extension is added before the existence check, so typing "site" where site.txt exists
    // asks about site.txt, the file that would be written.
    const std::string path = withDefaultExtension(chosen.toStdString(), request.extension);
    if (QFileInfo::exists(QString::fromStdString(path))) {
        const QString question = QString::fromStdString(msgFormat(texts, "MfileReplace", path.c_str()));
        // A missing askYes counts as no, so an existing file is never replaced without a yes.
        if (!ui.askYes || !ui.askYes(request.title, question)) return {};
    }
    return path;
}
