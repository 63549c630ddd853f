// The Macros tab (main tab 3): one inner tab per macro the board has ("m0".., by model and
// firmware) and the form of the selected macro (kind, event, date row, period row, command, Apply).
//
// refresh() follows the parameter table: it rebuilds the inner tabs when the number of macros
// changed and fills the form from the selected macro's value through the codec (macro_codec.h).
// commit() is the tick's step: through a TickForm it writes the encoded form back only when the
// user changed a field since the fill, so showing the tab never changes a value, and a value the
// board sent after the fill is not overwritten. A value the codec cannot read is shown as its
// text, read-only, with a note, and is never written. apply() (button 751) sends "m<n>=value"
// ("-" for an empty value) through configSendLine, or refuses with a message when a field is out
// of its range or the command is longer than the value has room for.
#pragma once

#include <QWidget>
#include <map>
#include <string>

#include "config/macro_codec.h"
#include "core/tick_form.h"

struct ConfigSession;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;

class MacroPage : public QWidget {
    Q_OBJECT
public:
    MacroPage(ConfigSession& session, QWidget* parent = nullptr);

    // Tabs by the board's model, then the selected macro's value into the form when it changed
    // (force: fill it anyway, e.g. after another inner tab was chosen).
    void refresh(bool force = false);
    // Writes the user's changes back into the parameter table.
    void commit();
    // Button 751. Returns 1 when the line was written.
    int apply();

    int macroCount() const { return count_; }
    // The parameter id of the selected macro ("m3"), empty without macros.
    std::string currentId() const;
    // Selects inner tab n (as a click on it does).
    void selectMacro(int n);

    // Called after the inner tab changed (the main window re-runs its layout).
    std::function<void()> onInnerTabChanged;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    MacroForm currentForm() const;
    std::map<int, std::string> fieldTexts() const;
    void fillForm(const MacroForm& form);
    void setKind(int kind);
    int checkedKind() const;
    void applyVisibility();
    void rebuildTabs(int count);
    void setNote(const std::string& text);
    std::string fieldName(int id) const;
    std::string text(const char* key) const;

    ConfigSession& session_;
    QTabBar* tabs_ = nullptr;
    QWidget* form_ = nullptr;
    QLabel* noMacros_ = nullptr;          // 700
    QRadioButton* kinds_[6] = {};         // 710..715
    QComboBox* event_ = nullptr;          // 716
    std::map<int, QWidget*> controls_;    // every control by id
    std::map<int, QComboBox*> fields_;    // 720..730, 741..745
    QLineEdit* command_ = nullptr;        // 750
    QPushButton* applyButton_ = nullptr;  // 751
    QLabel* note_ = nullptr;              // what is wrong with the shown macro

    TickForm form;
    int count_ = -1;
    int shownTab_ = -1;
    std::string shownValue_;
    bool undecodable_ = false;
};
