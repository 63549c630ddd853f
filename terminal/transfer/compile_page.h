// The "Compile firmware" tab (main tab 5): working folder, command line, image path, the
// environment box and "Download after compile"; Run, Stop and Download; the build's output.
//
// The page is thin: the settings texts come from compile_settings.h, the run from compile_run.h and
// the output text from compile_output.h. Its 100 ms timer polls the running build, shows "Compiling"
// while it runs and "Exit= %d" when it ends, and downloads the image after a build that ended with
// code 0 when the box is checked. Lines "file:line:" in the output are highlighted; a double click
// on one opens the file.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/catalogue.h"
#include "transfer/compile_output.h"
#include "transfer/compile_run.h"
#include "transfer/compile_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

struct CompilePageServices {
    const Catalogue* texts = nullptr;
    std::function<std::string(const std::string& key)> settingGet;
    std::function<void(const std::string& key, const std::string& value)> settingSet;
    std::string programFolder;                                   // for the default environment
    FolderExists folderExists;                                   // checks the environment's folders; empty: no check
    std::function<void(const std::string& text)> progressText;   // the progress field
    std::function<void(const std::string& imagePath)> download;  // firmware download of the image
    std::function<void()> recover;                               // the "recover" command line
    std::function<void(const std::string& path, int line)> openSource;  // default: the desktop's editor
};

// A "file:line:" reference at the start of an output line (compilers' and make's form).
struct SourceReference {
    std::string path;
    int line = 0;
};
bool findSourceReference(const std::string& outputLine, SourceReference& ref);

class CompilePage : public QWidget {
    Q_OBJECT
public:
    CompilePage(QWidget* parent, CompilePageServices services);

    void run();          // the Run button
    void stop();         // Stop (708) while a build runs
    void downloadNow();  // the Download button
    void clearOutput();  // the main window's Clear
    void tick();         // the 100 ms timer's work (public for tests)
    bool building() const { return run_.running(); }
    std::size_t outputLineBreaks() const { return out_.lineBreaks(); }  // since the last Run
    void chooseMakeFilePath(const std::string& path);                   // as the "ch." button does after its dialog

    QLineEdit* dirEdit() const { return dirEdit_; }
    QLineEdit* cmdEdit() const { return cmdEdit_; }
    QLineEdit* binEdit() const { return binEdit_; }
    QPlainTextEdit* envEdit() const { return envEdit_; }
    QCheckBox* autoBox() const { return autoBox_; }
    QPlainTextEdit* outputPane() const { return output_; }
    QLabel* durationLabel() const { return duration_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The hint under the environment box; the missing folders as output lines ("" for none).
    std::string missingFoldersText(const char* separator) const;
    void showEnvironmentHint();
    std::string text(const char* key) const;
    void showOutput();
    void storeEnvironment();
    void chooseMakeFile();
    void chooseImage();
    void ended();

    CompilePageServices sv_;
    QLineEdit* dirEdit_ = nullptr;
    QLineEdit* cmdEdit_ = nullptr;
    QLineEdit* binEdit_ = nullptr;
    QPlainTextEdit* envEdit_ = nullptr;
    QCheckBox* autoBox_ = nullptr;
    QPushButton* runButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QLabel* duration_ = nullptr;
    QLabel* envHint_ = nullptr;  // the environment's folders that do not exist
    // Default folders left out at creation, with the definition written instead: named while
    // that definition stands unchanged.
    std::vector<std::pair<MissingFolder, std::string>> defaultsMissing_;
    QPlainTextEdit* output_ = nullptr;
    QTimer* timer_ = nullptr;
    CompileOutput out_;
    CompileRun run_;
    std::string shown_;
    bool polling_ = false;
    bool cursorBusy_ = false;
};
