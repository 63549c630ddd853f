// VornData: shows the data files a VornLog board logs. One optional argument: the data file.
#include <QApplication>

#include "viewerwindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args;
    args << QString::fromLocal8Bit(argv[0]);
    if (argc > 1) args << QString::fromLocal8Bit(argv[1]);
    vorn::viewer::ViewerWindow window(args);
    window.show();
    window.start();
    return app.exec();
}
