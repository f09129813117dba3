#include <QGuiApplication>

#include <gtest/gtest.h>

// Text is drawn with Qt's font engine, which needs the GUI application
// object; the offscreen platform needs no display.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
