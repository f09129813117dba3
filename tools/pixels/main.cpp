// zelvora-pixels BITMAP OUTPUT: decodes a bitmap file of res/bitmaps into
// the pixels the game draws, for the build to embed in place of the file.
// OUTPUT holds a header with the width and the height, then the 0xFFRRGGBB
// pixels row by row from the top, all as 32-bit words in the order of the
// machine that runs this, which is the one the build is for.

#include "platform/BmpDecoder.h"
#include "platform/Resources.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zelvora-pixels BITMAP OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    const auto decoded = DecodeBmp(file);
    if (!decoded) {
        std::fprintf(stderr, "zelvora-pixels: %s is not a bitmap the game can draw\n", argv[1]);
        return 1;
    }
    std::uint32_t header[resources::kStoredPixelsHeaderBytes / sizeof(std::uint32_t)] = {
        std::uint32_t(decoded->width), std::uint32_t(decoded->height)};
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(decoded->pixels.data()),
              std::streamsize(decoded->pixels.size() * sizeof(Pixel)));
    if (!out.flush()) {
        std::fprintf(stderr, "zelvora-pixels: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
