/*
 * Builds the compile tab and keeps its fields in step with the settings: each line edit stores its
 * key on every change, and the environment box is split and stored as CompileEnv keys on each
 * edit. Run starts CompileRun with the stored environment, and a 100 ms timer polls it into
 * CompileOutput and mirrors the text into the read-only pane. ended restores the cursor and
 * buttons, reports the exit code and time, names missing tool folders after a failure, and may
 * queue the download. A highlighter and a double-click filter both use findSourceReference to mark
 * and open "path:line:" lines.
 */
#include "transfer/compile_page.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cctype>

namespace {

class ReferenceHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    // Called for each block of the output pane; a block without a reference keeps the default
    // format.
    void highlightBlock(const QString& block) override {
        SourceReference ref;
        const std::string line = block.toLocal8Bit().toStdString();
        if (!findSourceReference(line, ref)) return;
        QTextCharFormat format;
        format.setForeground(QColor(0xB0, 0x10, 0x10));
        format.setFontUnderline(true);
        // The colon searched is the first one after the line number's digits first appear. For
        // "src/a.c:12: error" that colours "src/a.c:12"; when no colon is found, the whole block
        // is coloured.
        const int colon = block.indexOf(QLatin1Char(':'), block.indexOf(QString::number(ref.line)));
        setFormat(0, colon < 0 ? block.size() : colon, format);
    }
};

}  // namespace

// "path:line:" at the start of a line; the path holds no blank (make's and the compilers' form).
// Read by hand: it runs for every line of the pane on each change.
bool findSourceReference(const std::string& outputLine, SourceReference& ref) {
    const std::size_t colon = outputLine.find(':');
    // A line that starts with ':' or has no colon holds no reference.
    if (colon == 0 || colon == std::string::npos) return false;
    for (std::size_t i = 0; i < colon; ++i)
        if (std::isspace(static_cast<unsigned char>(outputLine[i]))) return false;
    std::size_t at = colon + 1;
    long line = 0;
    // The 100000000 cap stops reading after nine significant digits, so the value fits an int. A
    // longer number leaves a digit where ':' is expected and is refused.
    while (at < outputLine.size() && std::isdigit(static_cast<unsigned char>(outputLine[at])) && line < 100000000)
        line = line * 10 + (outputLine[at++] - '0');
    // At least one digit, a ':' right after the digits and a positive value are required: "a.c:0:"
    // and "a.c:12" both fail.
    if (at == colon + 1 || at >= outputLine.size() || outputLine[at] != ':' || line <= 0) return false;
    ref.path = outputLine.substr(0, colon);
    ref.line = static_cast<int>(line);
    return true;
}

std::string CompilePage::text(const char* key) const { return msgText(*sv_.texts, key); }

