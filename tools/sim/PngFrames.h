#pragma once

#include "platform/Bitmap.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace png_frames {

// The PNG row filters, by their numbers in the file, and the choice row by
// row of the one whose bytes sum to the least as signed values, which is
// what libpng does when left to choose.
enum class Filter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4, Adaptive = 5 };

// zlib's strategies, by zlib's numbers.
enum class Strategy : int { Default = 0, Filtered = 1, Huffman = 2, Rle = 3 };

struct Settings {
    Filter filter;
    int level; // zlib's 1 (fastest) to 9 (smallest)
    Strategy strategy = Strategy::Default;
    // Bands of rows filtered and compressed apart into one stream; each band
    // starts from the 32 KiB before it, so a frame grows by a few bytes a
    // band only. The bands decide the bytes; the threads only how soon.
    int bands = 1;
    // Threads that compress the bands, up to one a band.
    int threads = 1;
};

// What frames are written with, chosen on the frames of tools/demo.script
// (zelvora-tool-bench's PngSettings): no row filter predicts the sky's fine
// grain, so unfiltered rows compress smallest at every level, at the speed
// of the fastest filter. Level 4 compresses a frame on one core in 8.8 ms
// to 78 KB, where Qt's writer took about 18 ms for 134 KB; level 6 would
// take twice as long for 63 KB. Up to four bands, one a core, divide the
// time again.
Settings ChosenSettings();

// Encodes frames as whole PNG files: 8-bit RGB, no interlace, one IDAT.
class Encoder {
public:
    explicit Encoder(Settings settings);
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // The frame as a PNG file in `png`; false only when zlib cannot have
    // the memory it needs.
    bool Encode(const CBitmap& frame, std::string& png);

private:
    struct Band;
    // Runs `work` for every band, on this thread and the workers, each
    // taking the next band left, and waits for all.
    void RunBands(const std::function<void(Band&)>& work);
    void FilterRows(Band& band, const CBitmap& frame);
    void Deflate(Band& band);
    void Serve();
    void TakeBands(const std::function<void(Band&)>& work);

    Settings m_settings;
    std::vector<std::unique_ptr<Band>> m_bands;
    std::vector<std::uint8_t> m_filtered; // a filter byte and the row's bytes, row after row
    std::size_t m_rowBytes = 0;

    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(Band&)>* m_work = nullptr;
    std::uint64_t m_round = 0;
    int m_pending = 0;
    // The next band of the round that no thread has taken.
    int m_nextBand = 0;
    bool m_stopping = false;
};

} // namespace png_frames

// PNG frames in a folder, DIR/frame-00001.png, ...: each encoded, written
// to a new file of its own in the folder and renamed over the frame's name,
// so that whatever stands at that name, a planted link included, is
// replaced and never written through, and no reader sees half a frame.
class PngFrames {
public:
    // `folder` is an open folder that stays the caller's.
    PngFrames(int folder, png_frames::Settings settings);

    // The file name of step `tick`'s frame: frame-00001.png to
    // frame-99999.png, then a letter that says how many digits follow, one
    // letter more for each further digit (frame-a100000.png to
    // frame-a999999.png, frame-b1000000.png, ...), so that the names sort
    // in step order however many there are.
    static std::string Name(std::uint64_t tick);

    // 0 once the frame after step `tick` is in place, else an errno; a frame
    // that fails leaves no file behind.
    int Write(std::uint64_t tick, const CBitmap& frame);

private:
    int m_folder;
    png_frames::Encoder m_encoder;
    std::string m_png;
};
