// zelvora-window-floor: the floor's picture in the window the game needs
// around its view, and nothing of the game: a main window of the game's
// outer size, its menus and status bar panes with their texts from the
// game's own tables, the start tuned as the game tunes it (its interface
// font and style), and the picture following the pointer as the view does.
// What this costs above zelvora-floor is what Qt's window and its text
// cost any program that has them (`tools/measure-floor`,
// `tools/measure-startup`).

#include "FloorPicture.h"
#include "app/CommandIds.h"
#include "desktop/StartupTuning.h"
#include "res/ResourceTables.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <cstdio>

int main(int argc, char** argv)
{
    CStartupTuning tuning;
    QApplication application(argc, argv);
    tuning.TuneApplication();
    QString error;
    const auto resources = tables::Load(&error);
    if (!resources) {
        std::fprintf(stderr, "zelvora-window-floor: %s\n", qPrintable(error));
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("zelvora-window-floor"));
    for (const tables::Menu& menuTable : resources->menus) {
        QMenu* menu = window.menuBar()->addMenu(menuTable.text);
        for (const tables::MenuItem& item : menuTable.items) {
            if (item.separator)
                menu->addSeparator();
            else
                menu->addAction(item.text)->setStatusTip(resources->Prompt(item.command));
        }
    }
    window.statusBar()->setSizeGripEnabled(false);
    window.statusBar()->addWidget(new QLabel(resources->String(AFX_IDS_IDLEMESSAGE)), 1);
    for (const int indicator : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}) {
        auto* pane = new QLabel;
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(resources->String(indicator)) + 8);
        window.statusBar()->addPermanentWidget(pane);
    }
    auto* picture = new FloorPicture;
    picture->setMouseTracking(true);
    window.setCentralWidget(picture);
    window.setFixedSize(800, 600);
    window.show();
    return QApplication::exec();
}
