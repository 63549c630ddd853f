// The save dialogs of VornTerm (calibration table, plan PDF, configuration file): the dialog opens
// on a name of its own kind that the caller proposes, the dialog's extension is added to a name
// typed without one, and an existing file is replaced only after the user said yes to a question
// naming it. The names themselves come from save_path.h.
//
// askSavePath runs the steps through a SaveDialogUi: the desktop one (desktopSaveDialogs: the
// file dialog without its own overwrite question, then a yes/no box) or a test's, which answers
// without a window. It returns the path to write, or nothing when the user cancelled or would not
// replace the file.
#pragma once

#include <QString>
#include <functional>
#include <string>

class QWidget;
struct Catalogue;

struct SaveDialogUi {
    // The file dialog opened on proposedPath; the chosen path, empty when cancelled.
    std::function<QString(const QString& title, const QString& proposedPath, const QString& filter)> choosePath;
    // A yes/no question; true for yes.
    std::function<bool(const QString& title, const QString& question)> askYes;
};

// The real dialogs, owned by parent.
SaveDialogUi desktopSaveDialogs(QWidget* parent);

struct SaveRequest {
    QString title;             // the dialog's and the question's title
    std::string proposedPath;  // folder and name the dialog opens on (save_path.h, freeFileName)
    QString filter;            // "*.txt"
    std::string extension;     // ".txt": added when the chosen name has none
};

// The path to write; empty when cancelled or when the user would not replace an existing file.
std::string askSavePath(const SaveDialogUi& ui, const Catalogue& texts, const SaveRequest& request);
