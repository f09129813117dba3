/*
 * Plays one game for a million steps on seeded random mouse input and checks its state after each
 * step. Input goes in before Step, and every hundredth step is also painted, so drawing runs on
 * states that play has reached. The object count taken before the game exists is the baseline for
 * the leak checks, during play and after it.
 */
#include "TestSupport.h"

#include "session/FramePainter.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A long game of random play: after every step the game must still hold
// together, and nothing may pile up.
TEST(Soak, AMillionStepsOfRandomPlayKeepTheGameSound)
{
    constexpr int kSteps = 1'000'000;
    TestRuntime runtime(1'700'000'000);
    std::int64_t seconds = 1'700'000'000;
    const long objectsBefore = CZelObject::LiveCount();
    {
        CGame game(runtime);
        Canvas frameCanvas(frame::kWidth, frame::kHeight);
        std::int32_t scrollY = 0;

        std::mt19937 random(20261218);
        // Both ranges overrun the 800 x 600 frame by 50 on each side, so the mouse also lands
        // outside it.
        std::uniform_int_distribution<int> x(-50, 850);
        std::uniform_int_distribution<int> y(-50, 650);
        std::uniform_int_distribution<int> action(0, 9);
        std::int32_t lastScore = 0;
        // A missile lives at most 61 steps and each step brings at most one
        // press, so this many can be in flight at the most.
        constexpr int kMaxPlayerMissiles = 62;
        constexpr int kMaxEnemyMissiles = 5 * 62;

        for (int step = 1; step <= kSteps; ++step) {
            if (step % 10 == 0)
                runtime.SetClock(++seconds);
            // Of ten equal draws, 0 to 3 move the mouse, 4 presses, 5 presses with Shift, and 6 to
            // 9 give no input.
            const int what = action(random);
            if (what < 4)
                game.OnMouse(CPoint{x(random), y(random)}, 0);
            else if (what == 4)
                game.OnMouse(CPoint{x(random), y(random)}, MK_LBUTTON);
            else if (what == 5)
                game.OnMouse(CPoint{x(random), y(random)}, MK_LBUTTON | MK_SHIFT);
            game.Step();
            if (step % 100 == 0)
                frame::Paint(game, scrollY, frameCanvas.surface);

            int alive = 0;
            auto countAlive = [&alive](const CZelObject* object) { alive += object->IsAlive() ? 1 : 0; };
            game.GetEnemies().ForEach(countAlive);
            game.GetPlayerMissiles().ForEach(countAlive);
            game.GetEnemyMissiles().ForEach(countAlive);
            const int listed =
                game.GetEnemies().GetCount() + game.GetPlayerMissiles().GetCount() + game.GetEnemyMissiles().GetCount();
            ASSERT_EQ(alive, listed) << "a dead object outlived its step, at step " << step;
            ASSERT_EQ(game.GetFighter().GetPosition(), game.GetFighterPos()) << "step " << step;
            ASSERT_GE(game.GetScore(), lastScore) << "step " << step;
            ASSERT_EQ(game.GetScore() % 10, 0) << "step " << step;
            ASSERT_LE(game.GetEnemies().GetCount(), 5) << "step " << step;
            ASSERT_LE(game.GetPlayerMissiles().GetCount(), kMaxPlayerMissiles) << "step " << step;
            ASSERT_LE(game.GetEnemyMissiles().GetCount(), kMaxEnemyMissiles) << "step " << step;
            // The 1 is the fighter, which is in none of the lists: with 3 enemies and 2 missiles
            // the count must be 6 above the baseline.
            ASSERT_EQ(CZelObject::LiveCount(), objectsBefore + 1 + listed)
                << "an object was lost or destroyed twice, at step " << step;
            lastScore = game.GetScore();
        }
        EXPECT_GT(game.GetScore(), 0);
    }
    // The inner block has ended, so the game's destructor must have released the fighter and
    // whatever was still listed.
    EXPECT_EQ(CZelObject::LiveCount(), objectsBefore);
}

} // namespace
