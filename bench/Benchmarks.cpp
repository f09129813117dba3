// zelvora-bench: what a paint and a step cost, against a plain copy of one
// frame, the memory-bandwidth floor of any paint.

#include "game/Game.h"
#include "game/GameCodes.h"
#include "session/FramePainter.h"
#include "session/GameSession.h"
#include "tests/TestSupport.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Access = GameTestAccess;

constexpr std::size_t kFramePixels = std::size_t(frame::kWidth) * frame::kHeight;

void BM_FrameCopy(benchmark::State& state)
{
    std::vector<Pixel> source(kFramePixels, kWhite);
    std::vector<Pixel> target(kFramePixels, kBlack);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kFramePixels * sizeof(Pixel));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameCopy);

// A typical field: the fighter, five enemies and ten missiles of each side.
void LayOutTypicalField(CGame& game)
{
    for (int i = 0; i < 5; ++i)
        Access::AddEnemy(game, CPoint{80 + 150 * i, 60 + 20 * i});
    for (int i = 0; i < 10; ++i) {
        Access::AddMissile(Access::PlayerMissiles(game), CPoint{60 + 70 * i, 440 - 30 * i});
        Access::AddMissile(Access::EnemyMissiles(game), CPoint{90 + 65 * i, 120 + 35 * i});
    }
    game.AddScore(120, false);
}

void BM_Paint(benchmark::State& state)
{
    CGame game;
    LayOutTypicalField(game);
    Canvas target(frame::kWidth, frame::kHeight);
    std::int32_t scrollY = 0;
    for (auto _ : state) {
        frame::Paint(game, scrollY, target.surface);
        benchmark::DoNotOptimize(target.bitmap.Row(0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Paint);

// A tick of the game session: its step and the paint of its frame.
void BM_Tick(benchmark::State& state)
{
    std::int64_t seconds = 1700000000;
    Canvas target(frame::kWidth, frame::kHeight);
    CGameSession session([&target](CGameSession& painted) { painted.Paint(target.surface); }, {},
                         [&seconds] { return seconds; });
    std::uint64_t tick = 0;
    for (auto _ : state) {
        // A player who sweeps from side to side and fires every few ticks.
        ++tick;
        if (tick % 10 == 0)
            ++seconds;
        const CPoint pointer{int(200 + (tick * 37) % 400), int(380 + (tick * 11) % 150)};
        session.OnMouseMove(pointer);
        if (tick % 4 == 0)
            session.OnLButtonDown(pointer, MK_LBUTTON);
        session.OnTimer();
        benchmark::DoNotOptimize(target.bitmap.Row(0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Tick);

// Caches as a real tick finds them, 100 ms after the last: other work has
// been through them since.
void EvictCaches(std::vector<std::uint8_t>& elsewhere)
{
    for (std::size_t at = 0; at < elsewhere.size(); at += 64)
        elsewhere[at] = std::uint8_t(elsewhere[at] + 1);
    benchmark::ClobberMemory();
}

// The paint as the view makes it: the frame composed straight into a
// window-sized Qt image, as into the backing store, with cold caches.
void BM_PaintIntoWindow(benchmark::State& state)
{
    CGame game;
    LayOutTypicalField(game);
    QImage window(frame::kWidth, frame::kHeight + 40, QImage::Format_RGB32);
    CBitmap target;
    target.Attach(reinterpret_cast<Pixel*>(window.bits()) + 20 * window.width(), frame::kWidth, frame::kHeight,
                  window.bytesPerLine() / std::ptrdiff_t(sizeof(Pixel)));
    CSurface surface;
    surface.SelectBitmap(&target);
    std::vector<std::uint8_t> elsewhere(8 << 20);
    std::int32_t scrollY = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EvictCaches(elsewhere);
        state.ResumeTiming();
        frame::Paint(game, scrollY, surface);
        benchmark::DoNotOptimize(window.bits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintIntoWindow);

// The same copy of one frame with cold caches: the floor of the above. The
// two are figures to read side by side, not a ratio to hold: their ratio
// went from 1.3 to 1.8 over runs of the same build.
void BM_FrameCopyCold(benchmark::State& state)
{
    std::vector<Pixel> source(std::size_t(frame::kWidth) * 1300, kWhite);
    std::vector<Pixel> target(kFramePixels, kBlack);
    std::vector<std::uint8_t> elsewhere(8 << 20);
    for (auto _ : state) {
        state.PauseTiming();
        EvictCaches(elsewhere);
        state.ResumeTiming();
        std::memcpy(target.data(), source.data() + 10 * frame::kWidth, kFramePixels * sizeof(Pixel));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameCopyCold);

void BM_Step(benchmark::State& state)
{
    const TestRuntime runtime(1700000000);
    const int missiles = int(state.range(0));
    // Missiles fly 10 pixels a step from the bottom edge, so none leaves the
    // field within a batch; each batch starts from a fresh field.
    constexpr int kBatch = 40;
    while (state.KeepRunningBatch(kBatch)) {
        state.PauseTiming();
        auto game = std::make_unique<CGame>(runtime);
        for (int i = 0; i < missiles; ++i)
            Access::AddMissile(Access::PlayerMissiles(*game), CPoint{(i * 7) % 800, 600 - (i % 20)});
        state.ResumeTiming();
        for (int i = 0; i < kBatch; ++i)
            game->Step();
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(missiles);
}
BENCHMARK(BM_Step)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// Keeps the median of each benchmark of a repeated run, for the ratios.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[run.run_name.str()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio(const char* label, const std::string& over, const std::string& under, double target) const
    {
        const auto a = m_medians.find(over);
        const auto b = m_medians.find(under);
        if (a == m_medians.end() || b == m_medians.end() || b->second <= 0)
            return;
        const double ratio = a->second / b->second;
        std::printf("%-32s %6.2f  (target at most %.1f: %s)\n", label, ratio, target,
                    ratio <= target ? "met" : "missed");
    }

private:
    std::map<std::string, double> m_medians;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios of medians:\n");
    reporter.PrintRatio("BM_Tick / BM_FrameCopy", "BM_Tick", "BM_FrameCopy", 1.5);
    reporter.PrintRatio("BM_Step/10000 / BM_Step/1000", "BM_Step/10000", "BM_Step/1000", 12);
    benchmark::Shutdown();
    return 0;
}
