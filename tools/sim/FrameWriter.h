#pragma once

#include "game/Game.h"
#include "platform/Bitmap.h"
#include "platform/Surface.h"

#include <cstdint>
#include <string>

// Composes after each step the frame the game view would paint, and writes
// it to a folder as frame-00001.png, frame-00002.png, ...
class FrameWriter {
public:
    explicit FrameWriter(std::string folder);

    // Creates the folder where needed; false, with Error() set, when it
    // cannot be made or is not a folder.
    bool Open();
    bool Write(std::uint64_t tick, CGame& game);
    const std::string& Error() const { return m_error; }

private:
    std::string m_folder;
    std::string m_error;
    CBitmap m_frame;
    CSurface m_surface;
    std::int32_t m_scrollY = 0;
};
