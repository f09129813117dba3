#pragma once

#include "PngFrames.h"
#include "RawFrames.h"
#include "platform/Bitmap.h"
#include "platform/Surface.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Holds the frame the game view would show and writes the frame of every
// step: as DIR/frame-00001.png, frame-00002.png, ..., or, for the
// destination "-", as raw 800 x 600 RGB on standard output.
class FrameWriter {
public:
    explicit FrameWriter(std::string destination);
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Creates a missing folder, readable by its owner only, and opens it;
    // false, with Error() set, when that fails.
    bool Open();
    // Where a paint of the view composes its frame.
    CSurface& Surface() { return m_surface; }
    // The frame as the last paint left it, written out as step `tick`'s. A
    // frame is either written whole or not at all; false, with Error() set,
    // when it cannot be.
    bool Write(std::uint64_t tick);
    // The name of a frame file, if the folder holds one, that follows
    // step `tick`'s: the rest of an earlier, longer run, which a video made
    // of the folder would take for this run's.
    std::optional<std::string> FrameAfter(std::uint64_t tick) const;
    const std::string& Error() const { return m_error; }

private:
    bool Fail(const std::string& what, int code);

    std::string m_destination;
    int m_folder = -1;
    std::string m_error;
    std::unique_ptr<RawFrames> m_raw;
    std::unique_ptr<PngFrames> m_png;
    CBitmap m_frame;
    CSurface m_surface;
};
