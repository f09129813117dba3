#include "TestSupport.h"

#include "tools/sim/PngFrames.h"
#include "tools/sim/RawFrames.h"
#include "session/FramePainter.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>
#include <zlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Frames the view shows: the sky at a few scroll positions, with the
// fighter, enemies, missiles and the score line over it.
std::vector<std::unique_ptr<Canvas>> GameFrames(int count)
{
    const TestRuntime runtime(1700000000);
    CGame game(runtime);
    GameTestAccess::AddMissile(GameTestAccess::PlayerMissiles(game), CPoint{300, 400});
    game.AddScore(120, false);
    std::vector<std::unique_ptr<Canvas>> frames;
    std::int32_t scrollY = 0;
    for (int i = 0; i < count; ++i) {
        game.OnMouse(CPoint{200 + 90 * i, 420}, i % 2 ? MK_LBUTTON : 0);
        for (int step = 0; step < 7; ++step)
            game.Step();
        frames.push_back(std::make_unique<Canvas>(frame::kWidth, frame::kHeight));
        frame::Paint(game, scrollY, frames.back()->surface);
    }
    return frames;
}

// Pixels of every value, the unused top byte included.
std::unique_ptr<Canvas> NoiseBitmap(int width, int height, unsigned seed)
{
    auto canvas = std::make_unique<Canvas>(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            canvas->bitmap.MutableRow(y)[x] = Pixel(random());
    return canvas;
}

std::vector<std::uint8_t> PlainRgb24(const CBitmap& bitmap)
{
    std::vector<std::uint8_t> out;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const Pixel pixel = bitmap.At(x, y);
            out.insert(out.end(), {std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel)});
        }
    return out;
}

std::vector<std::uint8_t> ConvertedRows(const CBitmap& bitmap)
{
    // One byte past the rows shows a conversion that writes beyond them.
    std::vector<std::uint8_t> out(std::size_t(bitmap.Width()) * 3 * std::size_t(bitmap.Height()) + 1, 0xA5);
    for (int y = 0; y < bitmap.Height(); ++y)
        raw_frames::ToRgb24(bitmap.Row(y), bitmap.Width(), out.data() + std::size_t(y) * bitmap.Width() * 3);
    EXPECT_EQ(out.back(), 0xA5) << "written past the last row";
    out.pop_back();
    return out;
}

TEST(RawFrames, RowsOfEveryWidthConvertAsPixelByPixel)
{
    // Around the 16-pixel groups of the vector loop, and a frame's width.
    for (const int width : {1, 3, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 800}) {
        const auto canvas = NoiseBitmap(width, 3, unsigned(width));
        EXPECT_EQ(ConvertedRows(canvas->bitmap), PlainRgb24(canvas->bitmap)) << "width " << width;
    }
    for (const auto& frame : GameFrames(3))
        EXPECT_EQ(ConvertedRows(frame->bitmap), PlainRgb24(frame->bitmap));
}

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0)
            read = ends[0], write = ends[1];
    }
    ~Pipe()
    {
        ::close(read);
        ::close(write);
    }
};

int PipeMaxSize()
{
    std::FILE* file = std::fopen("/proc/sys/fs/pipe-max-size", "r");
    int size = 0;
    if (file && std::fscanf(file, "%d", &size) != 1)
        size = 0;
    if (file)
        std::fclose(file);
    return size;
}

TEST(RawFrames, APipeGrowsToTheSystemsLimitAndCarriesWholeFrames)
{
    Pipe pipe;
    ASSERT_GE(pipe.write, 0);
    const int before = ::fcntl(pipe.write, F_GETPIPE_SZ);
    RawFrames frames(pipe.write);
    EXPECT_EQ(::fcntl(pipe.write, F_GETPIPE_SZ), std::max(before, PipeMaxSize()));

    // A frame that fits the pipe goes in whole, as the reader then finds it.
    const auto small = NoiseBitmap(100, 50, 7);
    ASSERT_EQ(frames.Write(small->bitmap), 0);
    std::vector<std::uint8_t> read(100 * 50 * 3 + 1);
    ASSERT_EQ(::read(pipe.read, read.data(), read.size()), ssize_t(read.size() - 1));
    read.pop_back();
    EXPECT_EQ(read, PlainRgb24(small->bitmap));

    ::close(pipe.read);
    pipe.read = -1;
    std::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(frames.Write(small->bitmap), EPIPE);
    std::signal(SIGPIPE, SIG_DFL);
}

