/*
 * Plays CGame through the calls the program makes on it (OnMouse, Step, CheckCollisions,
 * RemoveDead, AddScore) and compares positions, life flags, score and trace text with values
 * worked out by hand or by a second model. GameTestAccess puts objects and the fighter where a
 * case needs them, and TestRuntime fixes the clock and collects the trace. The random generator is
 * reached through free functions, so the model of a step can seed it with the same clock second
 * and repeat the draws. Collisions and removal are tested apart: the first marks objects dead and
 * leaves them in their lists, the second takes them out.
 */
#include "TestSupport.h"

#include "platform/Random.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using Access = GameTestAccess;

TEST(Game, StartsWithAnAliveFighterEmptyListsAndNoScore)
{
    CGame game;
    EXPECT_EQ(game.GetScore(), 0);
    EXPECT_TRUE(game.GetFighter().IsAlive());
    EXPECT_EQ(game.GetFighter().GetPosition(), (CPoint{480, 500}));
    // The fighter's place can be read from the game and from the fighter object. The tests that
    // move it check both, so a change that updates one and forgets the other fails.
    EXPECT_EQ(game.GetFighterPos(), (CPoint{480, 500}));
    EXPECT_EQ(game.GetFighter().GetKind(), KIND_PLAYER);
    EXPECT_TRUE(game.GetEnemies().IsEmpty());
    EXPECT_TRUE(game.GetPlayerMissiles().IsEmpty());
    EXPECT_TRUE(game.GetEnemyMissiles().IsEmpty());
}

struct MouseCase {
    const char* name;
    CPoint point;
    std::uint32_t flags;
    // Worked out from the start at (480, 500): a pointer at (490, 499) is 10 right and 1 up, so x
    // moves by the limit of 3 to 483 and y by the whole distance to 499.
    CPoint fighterAfter;
    int missiles;
};

class GameOnMouse : public testing::TestWithParam<MouseCase> {};

TEST_P(GameOnMouse, NudgesAtMostThreeAndFiresOnlyOnAPlainLeftClick)
{
    const MouseCase& c = GetParam();
    CGame game;
    game.OnMouse(c.point, c.flags);
    EXPECT_EQ(game.GetFighterPos(), c.fighterAfter);
    EXPECT_EQ(game.GetFighter().GetPosition(), c.fighterAfter);
    // The target is the pointer's full position, not the nudged one, since Step goes on steering
    // towards it.
    EXPECT_EQ(game.GetTarget(), c.point);
    ASSERT_EQ(game.GetPlayerMissiles().GetCount(), c.missiles);
    if (c.missiles == 1) {
        const ObjectList& missiles = game.GetPlayerMissiles();
        // The missile leaves from where the fighter stood before this event's nudge, so firing has
        // to come before moving.
        EXPECT_EQ(missiles.GetAt(missiles.GetHeadPosition())->GetPosition(), (CPoint{480, 500}));
    }
}

