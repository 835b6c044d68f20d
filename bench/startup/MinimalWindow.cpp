// The yardstick: the smallest Qt 6 Widgets program with a 600 x 400 window, ending right
// after the window is on the screen, measured as the program's start-up executable is.
// With "text" it shows one line of text (the classic first program); without, it shows
// nothing and never loads a font.
#include "StartupReport.h"

#include <QApplication>
#include <QLabel>

#include <cstring>

int main(int argc, char** argv) {
    const bool text = argc > 1 && std::strcmp(argv[1], "text") == 0;
    QApplication application(argc, argv);
    QLabel window(text ? "Hello, world." : "");
    window.resize(600, 400);
    window.setWindowTitle("minimal");
    window.show();
    ostrevan::bench::ReportWhenFirstPainted([] { QCoreApplication::quit(); });
    return QApplication::exec();
}
