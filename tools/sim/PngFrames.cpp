/*
 * Encodes a frame as a PNG on several threads and stores it in a folder under a name made from its
 * tick. The rows are split into bands, which go through two rounds: all are filtered before any is
 * deflated, because a band's compression looks back into the filtered rows before it. The
 * compressed bands are then joined in order into one zlib stream. Worker threads, buffers and zlib
 * states are kept from frame to frame, so an encoder handles one frame at a time.
 */
#include "PngFrames.h"

#include "RawFrames.h"
#include "platform/FileOutput.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace png_frames {

namespace {

constexpr int kBytesPerPixel = 3;
constexpr std::size_t kWindow = 32 * 1024;
constexpr int kTemporaryNameTries = 100;

void PutBigEndian(std::string& out, std::uint32_t value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

// A chunk: its length, type and data, and the CRC of type and data.
void PutChunk(std::string& out, const char* type, const std::string_view data)
{
    PutBigEndian(out, std::uint32_t(data.size()));
    const std::size_t start = out.size();
    out.append(type, 4);
    out.append(data);
    PutBigEndian(out, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(out.data() + start),
                                          uInt(out.size() - start))));
}

// Picks the neighbour nearest to left + up - upLeft. Ties go to left, then up, and a PNG reader
// breaks them the same way, so the order of the tests matters. For 10, 20 and 15 the estimate is
// 15 and upLeft wins.
std::uint8_t Paeth(int left, int up, int upLeft)
{
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - up);
    const int pc = std::abs(p - upLeft);
    if (pa <= pb && pa <= pc)
        return std::uint8_t(left);
    return std::uint8_t(pb <= pc ? up : upLeft);
}

// Filters one row of `count` bytes; `up` is the row above, zeros for the first.
void FilterRow(Filter filter, const std::uint8_t* row, const std::uint8_t* up, std::size_t count,
               std::uint8_t* out)
{
    constexpr std::size_t b = kBytesPerPixel;
    switch (filter) {
    case Filter::None:
    case Filter::Adaptive:
        std::memcpy(out, row, count);
        break;
    case Filter::Sub:
        // Differences wrap modulo 256, which a reader undoes by adding: 5 after 250 is stored as
        // 11. The first pixel has no left neighbour and counts it as zero.
        for (std::size_t i = 0; i < count; ++i)
            out[i] = std::uint8_t(row[i] - (i >= b ? row[i - b] : 0));
        break;
    case Filter::Up:
        for (std::size_t i = 0; i < count; ++i)
            out[i] = std::uint8_t(row[i] - up[i]);
        break;
    case Filter::Average:
        // The sum is taken as an int, so 200 and 100 average to 150 instead of wrapping first.
        for (std::size_t i = 0; i < count; ++i)
            out[i] = std::uint8_t(row[i] - ((i >= b ? row[i - b] : 0) + up[i]) / 2);
        break;
    case Filter::Paeth:
        // For the first pixel left and upLeft are zero, where Paeth would always choose up, so up
        // is used directly.
        for (std::size_t i = 0; i < count; ++i)
            out[i] = std::uint8_t(row[i] - (i >= b ? Paeth(row[i - b], up[i], up[i - b]) : up[i]));
        break;
    }
}

// The sum of the bytes as signed values, libpng's measure of a filtered row.
std::uint64_t SignedSum(const std::uint8_t* bytes, std::size_t count)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += std::uint64_t(std::abs(int(std::int8_t(bytes[i]))));
    return sum;
}

int UsableCores()
{
    // Counts the cores this process may run on, not those of the machine; if that can't be told,
    // one thread does the work.
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&cores));
}

} // namespace

Settings ChosenSettings()
{
    // Always four bands, so that a frame's bytes are the same on every
    // machine; as many threads as there are cores for them.
    constexpr int kBands = 4;
    return Settings{Filter::None, 4, Strategy::Default, kBands, std::min(kBands, UsableCores())};
}

// One run of rows with all the state needed to filter and deflate it. TakeBands gives each band to
// a single thread per round, so these fields need no lock.
struct Encoder::Band {
    int first = 0; // rows
    // One past the last row.
    int end = 0;
    // zlib's state points back at this struct, so it must not move once initialised; bands are
    // therefore held by pointer.
    z_stream stream{};
    bool ready = false;
    bool failed = false;
    std::vector<std::uint8_t> raw[2]; // this row and the one above, as RGB
    std::vector<std::uint8_t> trial;
    std::vector<std::uint8_t> out;
    uLong adler = 1;
};

Encoder::Encoder(Settings settings) : m_settings(settings)
{
    m_settings.bands = std::max(1, m_settings.bands);
    // More threads than bands would leave some with nothing to do.
    m_settings.threads = std::clamp(m_settings.threads, 1, m_settings.bands);
    for (int i = 0; i < m_settings.bands; ++i)
        m_bands.push_back(std::make_unique<Band>());
    // Starts at 1 because the thread that calls Encode() works too: four threads mean three
    // workers.
    for (int i = 1; i < m_settings.threads; ++i)
        m_workers.emplace_back([this] { Serve(); });
}

