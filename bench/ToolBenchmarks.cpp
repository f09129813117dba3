// zelvora-tool-bench: what a user of zelvora-sim waits for, each beside the
// most the machine allows for the same bytes, measured in the same run:
//
//   --frames - into /dev/null   beside a plain copy of the same bytes
//   --frames - | cat            beside the same bytes written into a pipe
//                               as large as the simulator makes it, into cat
//   --frames - | ffmpeg -f null beside the same bytes through that pipe
//                               into the same ffmpeg (when ffmpeg is installed)
//   --frames DIR                beside the frames' encoder alone, with the
//                               same settings on the same frames
//   playing a script, its state  beside the same steps with no input to
//   lines into /dev/null         read: the game and its lines alone
//   --check of a recording      beside --check of the same steps with no
//                               input and no state lines: the game alone
//
// The script played and checked is as dense as real play: eight pointer
// moves a step, a click every ten steps, and in the recording the state
// line of every step.
//
// The simulator runs as a program, its start included. Frames per second and
// bytes per frame are counters; the ratios of their medians come last. The
// PngSettings family compresses the frames of tools/demo.script with each
// filter and level: what the frame writer's choice rests on.

#include "replay/State.h"
#include "tools/sim/PngFrames.h"
#include "tools/sim/RawFrames.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr std::size_t kFrameBytes = std::size_t(kWidth) * kHeight * 3;

// Steps of each run: long enough that the simulator's start is a few per
// cent of a run at the speeds each reaches.
constexpr int kRawSteps = 6000;
constexpr int kPipeSteps = 3000;
constexpr int kEncoderSteps = 1000;
constexpr int kPngSteps = 200;
constexpr int kPlaySteps = 200000;
// The pipe's limit cycles through this many of the frames, which stay in
// the cache as the simulator's one frame does.
constexpr std::size_t kHotFrames = 4;

std::string g_sim;
std::string g_work;
bool g_haveFfmpeg = false;
// The frames of the PNG runs, as the simulator wrote them raw, and as bitmaps.
std::vector<std::uint8_t> g_raw;
std::vector<std::unique_ptr<CBitmap>> g_frames;
std::vector<std::unique_ptr<CBitmap>> g_demoFrames;

// A player who sweeps from side to side and fires every few steps.
std::string PlayScript(int steps)
{
    std::ostringstream text;
    text << "clock 1700000000\n";
    for (int tick = 1; tick <= steps; ++tick) {
        if (tick % 10 == 0)
            text << "clock " << 1700000000 + tick / 10 << '\n';
        const int x = 200 + (tick * 37) % 400;
        const int y = 380 + (tick * 11) % 150;
        text << (tick % 4 == 0 ? "press " : "move ") << x << ' ' << y << (tick % 4 == 0 ? " 1\n" : "\n");
        text << "step\n";
    }
    return text.str();
}

std::string ScriptFile(int steps)
{
    const std::string path = g_work + "/play-" + std::to_string(steps) + ".script";
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        std::ofstream(path) << PlayScript(steps);
    return path;
}

// A player's hand as the game sees it: eight moves between steps, a click
// every ten, the clock's second turning every ten steps.
std::string DenseScript(int steps)
{
    std::ostringstream text;
    std::uint32_t noise = 12345;
    auto next = [&noise](int range) {
        noise = noise * 1103515245u + 12345u;
        return int((noise >> 16) % std::uint32_t(range));
    };
    text << "clock 1700000000\n";
    for (int tick = 1; tick <= steps; ++tick) {
        if (tick % 10 == 0)
            text << "clock " << 1700000000 + tick / 10 << '\n';
        for (int move = 0; move < 8; ++move)
            text << "move " << 100 + next(600) << ' ' << 300 + next(270) << '\n';
        if (tick % 10 == 4)
            text << "press " << 100 + next(600) << ' ' << 300 + next(270) << " 1\n";
        text << "step\n";
    }
    return text.str();
}

// Writes `text` to `name` in the work folder once; its path.
std::string WorkFile(const std::string& name, const std::string& text)
{
    const std::string path = g_work + "/" + name;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        std::ofstream(path) << text;
    return path;
}

