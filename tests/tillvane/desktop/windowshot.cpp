// windowshot <window id> <file.png>: saves what an X11 window shows as a PNG
// picture (the desktop test's screenshot of the settings window).
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: windowshot <window id> <file.png>\n");
        return 2;
    }
    bool isNumber = false;
    const WId window = QByteArray(argv[1]).toULongLong(&isNumber, 0);
    if (!isNumber) {
        std::fprintf(stderr, "windowshot: %s is no window id\n", argv[1]);
        return 2;
    }
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "windowshot: window %s not saved to %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
