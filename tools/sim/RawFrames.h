#pragma once

#include "platform/Bitmap.h"

#include <cstdint>
#include <vector>

namespace raw_frames {

// One row of 0xFFRRGGBB pixels as `width` x 3 bytes, red, green, blue.
void ToRgb24(const Pixel* row, int width, std::uint8_t* out);

} // namespace raw_frames

// Frames as raw RGB, three bytes a pixel, top row first, for a video
// encoder reading the file descriptor `fd`: every frame goes out in one
// write of the whole frame. When `fd` is a pipe it is first enlarged as far
// as the system lets an unprivileged program (/proc/sys/fs/pipe-max-size),
// so that the encoder can read a frame or most of one at a time while the
// next is composed; where that is refused the pipe stays as it was.
class RawFrames {
public:
    explicit RawFrames(int fd);

    // 0 once the whole frame is written, else the errno of the write that failed.
    int Write(const CBitmap& frame);

private:
    int m_fd;
    std::vector<std::uint8_t> m_bytes;
};
