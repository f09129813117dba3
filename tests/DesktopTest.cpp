#include "desktop/Icons.h"
#include "desktop/SignalCloser.h"
#include "res/EmbeddedFiles.h"
#include "res/ResourceIds.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

// The icons decode to what Qt's own icon reader makes of them, pixel for
// pixel once transparent pixels are taken as transparent whatever colour
// they hold: the 24-bit window icon and the 4-bit, two-image document icon.
TEST(IconFiles, DecodeAsQtsIconReaderDoes)
{
    for (const int id : {IDR_MAINFRAME, 129}) {
        SCOPED_TRACE(id);
        const auto file = resources::FindEmbedded("icon/" + std::to_string(id));
        ASSERT_TRUE(file.has_value());
        QByteArray bytes(reinterpret_cast<const char*>(file->data()), qsizetype(file->size()));
        QBuffer buffer(&bytes);
        const QImage qts = QImageReader(&buffer, "ico").read();
        const QImage ours = IconImage(id);
        ASSERT_FALSE(qts.isNull());
        ASSERT_EQ(ours.size(), qts.size());
        EXPECT_EQ(ours.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  qts.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        EXPECT_TRUE(ours.hasAlphaChannel());
    }
    EXPECT_TRUE(IconImage(IDB_FIGHTER).isNull());
}

// The game acts on SIGTERM between ticks, when its main loop reads the
// signal's pipe. A main loop stuck in a call that never returns (a wait for
// a thread that could not start, a read that blocks) must not keep the
// game alive against the signal.
TEST(SignalCloserDeathTest, ASignalTheMainLoopNeverComesToStillEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The test's own deadline: a program that outlives it fails.
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(20));
                std::_Exit(42);
            }).detach();
            const CSignalCloser closer([] { std::_Exit(43); });
            std::raise(SIGTERM);
            for (;;)
                pause();
        },
        testing::KilledBySignal(SIGTERM), "");
}

} // namespace