// The dense script as a recording holds it: the state line of every step
// after it, from the states the simulator prints.
std::string DenseRecording(const std::string& script, const std::string& states)
{
    std::istringstream lines(script);
    std::istringstream printed(states);
    std::ostringstream recording;
    std::string line;
    std::string state;
    std::uint64_t tick = 0;
    while (std::getline(lines, line)) {
        recording << line << '\n';
        if (line == "step") {
            std::getline(printed, state);
            recording << "state " << ++tick << ' ' << script::DigestText(script::Digest(state)) << '\n';
        }
    }
    return recording.str();
}

std::string g_denseScript;
std::string g_denseRecording;
std::string g_stepsAlone;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Starts `argv` with standard input and output on the given descriptors.
pid_t Spawn(const std::vector<std::string>& argv, int in, int out)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in != STDIN_FILENO)
        posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    if (out != STDOUT_FILENO)
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool Succeeded(pid_t pid)
{
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int DevNull()
{
    return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
}

std::vector<std::string> Consumer(const std::string& name)
{
    if (name == "ffmpeg")
        return {"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "rawvideo", "-pixel_format", "rgb24",
                "-video_size", "800x600", "-framerate", "10", "-i", "-", "-f", "null", "-"};
    return {"cat"};
}

// One timed run of the simulator; its frames per second, 0 when it failed.
double TimeSimulator(const std::vector<std::string>& arguments, int steps, const std::string& consumer)
{
    std::vector<std::string> argv{g_sim};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(ScriptFile(steps));
    const int null = DevNull();
    const auto started = std::chrono::steady_clock::now();
    bool ok = false;
    if (consumer.empty()) {
        ok = Succeeded(Spawn(argv, STDIN_FILENO, null));
    } else {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0)
            return 0;
        const pid_t writer = Spawn(argv, STDIN_FILENO, pipe[1]);
        ::close(pipe[1]);
        const pid_t reader = Spawn(Consumer(consumer), pipe[0], null);
        ::close(pipe[0]);
        ok = Succeeded(writer) & Succeeded(reader);
    }
    const double seconds = Seconds(started);
    ::close(null);
    return ok ? steps / seconds : 0;
}

void Report(benchmark::State& state, double perSecond, const char* counter = "frames/s")
{
    if (perSecond <= 0) {
        state.SkipWithError("the run failed");
        return;
    }
    state.SetIterationTime(1 / perSecond);
    state.counters[counter] = perSecond;
}

void BM_SimRawIntoNull(benchmark::State& state)
{
    for (auto _ : state)
        Report(state, TimeSimulator({"--frames", "-"}, kRawSteps, ""));
}

// A plain copy of the frames' bytes from memory into a frame buffer, as cat
// of a file of them copies them from the page cache, and a write of it to
// /dev/null, which takes the bytes without touching them.
void BM_CopyIntoNull(benchmark::State& state)
{
    std::vector<std::uint8_t> frame(kFrameBytes);
    const int null = DevNull();
    const std::size_t held = g_raw.size() / kFrameBytes;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < kRawSteps; ++i) {
            std::memcpy(frame.data(), g_raw.data() + std::size_t(i) % held * kFrameBytes, kFrameBytes);
            benchmark::ClobberMemory();
            if (::write(null, frame.data(), kFrameBytes) != ssize_t(kFrameBytes))
                state.SkipWithError("cannot write to /dev/null");
        }
        Report(state, kRawSteps / Seconds(started));
    }
    ::close(null);
}

void SimIntoPipe(benchmark::State& state, const std::string& consumer)
{
    if (consumer == "ffmpeg" && !g_haveFfmpeg) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    for (auto _ : state)
        Report(state, TimeSimulator({"--frames", "-"}, kPipeSteps, consumer));
}

