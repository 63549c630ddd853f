/*
 * Builds the bitmap-to-source dialog and routes its buttons, lists and menu to the core functions,
 * keeping the chosen language, mode and picture in state_. Controls are placed in dialog units
 * through dialogUnitsOf, except the preview, which sits at fixed pixels. Each translatable text is
 * registered in texts_ as a setter, so applyTexts can redo them after setLanguage. openBitmap
 * fills the name fields and reads the picture; compile writes state_ to the named file and shows
 * the returned text, but refuses while readError_ holds the last read's error. The info box shows
 * the help text until an output name exists, then the compile hint.
 */
#include "glyph_dialog.h"

#include "bitmap_reader.h"
#include "dialog_units.h"
#include "glyphwin_texts.h"
#include "help_open.h"
#include "preview_widget.h"
#include "source_writer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>

namespace glyph {
namespace {

// Fields are cut to this many characters before use: path fields to 499, the image name to 299.
constexpr int kPathLimit = 499;
constexpr int kImageNameLimit = 299;
// Fixed pixels, not dialog units, so the preview's size does not follow the font.
const QRect kPreviewArea(20, 370, 420, 200);  // pixels

QString idName(int id) { return QStringLiteral("id%1").arg(id); }

// Truncates, then encodes with the local file-name encoding, so paths reach the core as the
// platform's bytes.
std::string fieldText(const QLineEdit* edit, int limit) {
    return QFile::encodeName(edit->text().left(limit)).toStdString();
}

QString fromLocal(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

// A read-only open dialog filtered to .bmp; it returns an empty string when cancelled.
QString defaultChooser(QWidget* parent, const QString& startDirectory) {
    return QFileDialog::getOpenFileName(parent, QString(), startDirectory, QStringLiteral("Bmp (*.bmp)"), nullptr,
                                        QFileDialog::ReadOnly);
}

}  // namespace

// chooseFile_ starts as the real file dialog; setFileChooser can replace it.
GlyphDialog::GlyphDialog(QWidget* parent) : QDialog(parent), chooseFile_(defaultChooser) {
    setObjectName(QStringLiteral("BMPDIALOG"));
    const DialogUnits du = dialogUnitsOf(fontMetrics());
    // An id of 0 leaves the object name empty, so labels get no name and only controls with ids
    // can be found as "id<number>".
    auto place = [&](QWidget* w, int id, int x, int y, int width, int height) {
        if (id) w->setObjectName(idName(id));
        w->setGeometry(unitsToPixels(du, x, y, width, height));
    };
    auto label = [&](const char* key, int x, int y) {
        auto* l = new QLabel(this);
        place(l, 0, x, y, 100, 9);
        // The setter is kept rather than only applied, so applyTexts can set the label again in
        // another language.
        texts_.push_back([l, key] { l->setText(QString::fromStdString(dialogText(key))); });
    };
    auto edit = [&](int id, int x, int y) {
        auto* e = new QLineEdit(this);
        place(e, id, x, y, 180, 10);
        return e;
    };
    auto button = [&](int id, const char* key, int y) {
        auto* b = new QPushButton(this);
        place(b, id, 193, y, 34, 10);
        // Keeps the dialog from making this button its default, so Enter in a field does not press
        // it.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, id] { onCommand(id); });
        texts_.push_back([b, key] { b->setText(QString::fromStdString(dialogText(key))); });
        return b;
    };

    info_ = new QLabel(this);
    place(info_, kIdInfo, 5, 0, 223, 55);
    info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    info_->setWordWrap(true);
    // Plain text, so file names and error messages are shown as given and never parsed as markup.
    info_->setTextFormat(Qt::PlainText);

    label("GwDirectory", 5, 56);
    directory_ = edit(kIdDirectory, 10, 66);
    label("GwBitmapFile", 5, 80);
    bitmapFile_ = edit(kIdBitmapFile, 10, 90);
    label("GwFormat", 5, 104);
    label("GwLcd", 120, 104);
    label("GwOutputFile", 5, 128);
    outputFile_ = edit(kIdOutputFile, 10, 138);
    label("GwImageName", 5, 152);
    imageName_ = edit(kIdImageName, 10, 162);

    language_ = new QComboBox(this);
    place(language_, kIdLanguage, 10, 114, 100, 12);
    for (const Language& lang : kLanguages)
        language_->addItem(QString::fromUtf8(lang.displayName.data(), static_cast<int>(lang.displayName.size())));
    mode_ = new QComboBox(this);
    place(mode_, kIdMode, 125, 114, 100, 12);
    for (const LcdMode& m : kModes) mode_->addItem(QString::fromUtf8(m.name.data(), static_cast<int>(m.name.size())));
    // The starting selections are set before the signals are connected, so they do not call
    // listChanged.
    language_->setCurrentIndex(state_.language);
    mode_->setCurrentIndex(state_.mode);
    connect(language_, &QComboBox::currentIndexChanged, this, [this] { listChanged(kIdLanguage); });
    connect(mode_, &QComboBox::currentIndexChanged, this, [this] { listChanged(kIdMode); });

    button(kIdOpen, "GwOpen", 66);
    button(kIdCompile, "GwCompile", 78);
    button(kIdClose, "GwClose", 90);
    // The language: a button with a menu of the three, each under its own name.
    QPushButton* languages = button(kIdUiLanguage, "GwLanguage", 102);
    auto* menu = new QMenu(languages);
    for (const auto& [letter, name] : {std::pair{'e', "English"}, {'f', "Français"}, {'d', "Deutsch"}}) {
        QAction* a = menu->addAction(QString::fromUtf8(name));
        a->setObjectName(QStringLiteral("language_%1").arg(QLatin1Char(letter)));
        // The init-capture copies the char, because a structured binding can't be captured
        // directly in C++17.
        connect(a, &QAction::triggered, this, [this, letter = letter] { setLanguage(letter); });
    }
    languages->setMenu(menu);
    // The user guide: a button beside the output file, and F1.
    QPushButton* guide = button(kIdGuide, "MenHelp", 138);
    texts_.push_back([guide] { guide->setToolTip(QString::fromStdString(dialogText("MhGuide"))); });
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, [this] { onCommand(kIdGuide); });