CompilePage::CompilePage(QWidget* parent, CompilePageServices services)
    : QWidget(parent), sv_(std::move(services)), out_(msgText(*sv_.texts, "MCtrunc")) {
    setObjectName(QStringLiteral("compile"));
    auto q = [this](const char* key) { return QString::fromStdString(text(key)); };
    // Without a settings getter, every field starts empty.
    auto get = [this](const char* key) { return sv_.settingGet ? sv_.settingGet(key) : std::string(); };
    auto set = [this](const char* key, const QString& value) {
        if (sv_.settingSet) sv_.settingSet(key, value.toLocal8Bit().toStdString());
    };

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    auto* title = new QLabel(q("MCcompile"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    grid->addWidget(title, 0, 0, 1, 2);

    grid->addWidget(new QLabel(q("MCdir"), this), 1, 0);
    dirEdit_ = new QLineEdit(QString::fromLocal8Bit(get("CompileDir").c_str()), this);
    dirEdit_->setMaxLength(500);
    grid->addWidget(dirEdit_, 1, 1);
    auto* chooseMake = new QPushButton(QStringLiteral("ch."), this);
    chooseMake->setObjectName(QStringLiteral("chooseMake"));
    grid->addWidget(chooseMake, 1, 2);

    grid->addWidget(new QLabel(q("MCcmd"), this), 2, 0);
    cmdEdit_ = new QLineEdit(QString::fromLocal8Bit(get("CompileCmd").c_str()), this);
    cmdEdit_->setMaxLength(500);
    grid->addWidget(cmdEdit_, 2, 1);
    runButton_ = new QPushButton(q("MCrun"), this);
    grid->addWidget(runButton_, 2, 2);
    stopButton_ = new QPushButton(q("MCstop"), this);
    stopButton_->setEnabled(false);
    grid->addWidget(stopButton_, 2, 3);

    grid->addWidget(new QLabel(q("MCbin"), this), 3, 0);
    binEdit_ = new QLineEdit(QString::fromLocal8Bit(get("CompileBin").c_str()), this);
    binEdit_->setMaxLength(500);
    grid->addWidget(binEdit_, 3, 1);
    auto* chooseImageButton = new QPushButton(QStringLiteral("ch."), this);
    chooseImageButton->setObjectName(QStringLiteral("chooseImage"));
    grid->addWidget(chooseImageButton, 3, 2);
    auto* downloadButton = new QPushButton(q("MCdown"), this);
    grid->addWidget(downloadButton, 3, 3);

    grid->addWidget(new QLabel(q("MCpath"), this), 4, 0, Qt::AlignTop);
    envEdit_ = new QPlainTextEdit(this);
    envEdit_->setFixedHeight(56);
    envEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);  // one definition per line, as stored
    grid->addWidget(envEdit_, 4, 1);
    envHint_ = new QLabel(this);
    envHint_->setObjectName(QStringLiteral("environmentHint"));
    envHint_->setWordWrap(true);
    envHint_->setStyleSheet(QStringLiteral("color: #a04000;"));
    envHint_->hide();
    auto* side = new QVBoxLayout;
    autoBox_ = new QCheckBox(q("MCdauto"), this);
    side->addWidget(autoBox_);
    duration_ = new QLabel(this);
    side->addWidget(duration_);
    side->addStretch(1);
    grid->addLayout(side, 4, 2, 1, 2);

    output_ = new QPlainTextEdit(this);
    output_->setReadOnly(true);
    output_->setLineWrapMode(QPlainTextEdit::NoWrap);
    output_->setFont(QFont(QStringLiteral("Monospace")));
    // The filter sits on the viewport because that widget receives the pane's mouse events; see
    // eventFilter.
    output_->viewport()->installEventFilter(this);
    // The highlighter's parent is the output document, which owns and deletes it.
    new ReferenceHighlighter(output_->document());
    grid->addWidget(envHint_, 5, 1, 1, 3);
    grid->addWidget(output_, 6, 0, 1, 4);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(1, 1);

    // The environment: the stored definitions and the defaults, stored back at once.
    CompileEnv stored;
    // The keys are numbered from 1: CompileEnv1 up to CompileEnv followed by kCompileEnvCount.
    for (int i = 0; i < kCompileEnvCount; ++i) stored[i] = get(("CompileEnv" + std::to_string(i + 1)).c_str());
    std::vector<MissingFolder> missing;
    const std::string envText =
        environmentText(stored, installationRoot(sv_.programFolder), sv_.folderExists, &missing);
    // Each missing default is paired with the definition written for it, matched by its "VAR="
    // prefix, so the hint can name it while that definition is unchanged.
    for (const MissingFolder& m : missing) {
        for (const std::string& def : splitEnvironment(envText))
            if (def.rfind(m.variable + "=", 0) == 0) defaultsMissing_.push_back({m, def});
    }
    envEdit_->setPlainText(
        QString::fromLocal8Bit(envText.c_str()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Storing at once puts defaults written into the box into the settings even if the user never
    // edits it.
    storeEnvironment();
    showEnvironmentHint();

    // The notice goes into out_ before the first showOutput, so the pane starts with it.
    out_.append(text("MCnotice"));
    showOutput();

    connect(dirEdit_, &QLineEdit::textChanged, this, [set](const QString& t) { set("CompileDir", t); });
    connect(cmdEdit_, &QLineEdit::textChanged, this, [set](const QString& t) { set("CompileCmd", t); });
    connect(binEdit_, &QLineEdit::textChanged, this, [set](const QString& t) { set("CompileBin", t); });
    connect(envEdit_, &QPlainTextEdit::textChanged, this, [this] {
        storeEnvironment();
        showEnvironmentHint();
    });
    connect(runButton_, &QPushButton::clicked, this, &CompilePage::run);
    connect(stopButton_, &QPushButton::clicked, this, &CompilePage::stop);
    connect(downloadButton, &QPushButton::clicked, this, &CompilePage::downloadNow);
    connect(chooseMake, &QPushButton::clicked, this, &CompilePage::chooseMakeFile);
    connect(chooseImageButton, &QPushButton::clicked, this, &CompilePage::chooseImage);

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &CompilePage::tick);
    // The timer runs for the page's whole life; tick returns at once while no build runs.
    timer_->start(100);
}

void CompilePage::storeEnvironment() {
    if (!sv_.settingSet) return;
    // Only the first 2000 characters are split and stored, and missingFoldersText applies the same
    // cut, so the hint and the settings see the same definitions.
    const std::string text = envEdit_->toPlainText().left(2000).toLocal8Bit().toStdString();
    const CompileEnv env = splitEnvironment(text);
    // All kCompileEnvCount keys are written, so a slot the box no longer fills is overwritten with
    // whatever split returns for it.
    for (int i = 0; i < kCompileEnvCount; ++i) sv_.settingSet("CompileEnv" + std::to_string(i + 1), env[i]);
}

std::string CompilePage::missingFoldersText(const char* separator) const {
    const CompileEnv env = splitEnvironment(envEdit_->toPlainText().left(2000).toLocal8Bit().toStdString());
    std::vector<MissingFolder> missing;
    for (const auto& [m, written] : defaultsMissing_)
        if (std::find(env.begin(), env.end(), written) != env.end()) missing.push_back(m);
    for (const MissingFolder& m : missingFolders(env, sv_.folderExists)) missing.push_back(m);
    std::string text;
    for (const MissingFolder& m : missing) {
        // The separator is "\n" for the hint label and "\r\n" for the output, where append turns
        // it into one break.
        if (!text.empty()) text += separator;
        text += msgFormat(*sv_.texts, "MCmissing", m.folder.c_str(), m.variable.c_str());
    }
    return text;
}

void CompilePage::showEnvironmentHint() {
    const std::string hint = missingFoldersText("\n");
    envHint_->setText(QString::fromStdString(hint));
    envHint_->setVisible(!hint.empty());
}

void CompilePage::showOutput() {
    std::string now = out_.text();
    // When the text is unchanged the pane is not reset, so its scroll position and selection
    // survive a poll that added nothing.
    if (now == shown_) return;
    shown_ = std::move(now);
    output_->setPlainText(QString::fromLocal8Bit(shown_.c_str(), static_cast<int>(shown_.size())));
    // Moving to the end keeps the newest output, where a build's errors appear, in view.
    output_->moveCursor(QTextCursor::End);
    output_->ensureCursorVisible();
}

void CompilePage::run() {
    // A second Run while a build is running does nothing.
    if (run_.running()) return;
    const std::string command = cmdEdit_->text().toLocal8Bit().toStdString();
    // The exact command line "recover" is not run as a program: it starts the recover transfer and
    // leaves the output as it was.
    if (command == "recover") {
        if (sv_.recover) sv_.recover();
        return;
    }
    out_.clear();
    // An empty command line would "succeed" without doing anything: refuse it.
    if (command.find_first_not_of(" \t") == std::string::npos) {
        out_.append(text("MCnoCmd") + "\r\n");
        showOutput();
        return;
    }
    const std::string dir = dirEdit_->text().toLocal8Bit().toStdString();
    // An empty folder is not checked; without a folder check, any folder is accepted.
    if (!dir.empty() && sv_.folderExists && !sv_.folderExists(dir)) {
        out_.append(msgFormat(*sv_.texts, "MCnoDir", dir.c_str()) + "\r\n");
        showOutput();
        return;
    }
    out_.append(command + "\r\n");
    CompileEnv env;
    // The environment is read back from the settings, which storeEnvironment keeps in step with
    // the box.
    for (int i = 0; i < kCompileEnvCount; ++i)
        env[i] = sv_.settingGet ? sv_.settingGet("CompileEnv" + std::to_string(i + 1)) : std::string();
    int error = 0;
    // When the start fails, error receives the code that the "MCexec" message prints.
    if (!run_.start(command, dirEdit_->text().toLocal8Bit().toStdString(), environmentDefinitions(env), &error)) {
        out_.append(msgFormat(*sv_.texts, "MCexec", error) + "\r\n");
        showOutput();
        return;
    }
    showOutput();
    duration_->clear();
    stopButton_->setEnabled(true);
    runButton_->setEnabled(false);
    // cursorBusy_ makes sure only one override cursor is pushed, matching the single restore in
    // ended.
    if (!cursorBusy_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorBusy_ = true;
    }
    if (sv_.progressText) sv_.progressText(text("MCrunning"));
}

void CompilePage::stop() { run_.stop(); }

void CompilePage::tick() {
    // polling_ makes a tick that arrives while another is still inside poll or the callbacks
    // return at once.
    if (polling_ || !run_.running()) return;
    polling_ = true;
    // The build's new output is appended to out_; hasEnded is true once the build has finished.
    const bool hasEnded = run_.poll(out_);
    showOutput();
    if (hasEnded) ended();
    else if (sv_.progressText)
        sv_.progressText(text("MCrunning"));
    polling_ = false;
}

void CompilePage::ended() {
    if (cursorBusy_) {
        QApplication::restoreOverrideCursor();
        cursorBusy_ = false;
    }
    stopButton_->setEnabled(false);
    runButton_->setEnabled(true);
    const int code = run_.exitCode();
    if (sv_.progressText) sv_.progressText(msgFormat(*sv_.texts, "MCexit", code));
    if (code != 0) {  // a build that failed may have missed a tool folder: name it
        const std::string missing = missingFoldersText("\r\n");
        if (!missing.empty()) {
            out_.append(missing + "\r\n");
            showOutput();
        }
    }
    // The duration is set only here and cleared by run, so it always refers to the last finished
    // build.
    duration_->setText(QString::fromStdString(msgFormat(*sv_.texts, "MCtime", run_.seconds())));
    // singleShot with 0 runs the download once control is back in the event loop rather than
    // inside this tick, and only for exit code 0 with the box checked.
    if (code == 0 && autoBox_->isChecked()) QTimer::singleShot(0, this, &CompilePage::downloadNow);
}

void CompilePage::downloadNow() {
    // The image path is the field's text at the moment of the call.
    if (sv_.download) sv_.download(binEdit_->text().toLocal8Bit().toStdString());
}

void CompilePage::clearOutput() {
    out_.clear();
    showOutput();
}

void CompilePage::chooseMakeFilePath(const std::string& path) {
    // The global chooseMakeFile derives the working folder and command from the current command
    // and the chosen file. Both fields are overwritten, and their textChanged handlers store the
    // new values.
    const MakeFileChoice choice = ::chooseMakeFile(cmdEdit_->text().toLocal8Bit().toStdString(), path);
    dirEdit_->setText(QString::fromLocal8Bit(choice.workDir.c_str()));
    cmdEdit_->setText(QString::fromLocal8Bit(choice.command.c_str()));
}

void CompilePage::chooseMakeFile() {
    const QString chosen = QFileDialog::getOpenFileName(this, QString::fromStdString(text("MCcmd")), dirEdit_->text(),
                                                        QStringLiteral("*.mak (*.mak)"));
    // A cancelled dialog returns an empty string, and the fields then stay as they were.
    if (!chosen.isEmpty()) chooseMakeFilePath(chosen.toLocal8Bit().toStdString());
}

void CompilePage::chooseImage() {
    const QString chosen = QFileDialog::getOpenFileName(this, QString::fromStdString(text("MCbin")), binEdit_->text(),
                                                        QStringLiteral("*.hex *.bin (*.hex *.bin)"));
    // Backslashes become forward slashes before the path goes into the field and so into the
    // settings.
    if (!chosen.isEmpty()) binEdit_->setText(QString(chosen).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

bool CompilePage::eventFilter(QObject* watched, QEvent* event) {
    // Only double clicks on the output viewport are handled here; everything else goes to the base
    // filter.
    if (watched == output_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QTextBlock block = output_->cursorForPosition(mouse->position().toPoint()).block();
        SourceReference ref;
        if (findSourceReference(block.text().toLocal8Bit().toStdString(), ref)) {
            std::string path = ref.path;
            // A relative path is joined to the working folder field: "src/a.c" with folder "/w"
            // becomes "/w/src/a.c". An absolute path is used as it stands.
            if (!path.empty() && path.front() != '/') path = dirEdit_->text().toLocal8Bit().toStdString() + "/" + path;
            if (sv_.openSource) sv_.openSource(path, ref.line);
            else
                QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(path.c_str())));
            // Returning true consumes the double click, so the pane never receives it.
            return true;
        }
    }
    // A double click on a line without a reference gets the default handling.
    return QWidget::eventFilter(watched, event);
}