Encoder::~Encoder()
{
    {
        // Set under the lock, so that a worker between its test and its sleep can't miss it. The
        // workers are joined before the streams they use are freed.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
    for (auto& band : m_bands)
        if (band->ready)
            deflateEnd(&band->stream);
}

void Encoder::Serve()
{
    std::uint64_t seen = 0;
    for (;;) {
        std::unique_lock lock(m_mutex);
        // Comparing round numbers tells a new round from a spurious wake-up. No round can be
        // missed, since RunBands waits for every worker to report before it returns.
        m_wake.wait(lock, [&] { return m_stopping || m_round != seen; });
        if (m_stopping)
            return;
        seen = m_round;
        const auto* work = m_work;
        lock.unlock();
        TakeBands(*work);
        lock.lock();
        if (--m_pending == 0)
            m_done.notify_one();
    }
}

// Bands are handed out by a shared counter, so a thread that finishes early takes another. The
// lock covers only the counter, not the work.
void Encoder::TakeBands(const std::function<void(Band&)>& work)
{
    for (;;) {
        int band = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_nextBand == int(m_bands.size()))
                return;
            band = m_nextBand++;
        }
        work(*m_bands[std::size_t(band)]);
    }
}

void Encoder::RunBands(const std::function<void(Band&)>& work)
{
    {
        std::lock_guard lock(m_mutex);
        m_work = &work;
        // Counts workers, not bands: even one that finds no band left must report, because until
        // then it may still use `work`, which belongs to the caller. Without workers the wait
        // below ends at once.
        m_pending = int(m_workers.size());
        m_nextBand = 0;
        ++m_round;
    }
    m_wake.notify_all();
    TakeBands(work);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_pending == 0; });
}

void Encoder::FilterRows(Band& band, const CBitmap& frame)
{
    const std::size_t count = std::size_t(frame.Width()) * kBytesPerPixel;
    for (auto& row : band.raw)
        row.assign(count, 0);
    // The row above belongs to another band, so it is converted afresh from the frame. Rows sit in
    // raw by parity: row 149 goes to slot 1, where row 150 looks for its predecessor. The first
    // band keeps the zeros.
    if (band.first > 0)
        raw_frames::ToRgb24(frame.Row(band.first - 1), frame.Width(), band.raw[(band.first - 1) & 1].data());
    for (int y = band.first; y < band.end; ++y) {
        std::uint8_t* out = m_filtered.data() + std::size_t(y) * m_rowBytes;
        std::vector<std::uint8_t>& row = band.raw[y & 1];
        const std::vector<std::uint8_t>& up = band.raw[(y & 1) ^ 1];
        if (m_settings.filter == Filter::None) {
            out[0] = 0;
            raw_frames::ToRgb24(frame.Row(y), frame.Width(), out + 1);
            continue;
        }
        raw_frames::ToRgb24(frame.Row(y), frame.Width(), row.data());
        if (m_settings.filter != Filter::Adaptive) {
            // The enumerator itself is the row's filter byte, so its values must follow PNG's
            // numbering.
            out[0] = std::uint8_t(m_settings.filter);
            FilterRow(m_settings.filter, row.data(), up.data(), count, out + 1);
            continue;
        }
        band.trial.resize(count);
        std::uint64_t best = UINT64_MAX;
        for (const Filter filter : {Filter::None, Filter::Sub, Filter::Up, Filter::Average, Filter::Paeth}) {
            FilterRow(filter, row.data(), up.data(), count, band.trial.data());
            const std::uint64_t sum = SignedSum(band.trial.data(), count);
            // A tie keeps the earlier filter.
            if (sum < best) {
                best = sum;
                out[0] = std::uint8_t(filter);
                std::memcpy(out + 1, band.trial.data(), count);
            }
        }
    }
}

