// The text window that VornTerm and VornData open on a text file or a given text: it shows the
// text, lets the user edit it and save it (written whole to a temporary file beside the target
// and renamed into place), and tells its owner when it is closed. Bytes are shown as Latin-1 so
// that a file's 8-bit content survives an edit unchanged. TextraVer is the start-up entry the
// programs call once before the first window; it prepares nothing and is kept for their
// start-up order.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QPlainTextEdit;

namespace vorn::textview {

int TextraVer();

class TextWindow : public QWidget {
    Q_OBJECT
public:
    // A top-level window (no parent), deleted when closed.
    explicit TextWindow(QWidget* parent = nullptr);

    // Shows the file's text and remembers the path for saving; false when it cannot be read.
    bool loadFile(const QString& path);
    // Shows a given text (no file behind it until "save as" is used by the owner).
    void setText(const QString& text);
    QString text() const;
    QString path() const { return path_; }
    bool isModified() const;

    // Writes the text to the loaded file's path; false (and the file unchanged) on failure.
    bool save();
    bool saveAs(const QString& path);
    // Save, or show why not (Ctrl+S and the Save button).
    void saveOrWarn();
    QString lastError() const { return error_; }

    // Asked on close when the text was edited: return 1 to save, 0 to discard, -1 to stay open.
    // The default asks the user.
    void setCloseQuestion(std::function<int()> ask) { ask_ = std::move(ask); }

    QPlainTextEdit* editor() const { return edit_; }

    // A row under the text: the file's path (shortened in the middle, whole in its tooltip), a
    // Save button (as Ctrl+S) and a Close button, with the owner's texts. Call after loadFile.
    void addButtonRow(const QString& saveText, const QString& closeText);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPlainTextEdit* edit_;
    QString path_;
    QString error_;
    std::function<int()> ask_;
};

}  // namespace vorn::textview