// The frames' bytes written whole from memory into a pipe enlarged as the
// simulator enlarges its standard output.
void BytesIntoPipe(benchmark::State& state, const std::string& consumer)
{
    if (consumer == "ffmpeg" && !g_haveFfmpeg) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    const std::size_t held = kHotFrames;
    for (auto _ : state) {
        const int null = DevNull();
        const auto started = std::chrono::steady_clock::now();
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        // The same enlargement the simulator makes.
        RawFrames enlarge(pipe[1]);
        const pid_t reader = Spawn(Consumer(consumer), pipe[0], null);
        ::close(pipe[0]);
        bool ok = true;
        for (int i = 0; ok && i < kPipeSteps; ++i) {
            const auto* bytes = g_raw.data() + std::size_t(i) % held * kFrameBytes;
            for (std::size_t done = 0; ok && done < kFrameBytes;) {
                const ssize_t n = ::write(pipe[1], bytes + done, kFrameBytes - done);
                ok = n > 0;
                done += ok ? std::size_t(n) : 0;
            }
        }
        ::close(pipe[1]);
        ok = Succeeded(reader) && ok;
        ::close(null);
        Report(state, ok ? kPipeSteps / Seconds(started) : 0);
    }
}

void BM_SimRawIntoCat(benchmark::State& state) { SimIntoPipe(state, "cat"); }
void BM_BytesIntoCat(benchmark::State& state) { BytesIntoPipe(state, "cat"); }
void BM_SimRawIntoFfmpeg(benchmark::State& state) { SimIntoPipe(state, "ffmpeg"); }
void BM_BytesIntoFfmpeg(benchmark::State& state) { BytesIntoPipe(state, "ffmpeg"); }

std::uint64_t FolderBytes(const std::string& path, int* files)
{
    std::uint64_t bytes = 0;
    *files = 0;
    DIR* folder = ::opendir(path.c_str());
    if (!folder)
        return 0;
    while (const dirent* entry = ::readdir(folder)) {
        struct stat status {};
        if (entry->d_name[0] != '.' && ::stat((path + "/" + entry->d_name).c_str(), &status) == 0) {
            bytes += std::uint64_t(status.st_size);
            ++*files;
        }
    }
    ::closedir(folder);
    return bytes;
}

void BM_SimPng(benchmark::State& state)
{
    const std::string folder = g_work + "/png";
    for (auto _ : state) {
        std::system(("rm -rf '" + folder + "'").c_str());
        Report(state, TimeSimulator({"--check", "--quiet", "--frames", folder}, kPngSteps, ""));
        int files = 0;
        const std::uint64_t bytes = FolderBytes(folder, &files);
        if (files != kPngSteps)
            state.SkipWithError("frames are missing");
        state.counters["bytes/frame"] = double(bytes) / kPngSteps;
    }
}

// The frame encoder alone, on the same frames with the same settings:
// conversion, filters, zlib and the PNG chunks, without the game, the
// paint or the files.
void Encode(benchmark::State& state, const std::vector<std::unique_ptr<CBitmap>>& frames,
            png_frames::Settings settings, int count)
{
    png_frames::Encoder encoder(settings);
    std::string png;
    for (auto _ : state) {
        std::uint64_t bytes = 0;
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            if (!encoder.Encode(*frames[std::size_t(i) % frames.size()], png))
                state.SkipWithError("zlib failed");
            bytes += png.size();
        }
        Report(state, count / Seconds(started));
        state.counters["bytes/frame"] = double(bytes) / count;
    }
}

void BM_PngEncoder(benchmark::State& state)
{
    Encode(state, g_frames, png_frames::ChosenSettings(), kEncoderSteps);
}

void BM_PngSettings(benchmark::State& state)
{
    const png_frames::Settings settings{png_frames::Filter(state.range(0)), int(state.range(1)),
                                        png_frames::Strategy(state.range(2)), 1};
    Encode(state, g_demoFrames, settings, int(g_demoFrames.size()));
}

