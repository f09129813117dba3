// zelvora-floor: the least a Qt program can do to show what the game shows,
// for `tools/measure-floor` and `tools/measure-startup`: a window of its
// own with the floor's picture in it.

#include "FloorPicture.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    FloorPicture floor;
    floor.setWindowTitle(QStringLiteral("zelvora-floor"));
    floor.setFixedSize(800, 600);
    floor.show();
    return QApplication::exec();
}
