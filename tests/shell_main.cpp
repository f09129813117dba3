#include "desktop/TableTranslator.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The program's texts in Traditional Chinese, as the game shows them.
    QApplication::installTranslator(new CTableTranslator(&application));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
