// The floor for a start: the least a Qt Widgets program shows as a main
// window, a menu bar with one menu and a status line, so that it draws text
// as any window does (a window with no text loads no font). Shown at the size
// zelmora's main window takes on a fresh profile on the same screen.
// Timed against zelmora by bench/compare.sh (row 4) and bench/start_compare.sh;
// --bare shows an empty window.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>
#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool bBare = argc > 1 && std::strcmp(argv[1], "--bare") == 0;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("minimal"));
    if (!bBare) {
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"), &app, &QApplication::quit);
        window.statusBar()->showMessage(QStringLiteral("Ready"));
    }
    const QSize available = window.screen()->availableSize();
    window.resize(QSize(std::max(available.width() * 3 / 4, 960), std::max(available.height() * 3 / 4, 640))
                      .boundedTo(available));
    window.show();
    return app.exec();
}
