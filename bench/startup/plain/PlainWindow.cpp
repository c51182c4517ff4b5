// The anchor program of the shown-window rows: a plain Qt program that shows one window of the
// size it is given (width and height in pixels), filled with the palette's window colour.
#include <QApplication>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int width = argc > 2 ? std::atoi(argv[1]) : 800, height = argc > 2 ? std::atoi(argv[2]) : 600;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Plain window"));
    window.setAutoFillBackground(true);
    window.resize(width, height);
    window.move(0, 0);
    window.show();
    return app.exec();
}