void Encoder::Deflate(Band& band)
{
    // Stays set on each early return and is cleared only at the end.
    band.failed = true;
    if (!band.ready) {
        // Negative window bits give bare deflate data; Encode() adds the one zlib header and
        // checksum that all bands share.
        if (deflateInit2(&band.stream, m_settings.level, Z_DEFLATED, -15, 8, int(m_settings.strategy)) != Z_OK)
            return;
        band.ready = true;
    } else if (deflateReset(&band.stream) != Z_OK) {
        return;
    }
    const std::size_t start = std::size_t(band.first) * m_rowBytes;
    const std::size_t size = std::size_t(band.end - band.first) * m_rowBytes;
    if (start > 0) {
        // Lets the band refer to the last 32 KiB before it, which a reader has already unpacked by
        // then. With 800 pixels a row takes 2401 bytes, so that is about 13 rows.
        const std::size_t dictionary = std::min(start, kWindow);
        if (deflateSetDictionary(&band.stream, m_filtered.data() + start - dictionary, uInt(dictionary)) != Z_OK)
            return;
    }
    band.adler = adler32(1, m_filtered.data() + start, uInt(size));
    // Room for the worst case and the empty block a flush ends with.
    band.out.resize(deflateBound(&band.stream, uLong(size)) + 16);
    band.stream.next_in = m_filtered.data() + start;
    band.stream.avail_in = uInt(size);
    band.stream.next_out = band.out.data();
    band.stream.avail_out = uInt(band.out.size());
    const bool last = band.end == int(m_filtered.size() / m_rowBytes);
    // Every band but the last ends on a byte with a flush, so that the next
    // band's stream follows on; the last ends the stream.
    const int status = deflate(&band.stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    // Input left over would mean that the output buffer ran out.
    if (status != (last ? Z_STREAM_END : Z_OK) || band.stream.avail_in != 0)
        return;
    band.out.resize(band.out.size() - band.stream.avail_out);
    band.failed = false;
}

bool Encoder::Encode(const CBitmap& frame, std::string& png)
{
    const int height = frame.Height();
    m_rowBytes = 1 + std::size_t(frame.Width()) * kBytesPerPixel;
    m_filtered.resize(m_rowBytes * std::size_t(height));
    const int bands = int(m_bands.size());
    for (int i = 0; i < bands; ++i) {
        // Each band ends where the next starts: 10 rows in 4 bands give 0-2, 2-5, 5-7 and 7-10,
        // ends excluded.
        m_bands[std::size_t(i)]->first = int(std::int64_t(height) * i / bands);
        m_bands[std::size_t(i)]->end = int(std::int64_t(height) * (i + 1) / bands);
    }
    const std::function<void(Band&)> filter = [&](Band& band) { FilterRows(band, frame); };
    RunBands(filter);
    const std::function<void(Band&)> deflate = [&](Band& band) {
        // With fewer rows than bands some are empty; they must drop what an earlier frame left in
        // them.
        if (band.first < band.end || band.end == height)
            Deflate(band);
        else
            band.out.clear(), band.failed = false, band.adler = 1;
    };
    RunBands(deflate);

    std::string stream;
    // The zlib header: deflate with a 32 KiB window, and the level in words.
    const int flevel = m_settings.level <= 1 ? 0 : m_settings.level <= 5 ? 1 : m_settings.level == 6 ? 2 : 3;
    int flags = flevel << 6;
    // The two header bytes, read as one number, must divide by 31. Level 4 gives flags of 64, and
    // 30784 leaves 1, so 30 is added and the byte becomes 94.
    flags += 31 - (0x78 * 256 + flags) % 31;
    stream.push_back(char(0x78));
    stream.push_back(char(flags));
    uLong adler = 1;
    for (const auto& band : m_bands) {
        if (band->failed)
            return false;
        stream.append(reinterpret_cast<const char*>(band->out.data()), band->out.size());
        // Each band's checksum started from 1 by itself; joining them needs the unpacked length of
        // the later piece.
        adler = adler32_combine(adler, band->adler, z_off_t(std::size_t(band->end - band->first) * m_rowBytes));
    }
    PutBigEndian(stream, std::uint32_t(adler));

    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    png.assign(kSignature, 8);
    std::string header;
    PutBigEndian(header, std::uint32_t(frame.Width()));
    PutBigEndian(header, std::uint32_t(height));
    // The length is given because the text holds zero bytes.
    header += std::string_view("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, filters, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", stream);
    PutChunk(png, "IEND", {});
    return true;
}

} // namespace png_frames

PngFrames::PngFrames(int folder, png_frames::Settings settings) : m_folder(folder), m_encoder(settings) {}

// Keeps names in tick order past five digits: frame-99999.png, frame-a100000.png,
// frame-b1000000.png.
std::string PngFrames::Name(std::uint64_t tick)
{
    constexpr std::size_t kPlainDigits = 5;
    const std::string digits = std::to_string(tick);
    if (digits.size() <= kPlainDigits) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05llu.png", static_cast<unsigned long long>(tick));
        return name;
    }
    // Letters sort after digits, and a later letter after an earlier one.
    const char length = char('a' + (digits.size() - kPlainDigits - 1));
    return std::string("frame-") + length + digits + ".png";
}

// Returns zero or an errno value. The PNG is written under a temporary name and then renamed, so
// the final name never shows half a frame.
int PngFrames::Write(std::uint64_t tick, const CBitmap& frame)
{
    if (!m_encoder.Encode(frame, m_png))
        return ENOMEM;
    const std::string name = Name(tick);
    char temporary[64];
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < png_frames::kTemporaryNameTries; ++attempt) {
        std::snprintf(temporary, sizeof temporary, ".%s.%ld.%d.tmp", name.c_str(), long(::getpid()), attempt);
        fd = ::openat(m_folder, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a taken name is worth another attempt; any other error would come again.
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    int code = WriteAll(fd, m_png);
    // Closing can report a late write error, but an earlier one is kept.
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (code == 0 && ::renameat(m_folder, temporary, m_folder, name.c_str()) != 0)
        code = errno;
    if (code != 0)
        ::unlinkat(m_folder, temporary, 0);
    return code;
}
