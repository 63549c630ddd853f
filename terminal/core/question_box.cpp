/*
 * Builds a Yes/No message box from a UserQuestion, runs it modally and returns both the button
 * pressed and the check box state.
 */
#include "question_box.h"

#include <QCheckBox>
#include <QMessageBox>

UserAnswer askWithMessageBox(QWidget* parent, const UserQuestion& question) {
    QMessageBox box(question.warning ? QMessageBox::Warning : QMessageBox::Question,
                    QString::fromStdString(question.title), QString::fromStdString(question.text),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("question"));
    box.setDefaultButton(QMessageBox::No);
    // Closing the box with Escape also counts as No.
    box.setEscapeButton(QMessageBox::No);
    QCheckBox* again = nullptr;
    if (!question.dontAskAgain.empty()) {
        again = new QCheckBox(QString::fromStdString(question.dontAskAgain), &box);
        box.setCheckBox(again);
    }
    UserAnswer answer;
    answer.yes = box.exec() == QMessageBox::Yes;
    // With no check box offered, dontAskAgain stays false.
    answer.dontAskAgain = again && again->isChecked();
    return answer;
}
