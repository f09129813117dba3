#include "desktop/TableTranslator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // A home, configuration and runtime folder of the tests' own: nothing
    // of the user's is read or written.
    const QTemporaryDir home;
    if (!home.isValid() || !QDir(home.path()).mkpath(QStringLiteral("runtime")))
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("runtime"))));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The program's texts in Traditional Chinese, as the game shows them.
    QApplication::installTranslator(new CTableTranslator(&application));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