// The ends of the 32-bit range. From x = 480 the distance to kMin does not fit in 32 bits;
// wrapped, it would turn positive and push the fighter right to 483 instead of left to 477.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Cases, GameOnMouse,
    testing::Values(MouseCase{"NearMove", {490, 499}, 0, {483, 499}, 0},
                    MouseCase{"PlainClickFiresFromBeforeTheNudge", {490, 499}, MK_LBUTTON, {483, 499}, 1},
                    MouseCase{"LeftAndRight", {490, 499}, MK_LBUTTON | MK_RBUTTON, {483, 499}, 0},
                    MouseCase{"ShiftClick", {490, 499}, MK_LBUTTON | MK_SHIFT, {483, 499}, 0},
                    MouseCase{"CtrlClick", {490, 499}, MK_LBUTTON | MK_CONTROL, {483, 499}, 0},
                    MouseCase{"FarOnBothAxes", {100, 100}, 0, {477, 497}, 0},
                    MouseCase{"TwoRightTenUp", {482, 490}, 0, {482, 497}, 0},
                    // Extreme pointer positions must not wrap the distance round.
                    MouseCase{"MostNegative", {kMin, kMin}, 0, {477, 497}, 0},
                    MouseCase{"MostPositive", {kMax, kMax}, 0, {483, 503}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The event that revives the fighter is used up by that: the click fires nothing, the fighter is
// not nudged from (380, 500), and the target stays the one set by the earlier event.
TEST(GameOnMouse, DeadFighterComesBackAtTheRespawnPointAndNothingElseHappens)
{
    CGame game;
    game.OnMouse(CPoint{490, 499}, 0);
    Access::Fighter(game).SetAlive(false);
    game.OnMouse(CPoint{100, 100}, MK_LBUTTON);
    EXPECT_TRUE(game.GetFighter().IsAlive());
    EXPECT_EQ(game.GetFighter().GetPosition(), (CPoint{380, 500}));
    EXPECT_EQ(game.GetFighterPos(), (CPoint{380, 500}));
    EXPECT_TRUE(game.GetPlayerMissiles().IsEmpty());
    EXPECT_EQ(game.GetTarget(), (CPoint{490, 499}));
}

TEST(Game, DestructionDeletesEveryObjectExactlyOnce)
{
    const long before = CZelObject::LiveCount();
    {
        CGame game;
        Access::AddEnemy(game, {100, 100});
        Access::AddEnemy(game, {200, 100}, false);
        Access::AddMissile(Access::PlayerMissiles(game), {300, 300});
        Access::AddMissile(Access::EnemyMissiles(game), {400, 300});
        // Two enemies, two missiles and the game's own fighter make five. The dead enemy counts as
        // well, because an object lives until it is removed or its game is destroyed.
        EXPECT_EQ(CZelObject::LiveCount(), before + 5);
    }
    EXPECT_EQ(CZelObject::LiveCount(), before);
}

// The draws one step takes, worked out from the rules with the generator
// alone: where each spawned enemy is placed, which enemies fire, and where
// each one has wandered to.
struct ExpectedStep {
    // Final places of all five spawned enemies, those that wandered off included; enemiesAlive
    // runs parallel to it by index.
    std::vector<CPoint> enemies;
    // Shots in the order their enemies fire, placed where they are once the step has ended.
    std::vector<CPoint> enemyMissiles;
    std::vector<bool> enemiesAlive;
};

// Leaves the generator in a new state. Callers may run it before or after a step, because a step
// seeds the generator itself.
ExpectedStep WorkOutFirstStep(std::uint32_t clock)
{
    ExpectedStep expected;
    runtime_random::Seed(clock);
    for (int i = 0; i < 5; ++i) {
        // The draw for y comes before the draw for x. They are separate statements because two
        // calls inside one initialiser with the order changed would swap the coordinates.
        const int forY = runtime_random::Next();
        const int forX = runtime_random::Next();
        expected.enemies.push_back(CPoint{forX % 750, forY % 100});
    }
    for (CPoint& enemy : expected.enemies) {
        // The firing draw comes before the enemy wanders, so the shot starts from the spawn place
        // and is 10 lower when the step ends: an enemy spawned at (200, 50) leaves its shot at
        // (200, 60).
        if (runtime_random::Next() % 50 == 1)
            expected.enemyMissiles.push_back(CPoint{enemy.x, enemy.y + 10});
        // Each enemy reseeds the generator with a draw of its own, so the next enemy's draws
        // depend on this one's. One draw more or less shifts everything after it.
        const auto seed = static_cast<std::uint32_t>(runtime_random::Next());
        runtime_random::Seed(seed);
        const int a = runtime_random::Next() % 5;
        const int b = runtime_random::Next() % 5;
        enemy.y += b;
        // An odd a moves the enemy left by a, an even one right by b: a = 3, b = 2 gives 3 left
        // and 2 down, while a = 4, b = 2 gives 2 right and 2 down.
        enemy.x += (a % 2 == 1) ? -a : b;
        // An enemy that leaves by the left edge is gone within the same step: from x = 1, a = 3
        // takes it to -2.
        expected.enemiesAlive.push_back(enemy.x >= 0 && enemy.y >= 0);
    }
    return expected;
}

// A clock second at which at least one of the first step's enemies fires.
std::uint32_t SecondWithAnEnemyShot()
{
    // Has no upper limit and ends at the first second that fits. The search is repeatable, so
    // separate calls give the same second.
    for (std::uint32_t clock = 1000;; ++clock) {
        if (!WorkOutFirstStep(clock).enemyMissiles.empty())
            return clock;
    }
}

TEST(GameStep, FirstStepSpawnsFiveEnemiesAndTakesItsDrawsInOrder)
{
    // The searched second makes sure that the comparison of shots is not only between empty lists.
    for (const std::uint32_t clock : {0u, 1u, 1700000000u, SecondWithAnEnemyShot()}) {
        SCOPED_TRACE(clock);
        TestRuntime runtime(clock);
        CGame game(runtime);
        EXPECT_TRUE(game.Step());
        const ExpectedStep expected = WorkOutFirstStep(clock);

        std::vector<CPoint> enemies;
        game.GetEnemies().ForEach([&](CZelObject* enemy) { enemies.push_back(enemy->GetPosition()); });
        // Step removes its dead before it returns, so the expected list must lose them too, with
        // the order of the rest kept.
        std::vector<CPoint> survivors;
        for (std::size_t i = 0; i < expected.enemies.size(); ++i)
            if (expected.enemiesAlive[i])
                survivors.push_back(expected.enemies[i]);
        EXPECT_EQ(enemies, survivors);

        std::vector<CPoint> shots;
        game.GetEnemyMissiles().ForEach([&](CZelObject* missile) { shots.push_back(missile->GetPosition()); });
        EXPECT_EQ(shots, expected.enemyMissiles);
        EXPECT_EQ(CountOf(runtime.TraceText(), "new enemy!\n"), 5);
        // The two trace lines are counted as one text, which also checks that the second directly
        // follows the first for each shot.
        EXPECT_EQ(CountOf(runtime.TraceText(), "fire by enemy!\nfire!\n"), int(expected.enemyMissiles.size()));
    }
}

TEST(GameStep, SpawnsOnlyWhatMakesFiveAndWithinTheTopBand)
{
    TestRuntime runtime(42);
    CGame game(runtime);
    Access::AddEnemy(game, {100, 300});
    Access::AddEnemy(game, {300, 300});
    Access::AddEnemy(game, {500, 300});
    game.Step();
    EXPECT_EQ(CountOf(runtime.TraceText(), "new enemy!\n"), 2);
    int inTopBand = 0;
    game.GetEnemies().ForEach([&](CZelObject* enemy) {
        // A new enemy has y of at most 99 and wanders down by at most 4, so it ends at 103 or
        // less, while the three placed at 300 stay far below. In the same way x ends at 753 or
        // less.
        if (enemy->GetPosition().y < 110)
            ++inTopBand;
        EXPECT_LT(enemy->GetPosition().x, 760);
    });
    EXPECT_EQ(inTopBand, 2);
}

TEST(GameStep, TwoStepsInOneSecondTakeTheSameDraws)
{
    TestRuntime runtime(777);
    CGame first(runtime);
    first.Step();
    CGame second(runtime);
    second.Step();
    std::vector<CPoint> a;
    std::vector<CPoint> b;
    first.GetEnemies().ForEach([&](CZelObject* enemy) { a.push_back(enemy->GetPosition()); });
    second.GetEnemies().ForEach([&](CZelObject* enemy) { b.push_back(enemy->GetPosition()); });
    EXPECT_EQ(a, b);
}

// Each step seeds the generator from the clock itself: what came before in
// the generator does not matter, only the second the step reads.
TEST(GameStep, EveryStepSeedsTheGeneratorFromItsSecond)
{
    TestRuntime runtime(777);
    TestRuntime laterRuntime(777);
    CGame same(runtime);
    CGame disturbed(runtime);
    CGame later(laterRuntime);
    // All three games take the same first step, so a difference after the second step can come
    // only from that step's seed.
    for (CGame* game : {&same, &disturbed, &later})
        game->Step();
    same.Step();
    // Moves the generator to an unrelated state; a step that merely went on drawing from it would
    // part the two games.
    runtime_random::Seed(12345);
    runtime_random::Next();
    disturbed.Step();
    laterRuntime.SetClock(778);
    later.Step();
    auto positions = [](const CGame& game) {
        std::vector<CPoint> points;
        game.GetEnemies().ForEach([&](const CZelObject* enemy) { points.push_back(enemy->GetPosition()); });
        return points;
    };
    EXPECT_EQ(positions(same), positions(disturbed));
    EXPECT_NE(positions(same), positions(later));
}

// A game with no enemy anywhere near the fighter, so that steering can be
// watched alone.
struct SteerCase {
    const char* name;
    CPoint fighter;
    CPoint target;
    bool fighterAlive;
    // The fighter's place after each step, one Step per entry. With the target at x = 490 it goes
    // from 483 to 488 by the limit of 5, then the remaining 2 to 490, and stays.
    std::vector<CPoint> path;
};

class GameSteer : public testing::TestWithParam<SteerCase> {};

// The steps run on one game, so each starts from the place the last one reached. Being dead stops
// neither the steering nor the path.
TEST_P(GameSteer, SteersAtMostFivePixelsAStepAliveOrDead)
{
    const SteerCase& c = GetParam();
    TestRuntime runtime(3);
    CGame game(runtime);
    Access::PlaceFighter(game, c.fighter);
    Access::SetTarget(game, c.target);
    Access::Fighter(game).SetAlive(c.fighterAlive);
    for (const CPoint& expected : c.path) {
        // Keep the enemies far from the fighter: a full list spawns none.
        Access::EnemyMissiles(game).ForEach([](CZelObject* missile) { missile->SetAlive(false); });
        while (Access::Enemies(game).GetCount() < 5)
            Access::AddEnemy(game, {700, 50});
        game.Step();
        EXPECT_EQ(game.GetFighterPos(), expected);
        EXPECT_EQ(game.GetFighter().GetPosition(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameSteer,
    testing::Values(SteerCase{"ClosesInThenStays", {483, 499}, {490, 499}, true, {{488, 499}, {490, 499}, {490, 499}}},
                    SteerCase{"FarLeftAndALittleDown", {480, 500}, {380, 502}, true, {{475, 502}}},
                    SteerCase{"DeadFighterIsSteeredToo", {380, 500}, {490, 499}, false, {{385, 499}, {390, 499}}},
                    SteerCase{"ExtremeTarget", {480, 500}, {kMin, kMax}, true, {{475, 505}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameStep, EnemyShotsMoveInTheirOwnStepAndPlayerShotsFromTheNext)
{
    TestRuntime runtime(SecondWithAnEnemyShot());
    CGame game(runtime);
    // The click is on the fighter's own place, so the fighter stays put and the shot starts at
    // (480, 500). It moves only when Step runs, by 10 up.
    game.OnMouse(CPoint{480, 500}, MK_LBUTTON);
    const ObjectList& shots = game.GetPlayerMissiles();
    EXPECT_EQ(shots.GetAt(shots.GetHeadPosition())->GetPosition(), (CPoint{480, 500}));
    game.Step();
    EXPECT_EQ(shots.GetAt(shots.GetHeadPosition())->GetPosition(), (CPoint{480, 490}));
    const ExpectedStep expected = WorkOutFirstStep(SecondWithAnEnemyShot());
    const ObjectList& enemyShots = game.GetEnemyMissiles();
    ASSERT_FALSE(enemyShots.IsEmpty());
    EXPECT_EQ(enemyShots.GetAt(enemyShots.GetHeadPosition())->GetPosition(), expected.enemyMissiles.front());
}

// Fields for the collision pass; each object is given by place and life.
struct Placed {
    CPoint at;
    bool alive = true;
};

struct CollisionCase {
    const char* name;
    Placed fighter;
    std::vector<Placed> enemies;
    std::vector<Placed> playerMissiles;
    std::vector<Placed> enemyMissiles;
    bool fighterAliveAfter;
    // One flag for each object in list order, dead ones included, as the collision pass removes
    // nothing.
    std::vector<bool> enemiesAliveAfter;
    std::vector<bool> playerMissilesAliveAfter;
    std::vector<bool> enemyMissilesAliveAfter;
    // Ten points for each pair of player missile and enemy that touch, whatever the flags say: one
    // missile through two enemies and two missiles on one enemy both give 20. Enemies destroyed by
    // the fighter give nothing.
    std::int32_t score;
};

class GameCollisions : public testing::TestWithParam<CollisionCase> {};

std::vector<bool> AliveFlags(const ObjectList& list)
{
    std::vector<bool> flags;
    list.ForEach([&](CZelObject* object) { flags.push_back(object->IsAlive()); });
    return flags;
}

TEST_P(GameCollisions, MarksEveryObjectInACollisionDead)
{
    const CollisionCase& c = GetParam();
    CGame game;
    Access::PlaceFighter(game, c.fighter.at);
    Access::Fighter(game).SetAlive(c.fighter.alive);
    for (const Placed& p : c.enemies)
        Access::AddEnemy(game, p.at, p.alive);
    for (const Placed& p : c.playerMissiles)
        Access::AddMissile(Access::PlayerMissiles(game), p.at, p.alive);
    for (const Placed& p : c.enemyMissiles)
        Access::AddMissile(Access::EnemyMissiles(game), p.at, p.alive);

    // Called directly instead of through Step, which would also spawn, move and remove objects and
    // so spoil the placed positions.
    game.CheckCollisions();

    EXPECT_EQ(game.GetFighter().IsAlive(), c.fighterAliveAfter);
    EXPECT_EQ(AliveFlags(game.GetEnemies()), c.enemiesAliveAfter);
    EXPECT_EQ(AliveFlags(game.GetPlayerMissiles()), c.playerMissilesAliveAfter);
    EXPECT_EQ(AliveFlags(game.GetEnemyMissiles()), c.enemyMissilesAliveAfter);
    EXPECT_EQ(game.GetScore(), c.score);
}

// Far below the enemies of the cases that use it, so the fighter's own test finds nothing there.
const Placed kFighterAway{{400, 550}};

INSTANTIATE_TEST_SUITE_P(
    Cases, GameCollisions,
    testing::Values(
        CollisionCase{"MissileThroughTwoEnemiesScoresTwenty", kFighterAway, {{{100, 100}}, {{130, 100}}},
                      {{{115, 100}}}, {}, true, {false, false}, {false}, {}, 20},
        CollisionCase{"TwoMissilesOnOneEnemyBothGo", kFighterAway, {{{100, 100}}}, {{{100, 110}}, {{100, 90}}},
                      {}, true, {false}, {false, false}, {}, 20},
        CollisionCase{"EnemyOnFighterAndHitByMissile", {{400, 500}}, {{{400, 460}}}, {{{400, 440}}}, {}, false,
                      {false}, {false}, {}, 10},
        // The fighter's box is larger: only its own test finds this enemy.
        CollisionCase{"CaughtByTheFightersTestAlone", {{400, 500}}, {{{400, 500}}}, {}, {}, false, {false}, {},
                      {}, 0},
        CollisionCase{"DeadFighterStillDestroysWithoutScore", {{400, 500}, false}, {{{400, 470}}}, {},
                      {{{380, 520}}}, false, {false}, {}, {false}, 0},
        CollisionCase{"DeadMissileStillScores", kFighterAway, {{{100, 20}}}, {{{100, -5}, false}}, {}, true,
                      {false}, {false}, {}, 10},
        CollisionCase{"EnemyMissileSparesEnemiesAndPlayerMissileSparesFighter", {{400, 500}}, {{{100, 100}}},
                      {{{400, 500}}}, {{{100, 100}}}, true, {true}, {true}, {true}, 0},
        CollisionCase{"EnemyMissileDestroysTheFighter", {{400, 500}}, {}, {}, {{{410, 530}}}, false, {}, {},
                      {false}, 0},
        // Only the fighter's test finds a missile on its centre: the missile's
        // smaller box holds none of the fighter's edges.
        CollisionCase{"EnemyMissileOnTheFightersCentreIsFoundByTheFightersTest", {{400, 500}}, {}, {},
                      {{{400, 500}}}, false, {}, {}, {false}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameRemoveDead, RemovesEveryDeadObjectInOrderWithOneTraceLineEach)
{
    const long before = CZelObject::LiveCount();
    TestRuntime runtime;
    CGame game(runtime);
    // Dead objects stand at the head, next to each other and at the tail, around one living enemy.
    // A walk that loses its place after a removal would skip one or stop early.
    Access::AddEnemy(game, {100, 100}, false);
    Access::AddEnemy(game, {200, 100}, false);
    Access::AddEnemy(game, {300, 100}, true);
    Access::AddEnemy(game, {400, 100}, false);
    Access::AddMissile(Access::PlayerMissiles(game), {100, 300}, false);
    Access::AddMissile(Access::EnemyMissiles(game), {100, 300}, true);
    Access::Fighter(game).SetAlive(false);
    game.RemoveDead();
    EXPECT_EQ(runtime.TraceText(), "free enemy!free enemy!free enemy!free missile!");
    ASSERT_EQ(game.GetEnemies().GetCount(), 1);
    EXPECT_EQ(game.GetEnemies().GetAt(game.GetEnemies().GetHeadPosition())->GetPosition(), (CPoint{300, 100}));
    EXPECT_TRUE(game.GetPlayerMissiles().IsEmpty());
    EXPECT_EQ(game.GetEnemyMissiles().GetCount(), 1);
    EXPECT_FALSE(game.GetFighter().IsAlive());
    // What is left is the living enemy, the living enemy missile and the fighter, which stays in
    // the game even when dead so that OnMouse can revive it.
    EXPECT_EQ(CZelObject::LiveCount(), before + 3);

    runtime.ClearTrace();
    game.RemoveDead();
    EXPECT_EQ(runtime.TraceText(), "");
}

struct ScoreCase {
    std::int32_t start;
    std::int32_t points;
    // A reset wins over the points given with it: 50, then 10 with reset, leaves 0 and not 10.
    bool reset;
    std::int32_t after;
};

class GameAddScore : public testing::TestWithParam<ScoreCase> {};

TEST_P(GameAddScore, AddsOrResetsAndStopsAtTheLargestValue)
{
    const ScoreCase& c = GetParam();
    CGame game;
    // The start value is reached by adding to a new game's zero. From kMax - 5, adding 10 would
    // pass the largest value by 5, so the score stops at kMax.
    game.AddScore(c.start, false);
    game.AddScore(c.points, c.reset);
    EXPECT_EQ(game.GetScore(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, GameAddScore,
                         testing::Values(ScoreCase{0, 10, false, 10}, ScoreCase{90, 10, false, 100},
                                         ScoreCase{50, 10, true, 0}, ScoreCase{kMax - 5, 10, false, kMax},
                                         ScoreCase{kMax, 10, false, kMax}));

TEST(Game, FighterDeathAndReturnLeaveTheScore)
{
    CGame game;
    game.AddScore(30, false);
    // Stands 20 above the fighter's starting place, near enough for the collision pass to kill the
    // fighter; with no missile about, nothing is scored.
    Access::AddEnemy(game, {480, 480});
    game.CheckCollisions();
    EXPECT_FALSE(game.GetFighter().IsAlive());
    game.OnMouse(CPoint{0, 0}, 0);
    EXPECT_TRUE(game.GetFighter().IsAlive());
    EXPECT_EQ(game.GetScore(), 30);
}

} // namespace
