// zelvora-frame-match: finds, in each screenshot, one of the frames that
// `zelvora-sim --frames -` writes to standard input (800 x 600 RGB each),
// pixel for pixel. For each screenshot it prints the frame, the place and
// the size of the block, from the frame's top-left corner, that agrees
// pixel for pixel, and it exits 0 when each screenshot shows some frame
// over a block of at least COLUMNS x ROWS: the part of the frame that a
// window's view shows. With --scale N the frames are looked for as a screen
// at a device pixel ratio of N shows them, each pixel an N x N square, and
// COLUMNS and ROWS count screen pixels.
// Usage: zelvora-sim --frames - SCRIPT | zelvora-frame-match [--scale N] COLUMNS ROWS SHOT.ppm...

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;
constexpr std::size_t kFrameBytes = std::size_t(kFrameWidth) * kFrameHeight * 3;

// The frame as the screen shows it.
int kWidth = kFrameWidth;
int kHeight = kFrameHeight;

void ScaleUp(const std::vector<unsigned char>& frame, int scale, std::vector<unsigned char>& shown)
{
    shown.resize(std::size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            std::memcpy(shown.data() + (std::size_t(y) * kWidth + x) * 3,
                        frame.data() + (std::size_t(y / scale) * kFrameWidth + x / scale) * 3, 3);
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return rgb.data() + (std::size_t(y) * width + x) * 3; }
};

// A binary PPM (P6) with a maximum value of 255, as ImageMagick writes it.
bool ReadPpm(const char* path, Image& image)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> image.width >> image.height >> maximum;
    in.get();
    if (!in || magic != "P6" || maximum != 255 || image.width <= 0 || image.height <= 0)
        return false;
    image.rgb.resize(std::size_t(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
    return bool(in);
}

const unsigned char* FramePixel(const std::vector<unsigned char>& frame, int x, int y)
{
    return frame.data() + (std::size_t(y) * kWidth + x) * 3;
}

// Whether a few pixels spread over the frame's top-left `width` x `rows`
// block are at (x, y): most places fail here, long before a row is compared.
bool SamplesAgree(const Image& shot, const std::vector<unsigned char>& frame, int x, int y, int width, int rows)
{
    const int last = std::min({kHeight, shot.height - y, rows}) - 1;
    if (last < 0 || x + width > shot.width)
        return false;
    for (const auto& [column, row] :
         {std::pair{0, 0}, std::pair{width - 1, 0}, std::pair{width / 2, last / 2}, std::pair{0, last}})
        if (std::memcmp(shot.At(x + column, y + row), FramePixel(frame, column, row), 3) != 0)
            return false;
    return true;
}

struct Match {
    std::size_t frame = 0;
    int x = 0, y = 0, width = 0, rows = 0;
};

// The largest block from the frame's top-left corner, at least `columns`
// wide, that the screenshot shows unchanged at (x, y): as many rows as agree
// over their first `columns` pixels, as wide as all of those rows agree.
Match BlockAgreeing(const Image& shot, const std::vector<unsigned char>& frame, int x, int y, int columns)
{
    Match block{0, x, y, std::min(kWidth, shot.width - x), 0};
    for (int row = 0; row < std::min(kHeight, shot.height - y); ++row) {
        const unsigned char* seen = shot.At(x, y + row);
        const unsigned char* drawn = FramePixel(frame, 0, row);
        int agreeing = 0;
        while (agreeing < block.width && std::memcmp(seen + agreeing * 3, drawn + agreeing * 3, 3) == 0)
            ++agreeing;
        if (agreeing < columns)
            break;
        block.width = agreeing;
        ++block.rows;
    }
    return block;
}

} // namespace

int main(int argc, char** argv)
{
    int scale = 1;
    if (argc > 2 && std::strcmp(argv[1], "--scale") == 0) {
        scale = std::max(1, std::atoi(argv[2]));
        argc -= 2;
        argv += 2;
    }
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: zelvora-sim --frames - SCRIPT | zelvora-frame-match [--scale N] COLUMNS ROWS SHOT.ppm...\n");
        return 2;
    }
    kWidth = kFrameWidth * scale;
    kHeight = kFrameHeight * scale;
    const int columns = std::atoi(argv[1]);
    const int wanted = std::atoi(argv[2]);
    constexpr int kFirstShot = 3;
    std::vector<Image> shots(std::size_t(argc - kFirstShot));
    for (std::size_t i = 0; i < shots.size(); ++i)
        if (!ReadPpm(argv[i + kFirstShot], shots[i])) {
            std::fprintf(stderr, "zelvora-frame-match: %s is not a binary PPM\n", argv[i + kFirstShot]);
            return 2;
        }

    std::vector<Match> best(shots.size());
    std::vector<unsigned char> read(kFrameBytes);
    std::vector<unsigned char> scaled;
    std::size_t index = 0;
    while (std::fread(read.data(), 1, kFrameBytes, stdin) == kFrameBytes) {
        ++index;
        if (scale > 1)
            ScaleUp(read, scale, scaled);
        const std::vector<unsigned char>& frame = scale > 1 ? scaled : read;
        for (std::size_t i = 0; i < shots.size(); ++i) {
            const Image& shot = shots[i];
            for (int y = 0; y < shot.height && best[i].rows < wanted; ++y)
                for (int x = 0; x < shot.width && best[i].rows < wanted; ++x) {
                    if (!SamplesAgree(shot, frame, x, y, columns, wanted))
                        continue;
                    Match block = BlockAgreeing(shot, frame, x, y, columns);
                    block.frame = index;
                    if (block.rows > best[i].rows)
                        best[i] = block;
                }
        }
    }
    bool found = true;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const Match& match = best[i];
        std::printf("%s: frame %zu at %d,%d: %d x %d\n", argv[i + kFirstShot], match.frame, match.x, match.y,
                    match.width, match.rows);
        found = found && match.rows >= wanted;
    }
    return found ? 0 : 1;
}
