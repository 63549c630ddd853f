// glyphwin's dialog: the user opens a bitmap, picks the target language and
// the LCD mode, sees a preview and writes the source file. Every control
// keeps its numeric id as its object name ("id100" .. "id111"); positions are
// given in dialog units and converted through the font's metrics. The
// conversion itself is the core's; the dialog only gathers names and shows
// the texts the core returns. After a failed read the preview keeps the
// previous picture, but Compiler refuses until a read succeeds.
#pragma once

#include "glyph_state.h"

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace glyph {

class PreviewWidget;

enum DialogControl {
    kIdInfo = 100,
    kIdOpen = 101,
    kIdCompile = 102,
    kIdClose = 103,
    kIdDirectory = 104,
    kIdBitmapFile = 105,
    kIdOutputFile = 106,
    kIdImageName = 107,
    kIdGuide = 108,  // Help: the suite's user guide (also F1)
    kIdLanguage = 110,
    kIdMode = 111,
    kIdUiLanguage = 112,  // the button whose menu switches the dialog's language
};

class GlyphDialog : public QDialog {
    Q_OBJECT
public:
    // Asks for a bitmap, starting in the given directory; an empty result means cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& startDirectory)>;

    explicit GlyphDialog(QWidget* parent = nullptr);

    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    const GlyphState& state() const { return state_; }
    // The dialog's texts in another language ('e', 'f', 'd'), at once.
    void setLanguage(char language);

private:
    void onCommand(int id);
    void openBitmap();
    void compile();
    void listChanged(int id);
    void showHelp();
    void makeOutputName();
    void showInfo(const std::string& text);
    void openGuide();
    void applyTexts();

    GlyphState state_;
    // Error of the last read; while set, Compiler refuses: the fields name a
    // file whose picture was not read, and the preview still shows the one before.
    std::string readError_;
    FileChooser chooseFile_;
    QLabel* info_ = nullptr;
    QLineEdit* directory_ = nullptr;
    QLineEdit* bitmapFile_ = nullptr;
    QLineEdit* outputFile_ = nullptr;
    QLineEdit* imageName_ = nullptr;
    QComboBox* language_ = nullptr;
    QComboBox* mode_ = nullptr;
    PreviewWidget* preview_ = nullptr;
    // Each text of the dialog with the function that sets it from the catalogue.
    std::vector<std::function<void()>> texts_;
};

}  // namespace glyph
