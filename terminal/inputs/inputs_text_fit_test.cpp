// In each language, at the page size of VornTerm's default window, every text of the channel page
// and the Data page fits its field: labels, check boxes, radio and push buttons, list entries and
// the Data page's channel names, measured with the widgets' font metrics.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cstdlib>

#include "config/config_line.h"
#include "inputs/data_page.h"
#include "inputs/inputs_page_fixture.h"

namespace {

// What does not fit inside `root`, as "objectName 'text' needs n, has m" lines.
std::vector<std::string> cutTexts(QWidget* root) {
    std::vector<std::string> cut;
    auto check = [&](QWidget* w, const QString& text, int needed) {
        if (text.isEmpty() || needed <= w->width()) return;
        cut.push_back(w->objectName().toStdString() + " '" + text.toStdString() + "' needs " + std::to_string(needed) +
                      ", has " + std::to_string(w->width()));
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->width() <= 0) continue;
        const QFontMetrics fm = w->fontMetrics();
        if (auto* l = qobject_cast<QLabel*>(w)) {
            const QMargins m = l->contentsMargins();
            check(w, l->text(), fm.horizontalAdvance(l->text()) + m.left() + m.right());
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            check(w, static_cast<QAbstractButton*>(w)->text(), w->sizeHint().width());
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            check(w, b->text(), fm.horizontalAdvance(b->text()) + 6);
        } else if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable()) {
            for (int i = 0; i < c->count(); ++i) check(w, c->itemText(i), fm.horizontalAdvance(c->itemText(i)) + 20);
        }
    }
    return cut;
}

// With VORN_SHOT_DIR set, the page as drawn is also saved there (name_language.png) to be looked at.
void saveShot(QWidget* page, const std::string& name, char language) {
    const char* dir = std::getenv("VORN_SHOT_DIR");
    if (!dir || !*dir) return;
    page->grab().save(QString::fromStdString(std::string(dir) + "/" + name + "_" + language + ".png"));
}

}  // namespace

TEST(InputsTextFit, ChannelAndDataPagesInEachLanguage) {
    for (char language : {'e', 'f', 'd'}) {
        SCOPED_TRACE(std::string("language ") + language);
        testApplication();
        InputsPageFixture f;
        f.texts.language = language;
        f.build(nullptr,
                loadWiringOptions(std::string(VORN_SOURCE_DIR_DEFAULT) + "/terminal/inputs/ainputs.txt", language));
        ASSERT_TRUE(applyBoardIdentity(f.table(), "VornLog S v1404"));
        // The names and kinds a new board holds, thermocouple and voltage with their units.
        parseConfigurationLine(f.table(), "a0=a1*0.0012715657,3,l=0");
        parseConfigurationLine(f.table(), "a0.name=Supply voltage");
        parseConfigurationLine(f.table(), "a1=a1*0.0012715657,3,l=0");
        parseConfigurationLine(f.table(), "a1.name=Battery voltage");
        parseConfigurationLine(f.table(), "a2=k0*0.01,1,d=1,p=2,l=0,m=amM");
        parseConfigurationLine(f.table(), "a2.name=Oven temperature");
        parseConfigurationLine(f.table(), "a3=c0*2,1,l=0");
        parseConfigurationLine(f.table(), "a3.name=Flow rate");
        f.page->setGeometry(0, 25, 780, 520);  // the Inputs tab of the 800 x 620 window
        f.page->rebuildChannelTabs(true);
        for (int ch : {0, 2, 3}) {
            SCOPED_TRACE(ch);
            f.page->selectPage(ch);
            f.tick();
            for (const std::string& c : cutTexts(f.page)) ADD_FAILURE() << c;
            saveShot(f.page, "channel_a" + std::to_string(ch), language);
        }
        f.page->selectPage(kInputsDataPage);
        QCoreApplication::processEvents();
        for (DisplayMode mode : {DisplayMode::Millivolt, DisplayMode::Real}) {
            f.inputs->dataPage->setDisplayMode(mode);
            storeDataLine(
                f.inputs->dataPage->values(),
                " a0: 6000000 934.40 =7.629 a1: 5000000 778.70 =6.357 a2: 1500000 233.6 =96.5 a3: 3000000 467.3 =12.2",
                0);
            f.inputs->dataPage->valuesArrived({0, 1, 2, 3});
            QCoreApplication::processEvents();
            for (const std::string& c : cutTexts(f.page)) ADD_FAILURE() << c;
            saveShot(f.page, mode == DisplayMode::Real ? "data_real" : "data_mv", language);
        }
        f.inputs->dataPage->setViewKind(ViewKind::HistorySeconds);
        for (const std::string& c : cutTexts(f.page)) ADD_FAILURE() << c;
        f.page->selectPage(kInputsPlanPage);
        QCoreApplication::processEvents();
        saveShot(f.page, "plan", language);
    }
}
