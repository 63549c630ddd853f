// VornTerm: the terminal and configuration program of the VornLog boards.
#include <QApplication>
#include <QProxyStyle>
#include <clocale>

#include "main_window.h"
#include "vornterm_app.h"

namespace {

// Tooltips appear after 100 ms.
class TermStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay) return 100;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");   // numbers in files and on the link stay locale-independent
    application.setStyle(new TermStyle);
    int result = 0;
    {
        VornTermApp app(vorntermOptionsFromArgs(argc, argv));
        app.window().show();
        result = application.exec();
        app.shutdown();
    }
    return result;
}