    preview_ = new PreviewWidget(state_.image, this);
    preview_->setObjectName(QStringLiteral("bmp"));
    preview_->setGeometry(kPreviewArea);

    // The preview is given in pixels: the dialog grows when its font is small.
    const QRect frame = unitsToPixels(du, 100, 100, 228, 300);
    // With baseX 6 and baseY 13 the frame is 342 by 487 pixels, but the preview needs 439 + 1 + 20
    // = 460 by 569 + 1 + 20 = 590, so those win; the left margin is reused below.
    resize(std::max(frame.width(), kPreviewArea.right() + 1 + kPreviewArea.x()),
           std::max(frame.height(), kPreviewArea.bottom() + 1 + kPreviewArea.x()));
    // In that example the top-left is (100*6/4, 100*13/8) = (150, 162).
    move(frame.topLeft());

    // Last, once every setter is registered, so the dialog opens fully labelled with the help
    // shown.
    applyTexts();
}

void GlyphDialog::applyTexts() {
    for (const auto& set : texts_) set();
    // The information box: the hint when an output is named, else the help text.
    if (outputFile_->text().isEmpty()) showHelp();
    else
        makeOutputName();
}

void GlyphDialog::setLanguage(char language) {
    setDialogLanguage(language);
    applyTexts();
}

// The buttons and the F1 shortcut all arrive here by id; any other id is ignored.
void GlyphDialog::onCommand(int id) {
    switch (id) {
    case kIdOpen:
        openBitmap();
        break;
    case kIdCompile:
        compile();
        break;
    case kIdClose:
        close();
        break;
    case kIdGuide:
        openGuide();
        break;
    default:
        break;
    }
}

void GlyphDialog::showInfo(const std::string& text) {
    // Decoded with the local 8-bit encoding; carriage returns are dropped so only '\n' breaks
    // lines.
    QString shown = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
    shown.remove(QLatin1Char('\r'));
    info_->setText(shown);
}

void GlyphDialog::openGuide() {
    const HelpOpen r =
        openUserGuide(QCoreApplication::applicationDirPath().toStdString(), Catalogue{dialogLanguage(), "VornLog"});
    // Only a failure shows anything: its message replaces the info box.
    if (!r.ok) showInfo(r.message);
}

void GlyphDialog::showHelp() {
    // Help and title depend on the target language in state_: index 3 gives a .bas help and a
    // Basic11 title in the tests.
    QString help = QString::fromStdString(helpText(state_.language));
    help.remove(QLatin1Char('\r'));
    info_->setText(help);
    setWindowTitle(QString::fromUtf8(dialogTitle(state_.language)));
}

void GlyphDialog::makeOutputName() {
    // The name comes from the image name and the target language, e.g. "image" with language 2
    // gives "image.asm" in the tests.
    const std::string output = outputName(fieldText(imageName_, kImageNameLimit), state_.language);
    outputFile_->setText(fromLocal(output));
    setWindowTitle(QString::fromUtf8(dialogTitle(state_.language)));
    // The hint is built from the bitmap field, not from a read, so it appears before the next read
    // is tried.
    showInfo(compileHint(fieldText(bitmapFile_, kPathLimit), output));
}

void GlyphDialog::openBitmap() {
    // Starts where the directory field points, so each open begins in the last folder.
    const QString path = chooseFile_(this, directory_->text().left(kPathLimit));
    if (path.isEmpty()) return;  // cancelled: nothing changes
    const std::string chosenPath = QFile::encodeName(path).toStdString();
    const ChosenFile chosen = splitChosenPath(chosenPath);
    directory_->setText(fromLocal(chosen.directory));
    bitmapFile_->setText(fromLocal(chosen.fileName));
    imageName_->setText(fromLocal(chosen.imageName));
    // Names are set before the read, so after a failed read the fields still name the failed file.
    makeOutputName();
    // An empty result means success and clears an earlier error; on failure the error replaces the
    // hint.
    readError_ = readBitmap(state_.image, chosenPath);
    if (!readError_.empty()) showInfo(readError_);
    preview_->update();
}

void GlyphDialog::compile() {
    // After a failed read the picture in state_ belongs to another file, so nothing is written.
    if (!readError_.empty()) {
        showInfo(readError_);
        return;
    }
    const std::string directory = fieldText(directory_, kPathLimit);
    const std::string output = fieldText(outputFile_, kPathLimit);
    const std::string image = fieldText(imageName_, kImageNameLimit);
    // The output goes into the directory field's folder; an empty returned text means the write
    // succeeded.
    showInfo(writeSource(state_, joinPath(directory, output), image));
}

void GlyphDialog::listChanged(int id) {
    QComboBox* list = id == kIdLanguage ? language_ : mode_;
    const std::string text = list->currentText().toStdString();
    // The index is looked up by the shown text, so of two entries with the same text the first
    // wins: index 1, also "C", becomes 0. Unfound text falls back to 1.
    int index = id == kIdLanguage ? findLanguage(text) : findMode(text);
    if (index < 0) index = 1;
    {
        // Blocks currentIndexChanged so the correction does not re-enter listChanged.
        const QSignalBlocker block(list);
        list->setCurrentIndex(index);
    }
    if (id == kIdLanguage) state_.language = index;
    else
        state_.mode = index;
    // With an output named, its extension follows the new choice; otherwise the help for it is
    // shown.
    if (!outputFile_->text().isEmpty()) makeOutputName();
    else
        showHelp();
}

}  // namespace glyph
