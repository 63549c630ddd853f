// The "Download File to memory card" dialog (Tools 702): the host file with "Change ...", the card
// file name, Cancel and Start.
//
// "Change ..." fills the host path from an open-file dialog and proposes the card name from the
// file's name. Start checks the card name (cardNameProblem) and shows why a name is refused in the
// dialog's top line instead of closing; a good name closes the dialog accepted. The caller then
// prints the "load" line and starts transfer job 702 with copies of both texts.
#pragma once

#include <QDialog>
#include <string>

#include "core/catalogue.h"

class QLabel;
class QLineEdit;
class QPushButton;

class CardDownloadDialog : public QDialog {
    Q_OBJECT
public:
    CardDownloadDialog(QWidget* parent, const Catalogue& texts, const std::string& hostPath,
                       const std::string& cardName);

    std::string hostPath() const;
    std::string cardName() const;
    // The host path as if chosen with "Change ..." (the card name is proposed from it).
    void setChosenHostPath(const std::string& path);
    QLineEdit* hostEdit() const { return hostEdit_; }
    QLineEdit* cardEdit() const { return cardEdit_; }
    QPushButton* startButton() const { return startButton_; }
    QLabel* noteLabel() const { return note_; }

private:
    void changeHostFile();
    void startClicked();

    const Catalogue& texts_;
    QLabel* note_ = nullptr;
    QLineEdit* hostEdit_ = nullptr;
    QLineEdit* cardEdit_ = nullptr;
    QPushButton* startButton_ = nullptr;
};