TEST(RawFrames, AFileIsLeftAsItIs)
{
    char path[] = "/tmp/zelvora-raw-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    std::remove(path);
    RawFrames frames(fd);
    const auto frame = NoiseBitmap(40, 30, 3);
    EXPECT_EQ(frames.Write(frame->bitmap), 0);
    EXPECT_EQ(frames.Write(frame->bitmap), 0);
    EXPECT_EQ(::lseek(fd, 0, SEEK_END), 2 * 40 * 30 * 3);
    ::close(fd);
}

std::uint32_t BigEndian(const std::string& bytes, std::size_t at)
{
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

// Checks what a lenient reader might let pass: the signature, each chunk's
// CRC, and a zlib stream that ends where the rows do with the right
// checksum; then decodes the pixels with Qt's reader, libpng.
void ExpectDecodesTo(const std::string& png, const CBitmap& expected, const std::string& label)
{
    SCOPED_TRACE(label);
    ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    std::string idat;
    std::vector<std::string> types;
    for (std::size_t at = 8; at < png.size();) {
        ASSERT_LE(at + 12, png.size());
        const std::uint32_t length = BigEndian(png, at);
        ASSERT_LE(at + 12 + length, png.size());
        const std::string type = png.substr(at + 4, 4);
        types.push_back(type);
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
        EXPECT_EQ(crc, BigEndian(png, at + 8 + length)) << type << " chunk's CRC";
        if (type == "IDAT")
            idat += png.substr(at + 8, length);
        at += 12 + length;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    const std::size_t rowsSize = (1 + std::size_t(expected.Width()) * 3) * std::size_t(expected.Height());
    std::vector<Bytef> rows(rowsSize + 1);
    uLongf size = uLongf(rows.size());
    EXPECT_EQ(uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), uLong(idat.size())), Z_OK);
    EXPECT_EQ(size, rowsSize);

    QImage image;
    ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG"));
    ASSERT_EQ(image.width(), expected.Width());
    ASSERT_EQ(image.height(), expected.Height());
    image = image.convertToFormat(QImage::Format_RGB32);
    std::size_t mismatches = 0;
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            mismatches += (reinterpret_cast<const Pixel*>(image.constScanLine(y))[x] | kBlack) !=
                          (expected.At(x, y) | kBlack);
    EXPECT_EQ(mismatches, 0u);
}

TEST(PngFrames, EveryFilterLevelAndBandingDecodesToTheFrame)
{
    using png_frames::Filter;
    using png_frames::Strategy;
    const auto frames = GameFrames(2);
    const auto noise = NoiseBitmap(37, 11, 5); // more bands than some have rows
    struct Case {
        png_frames::Settings settings;
        const char* label;
    };
    const Case cases[] = {
        {png_frames::ChosenSettings(), "the chosen settings"},
        {{Filter::None, 1, Strategy::Default, 1}, "unfiltered, fastest, one band"},
        {{Filter::Sub, 4, Strategy::Default, 3, 3}, "sub, three bands on three threads"},
        {{Filter::Up, 6, Strategy::Filtered, 4, 2}, "up, four bands on two threads"},
        {{Filter::Average, 2, Strategy::Default, 2}, "average, two bands"},
        {{Filter::Paeth, 9, Strategy::Rle, 5}, "paeth, run lengths, five bands"},
        {{Filter::Adaptive, 3, Strategy::Huffman, 16, 4}, "chosen row by row, sixteen bands on four threads"},
    };
    for (const Case& c : cases) {
        png_frames::Encoder encoder(c.settings);
        std::string png;
        // The same encoder, frame after frame, as the simulator uses it.
        for (const auto& frame : frames) {
            ASSERT_TRUE(encoder.Encode(frame->bitmap, png));
            ExpectDecodesTo(png, frame->bitmap, c.label);
        }
        ASSERT_TRUE(encoder.Encode(noise->bitmap, png));
        ExpectDecodesTo(png, noise->bitmap, std::string(c.label) + ", noise");
    }
}