std::vector<std::unique_ptr<CBitmap>> Bitmaps(const std::vector<std::uint8_t>& raw)
{
    std::vector<std::unique_ptr<CBitmap>> frames;
    for (std::size_t at = 0; at + kFrameBytes <= raw.size(); at += kFrameBytes) {
        auto frame = std::make_unique<CBitmap>();
        frame->Create(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            const std::uint8_t* in = raw.data() + at + std::size_t(y) * kWidth * 3;
            Pixel* row = frame->MutableRow(y);
            for (int x = 0; x < kWidth; ++x, in += 3)
                row[x] = Rgb(in[0], in[1], in[2]);
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Steps per second of the simulator on `script`, its output into /dev/null.
void PlaySteps(benchmark::State& state, const std::vector<std::string>& options, const std::string& script)
{
    std::vector<std::string> argv{g_sim};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(script);
    for (auto _ : state) {
        const int null = DevNull();
        const auto started = std::chrono::steady_clock::now();
        const bool ok = Succeeded(Spawn(argv, STDIN_FILENO, null));
        const double seconds = Seconds(started);
        ::close(null);
        Report(state, ok ? kPlaySteps / seconds : 0, "steps/s");
    }
}

void BM_SimPlay(benchmark::State& state) { PlaySteps(state, {}, g_denseScript); }
void BM_SimStepsAlone(benchmark::State& state) { PlaySteps(state, {}, g_stepsAlone); }
void BM_SimCheck(benchmark::State& state) { PlaySteps(state, {"--check", "--quiet"}, g_denseRecording); }
void BM_SimCheckStepsAlone(benchmark::State& state) { PlaySteps(state, {"--check", "--quiet"}, g_stepsAlone); }

// What the simulator prints for `script`.
std::string StatesOf(const std::string& script)
{
    std::string out;
    const std::string command = "'" + g_sim + "' '" + script + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char block[65536];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;)
        out.append(block, n);
    return ::pclose(pipe) == 0 ? out : std::string();
}

std::vector<std::uint8_t> RawFramesOf(const std::string& script)
{
    std::vector<std::uint8_t> raw;
    const std::string path = g_work + "/frames.rgb";
    const std::string command = "'" + g_sim + "' --frames - '" + script + "' >'" + path + "'";
    if (std::system(command.c_str()) != 0)
        return raw;
    std::ifstream file(path, std::ios::binary);
    raw.assign(std::istreambuf_iterator<char>(file), {});
    std::remove(path.c_str());
    return raw;
}

// Keeps the median of each counter of a repeated run, for the ratios.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                for (const auto& [name, counter] : run.counters)
                    m_medians[run.run_name.function_name + " " + name] = counter.value;
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints over / under and whether it reaches `target` (at least, or at
    // most when `atMost`).
    void PrintRatio(const std::string& over, const std::string& under, double target, bool atMost = false) const
    {
        const auto a = m_medians.find(over);
        const auto b = m_medians.find(under);
        if (a == m_medians.end() || b == m_medians.end() || b->second <= 0)
            return;
        const double ratio = a->second / b->second;
        const bool met = atMost ? ratio <= target : ratio >= target;
        std::printf("%-64s %6.2f  (target at %s %.1f: %s)\n", (over + " / " + under).c_str(), ratio,
                    atMost ? "most" : "least", target, met ? "met" : "missed");
    }

    void PrintAtLeast(const std::string& name, double target) const
    {
        const auto a = m_medians.find(name);
        if (a != m_medians.end())
            std::printf("%-64s %8.0f  (target at least %.0f: %s)\n", name.c_str(), a->second, target,
                        a->second >= target ? "met" : "missed");
    }

    void PrintValue(const std::string& name) const
    {
        const auto a = m_medians.find(name);
        if (a != m_medians.end())
            std::printf("%-64s %8.0f\n", name.c_str(), a->second);
    }

private:
    std::map<std::string, double> m_medians;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: zelvora-tool-bench [benchmark options] PATH/TO/zelvora-sim tools/demo.script\n");
        return 2;
    }
    g_sim = argv[1];
    char work[] = "/tmp/zelvora-tool-bench-XXXXXX";
    if (!::mkdtemp(work)) {
        std::perror("zelvora-tool-bench: mkdtemp");
        return 1;
    }
    g_work = work;
    // The simulator's Qt wants a runtime folder of its own, and says so on
    // every start without one.
    ::setenv("XDG_RUNTIME_DIR", work, 0);
    g_haveFfmpeg = std::system("ffmpeg -version >/dev/null 2>&1") == 0;
    g_raw = RawFramesOf(ScriptFile(kPngSteps));
    g_frames = Bitmaps(g_raw);
    g_demoFrames = Bitmaps(RawFramesOf(argv[2]));
    if (g_frames.size() != std::size_t(kPngSteps) || g_demoFrames.empty()) {
        std::fprintf(stderr, "zelvora-tool-bench: %s wrote no frames\n", g_sim.c_str());
        return 1;
    }
    const std::string dense = DenseScript(kPlaySteps);
    g_denseScript = WorkFile("dense.script", dense);
    const std::string states = StatesOf(g_denseScript);
    if (states.empty()) {
        std::fprintf(stderr, "zelvora-tool-bench: %s could not play the dense script\n", g_sim.c_str());
        return 1;
    }
    g_denseRecording = WorkFile("dense.zrec", DenseRecording(dense, states));
    g_stepsAlone = WorkFile("steps.script", "clock 1700000000\nstep " + std::to_string(kPlaySteps) + "\n");

    auto whole = [](benchmark::internal::Benchmark* b) { b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond); };
    whole(benchmark::RegisterBenchmark("BM_SimRawIntoNull", BM_SimRawIntoNull));
    whole(benchmark::RegisterBenchmark("BM_CopyIntoNull", BM_CopyIntoNull));
    whole(benchmark::RegisterBenchmark("BM_SimRawIntoCat", BM_SimRawIntoCat));
    whole(benchmark::RegisterBenchmark("BM_BytesIntoCat", BM_BytesIntoCat));
    whole(benchmark::RegisterBenchmark("BM_SimRawIntoFfmpeg", BM_SimRawIntoFfmpeg));
    whole(benchmark::RegisterBenchmark("BM_BytesIntoFfmpeg", BM_BytesIntoFfmpeg));
    whole(benchmark::RegisterBenchmark("BM_SimPng", BM_SimPng));
    whole(benchmark::RegisterBenchmark("BM_PngEncoder", BM_PngEncoder));
    whole(benchmark::RegisterBenchmark("BM_SimPlay", BM_SimPlay));
    whole(benchmark::RegisterBenchmark("BM_SimStepsAlone", BM_SimStepsAlone));
    whole(benchmark::RegisterBenchmark("BM_SimCheck", BM_SimCheck));
    whole(benchmark::RegisterBenchmark("BM_SimCheckStepsAlone", BM_SimCheckStepsAlone));
    using png_frames::Filter;
    using png_frames::Strategy;
    auto* settings = benchmark::RegisterBenchmark("BM_PngSettings", BM_PngSettings);
    whole(settings);
    settings->ArgNames({"filter", "level", "strategy"});
    for (const int level : {1, 2, 3, 4, 6, 9})
        settings->Args({int(Filter::None), level, int(Strategy::Default)});
    for (const Filter filter : {Filter::Sub, Filter::Up, Filter::Paeth, Filter::Adaptive})
        for (const int level : {1, 4, 6})
            settings->Args({int(filter), level, int(Strategy::Default)});
    settings->Args({int(Filter::None), 1, int(Strategy::Rle)});

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios of medians:\n");
    // The simulator before it wrote frames its own way reached 0.19, 0.35,
    // 0.27 and 0.17 of these; today's reaches 0.6 to 1.2.
    reporter.PrintRatio("BM_SimRawIntoNull frames/s", "BM_CopyIntoNull frames/s", 0.5);
    reporter.PrintRatio("BM_SimRawIntoCat frames/s", "BM_BytesIntoCat frames/s", 0.8);
    reporter.PrintRatio("BM_SimRawIntoFfmpeg frames/s", "BM_BytesIntoFfmpeg frames/s", 0.8);
    reporter.PrintRatio("BM_SimPng frames/s", "BM_PngEncoder frames/s", 0.6);
    reporter.PrintValue("BM_SimPng bytes/frame");
    reporter.PrintValue("BM_PngEncoder bytes/frame");
    reporter.PrintAtLeast("BM_SimPlay steps/s", 1e6);
    reporter.PrintValue("BM_SimStepsAlone steps/s");
    reporter.PrintAtLeast("BM_SimCheck steps/s", 1e6);
    reporter.PrintValue("BM_SimCheckStepsAlone steps/s");
    std::system(("rm -rf '" + g_work + "'").c_str());
    benchmark::Shutdown();
    return 0;
}