// The bands decide a frame's bytes, the threads only how soon: the same
// frame comes out the same on a machine of one core or of many.
TEST(PngFrames, TheThreadsChangeNoByte)
{
    const auto frames = GameFrames(1);
    std::string alone;
    png_frames::Settings settings = png_frames::ChosenSettings();
    settings.threads = 1;
    ASSERT_TRUE(png_frames::Encoder(settings).Encode(frames[0]->bitmap, alone));
    for (const int threads : {2, 3, 4}) {
        settings.threads = threads;
        std::string png;
        ASSERT_TRUE(png_frames::Encoder(settings).Encode(frames[0]->bitmap, png));
        EXPECT_EQ(png, alone) << threads << " threads";
    }
}

// The frames the simulator writes decode to the frames the view paints, and
// none is larger than Qt's PNG writer makes it at the quality it was once
// written with.
TEST(PngFrames, TheSimulatorsFilesAreTheViewsFramesAndNoLargerThanQtsWriterMakesThem)
{
    char folder[] = "/tmp/zelvora-png-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    // The simulator gets a home and a runtime folder of its own.
    const std::string command = std::string("printf 'clock 5\\nmove 300 420\\nstep 3\\n' | HOME=") + folder +
                                " XDG_CONFIG_HOME=" + folder + " XDG_RUNTIME_DIR=" + folder +
                                " " ZELVORA_SIM " --check --frames " + folder + "/frames";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const TestRuntime runtime(5);
    CGame game(runtime);
    Canvas target(frame::kWidth, frame::kHeight);
    std::int32_t scrollY = 0;
    frame::Paint(game, scrollY, target.surface);
    game.OnMouse(CPoint{300, 420}, 0);
    for (int step = 1; step <= 3; ++step) {
        game.Step();
        frame::Paint(game, scrollY, target.surface);
        const std::string path = std::string(folder) + "/frames/" + PngFrames::Name(std::uint64_t(step));
        std::ifstream file(path, std::ios::binary);
        const std::string png{std::istreambuf_iterator<char>(file), {}};
        ExpectDecodesTo(png, target.bitmap, path);

        QByteArray qt;
        QBuffer buffer(&qt);
        buffer.open(QIODevice::WriteOnly);
        const QImage image(reinterpret_cast<const uchar*>(target.bitmap.Row(0)), frame::kWidth, frame::kHeight,
                           int(target.bitmap.Stride() * 4), QImage::Format_RGB32);
        ASSERT_TRUE(image.save(&buffer, "PNG", 85));
        EXPECT_LE(png.size(), std::size_t(qt.size())) << path;
    }
    std::error_code removed;
    std::filesystem::remove_all(folder, removed);
    EXPECT_FALSE(removed) << folder << ": " << removed.message();
}

// Tools that list a frame folder take its names in their sorted order, as
// `make screenshot` takes the last: the names keep the steps' order for any
// number of them, and the first 99,999 keep the form they always had.
TEST(PngFrames, FileNamesSortInStepOrderForAnyCount)
{
    EXPECT_EQ(PngFrames::Name(1), "frame-00001.png");
    EXPECT_EQ(PngFrames::Name(99999), "frame-99999.png");
    EXPECT_EQ(PngFrames::Name(100000), "frame-a100000.png");
    EXPECT_EQ(PngFrames::Name(1000000), "frame-b1000000.png");
    const std::vector<std::uint64_t> ticks = {1,       9,        10,        99,        99999,
                                              100000,  100001,   999999,    1000000,   9999999,
                                              10000000, 123456789012ull, 18446744073709551615ull};
    for (std::size_t i = 1; i < ticks.size(); ++i)
        EXPECT_LT(PngFrames::Name(ticks[i - 1]), PngFrames::Name(ticks[i])) << ticks[i - 1] << " and " << ticks[i];
}

} // namespace
