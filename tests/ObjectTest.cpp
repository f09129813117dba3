/*
 * Checks how the game's objects hold a position, live or die by their limits, move, hit each
 * other, wander and fire. Tables of cases feed one test body per rule, and each body builds fresh
 * objects, so a death in one case can't reach the next. The limits an object starts with, 0 to 800
 * across and 0 to 600 down, decide most of the expected results. The random generator is shared
 * state, so the wander cases fix it by seed before they look at a move.
 */
#include "TestSupport.h"

#include "platform/Random.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ZelObject, StartsAliveAtOriginWithPlayAreaLimitsAndHalfSizeOne)
{
    CZelObject object;
    EXPECT_TRUE(object.IsAlive());
    EXPECT_EQ(object.GetPosition(), (CPoint{0, 0}));
    EXPECT_EQ(object.GetLimits(), (CRect{0, 0, 800, 600}));
    EXPECT_EQ(object.GetHalfSize(), 1);
    EXPECT_TRUE(object.InBounds(0, 0));
}

// One flag serves as both the expected return value and the expected life of the object, since a
// fresh object starts alive and only a failed check kills it.
struct BoundsCase {
    CPoint point;
    bool inside;
};

class ZelObjectBounds : public testing::TestWithParam<BoundsCase> {};

TEST_P(ZelObjectBounds, EdgesCountAsInsideAndOutsideKills)
{
    const BoundsCase& c = GetParam();
    // InBounds changes the object as well as answering, so each overload gets its own. With one
    // shared object, a kill by the first call would hide whether the second one kills too.
    CZelObject byPoint;
    CZelObject byCoordinates;
    EXPECT_EQ(byPoint.InBounds(c.point), c.inside);
    EXPECT_EQ(byCoordinates.InBounds(c.point.x, c.point.y), c.inside);
    EXPECT_EQ(byPoint.IsAlive(), c.inside);
    EXPECT_EQ(byCoordinates.IsAlive(), c.inside);
}

// The corners show that both ends of each range are inside. Each outside point breaks one edge by
// one pixel while its other coordinate stays well within, as x 801 against 800 with y at 300, so a
// failure points at a single comparison.
INSTANTIATE_TEST_SUITE_P(Corners, ZelObjectBounds,
                         testing::Values(BoundsCase{{0, 0}, true}, BoundsCase{{800, 0}, true},
                                         BoundsCase{{0, 600}, true}, BoundsCase{{800, 600}, true},
                                         BoundsCase{{-1, 300}, false}, BoundsCase{{801, 300}, false},
                                         BoundsCase{{400, -1}, false}, BoundsCase{{400, 601}, false}));

TEST(ZelObject, InBoundsNeverRevivesADeadObject)
{
    CZelObject object;
    object.SetAlive(false);
    // The answer is about the point alone: (400, 300) is inside, so the call returns true although
    // the object stays dead.
    EXPECT_TRUE(object.InBounds(400, 300));
    EXPECT_FALSE(object.IsAlive());
}

TEST(ZelObject, SetPositionOutsideStoresThePositionAndKills)
{
    CZelObject object;
    // The return value is the bounds check on the new point. As 900 is past 800 it is false and
    // the object dies, yet the position is neither clamped nor rolled back.
    EXPECT_FALSE(object.SetPosition(900, 100));
    EXPECT_FALSE(object.IsAlive());
    EXPECT_EQ(object.GetPosition(), (CPoint{900, 100}));
}

TEST(ZelObject, OwnLimitsReplaceThePlayArea)
{
    // The point (5, 15) lies in the default play area but left of 10, so only the object's own
    // limits can refuse it. The second object tests the reverse: (-50, -50) is accepted only
    // because SetLimits replaced the default.
    CZelObject object(CRect{10, 10, 20, 20});
    EXPECT_FALSE(object.SetPosition(5, 15));
    CZelObject other;
    other.SetLimits(CRect{-100, -100, 0, 0});
    EXPECT_TRUE(other.SetPosition(-50, -50));
    EXPECT_TRUE(other.IsAlive());
}

struct MoveCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    CPoint start;
    // A member pointer lets one body drive all four directions, which works as long as the four
    // methods keep this same signature.
    bool (CZelObject::*move)(std::int32_t);
    std::int32_t distance;
    CPoint end;
    bool result;
};

class ZelObjectMoves : public testing::TestWithParam<MoveCase> {};

TEST_P(ZelObjectMoves, MoveStandsEvenWhenItLeavesTheLimits)
{
    const MoveCase& c = GetParam();
    CZelObject object;
    // Each start in the table is within the limits, so the object is still alive here and a death
    // seen below comes from the move.
    object.SetPosition(c.start);
    EXPECT_EQ((object.*c.move)(c.distance), c.result);
    EXPECT_EQ(object.GetPosition(), c.end);
    EXPECT_EQ(object.IsAlive(), c.result);
}

// Up subtracts from y and down adds to it: 5 - 10 gives -5, outside, while 590 + 10 gives 600,
// which is the edge and still inside. A distance of 0 is a valid move that reports the unchanged
// position.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZelObjectMoves,
    testing::Values(MoveCase{"UpOutOfTheTop", {400, 5}, &CZelObject::MoveUp, 10, {400, -5}, false},
                    MoveCase{"DownOntoTheBottomEdge", {400, 590}, &CZelObject::MoveDown, 10, {400, 600}, true},
                    MoveCase{"LeftByNothing", {400, 300}, &CZelObject::MoveLeft, 0, {400, 300}, true},
                    MoveCase{"RightPastTheEdge", {795, 300}, &CZelObject::MoveRight, 10, {805, 300}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZelObject, DeadObjectStillMovesAndStaysDead)
{
    CZelObject object;
    object.SetPosition(400, 300);
    object.SetAlive(false);
    // A move reports whether the new place is within the limits, not whether the object lives: 400
    // - 10 is 390, so a dead object still gets true.
    EXPECT_TRUE(object.MoveLeft(10));
    EXPECT_EQ(object.GetPosition(), (CPoint{390, 300}));
    EXPECT_FALSE(object.IsAlive());
}

TEST(ZelObject, DrawOffsetIsVerticalAndHitBoxFollowsHalfSize)
{
    CZelObject object;
    object.SetDrawOffset(250);
    EXPECT_EQ(object.GetDrawOffset(), (CPoint{0, 250}));
    object.SetHalfSize(20);
    EXPECT_EQ(object.GetHitBox(), (CRect{-20, -20, 20, 20}));
}

// A centre at either end of the range makes the box edge overflow 32 bits, as kMax + 25 does, so
// the hit test has to work out its edges in something wider.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct HitCase {
    CPoint self;
    std::int32_t selfHalf;
    CPoint other;
    std::int32_t otherHalf;
    bool hit;
};

class ZelObjectHitTest : public testing::TestWithParam<HitCase> {};

TEST_P(ZelObjectHitTest, EdgesInsideTheBoxCountAsHits)
{
    const HitCase& c = GetParam();
    CZelObject self;
    self.SetHalfSize(c.selfHalf);
    // At the ends of the 32-bit range this kills the object. The cases can still use such places
    // because the hit test does not look at the alive flag.
    self.SetPosition(c.self);
    CZelObject other;
    other.SetHalfSize(c.otherHalf);
    other.SetPosition(c.other);
    EXPECT_EQ(self.HitTest(&other), c.hit);
}

// On each axis an edge of the other box must fall within this object's box, ends included. In the
// first case the box spans 375 to 425 and the other starts at 445 - 20 = 425, a hit; one pixel
// further it starts at 426 and misses. Swapping the two objects can therefore change the answer.
INSTANTIATE_TEST_SUITE_P(Edges, ZelObjectHitTest,
                         testing::Values(HitCase{{400, 500}, 25, {445, 500}, 20, true},
                                         HitCase{{400, 500}, 25, {446, 500}, 20, false},
                                         HitCase{{100, 100}, 20, {100, 135}, 15, true},
                                         HitCase{{100, 100}, 20, {100, 136}, 15, false},
                                         HitCase{{100, 100}, 20, {100, 65}, 15, true},
                                         HitCase{{100, 100}, 20, {135, 135}, 15, true},
                                         // A larger box reaching past on both sides is missed.
                                         HitCase{{100, 100}, 15, {100, 100}, 25, false},
                                         HitCase{{100, 100}, 25, {100, 100}, 15, true},
                                         // Boxes at the ends of the 32-bit range reach past it without wrapping.
                                         HitCase{{kMax, kMax}, 25, {kMax, kMax}, 15, true},
                                         HitCase{{kMin, kMin}, 25, {kMin, kMin}, 15, true},
                                         HitCase{{kMax, kMin}, 25, {kMax - 40, kMin + 40}, 15, true},
                                         HitCase{{kMin, kMax}, 25, {kMin + 41, kMax}, 15, false},
                                         HitCase{{kMin, kMax}, 25, {kMax, kMin}, 15, false}));

TEST(ZelObject, HitTestIgnoresTheAliveFlags)
{
    CZelObject self;
    self.SetHalfSize(20);
    self.SetPosition(100, 100);
    self.SetAlive(false);
    CZelObject other;
    other.SetHalfSize(15);
    other.SetPosition(110, 110);
    other.SetAlive(false);
    EXPECT_TRUE(self.HitTest(&other));
}

struct KindCase {
    std::int32_t kind;
    std::int32_t halfSize;
};

class FighterKinds : public testing::TestWithParam<KindCase> {};

TEST_P(FighterKinds, KindChoosesHalfSize)
{
    CFighter fighter(GetParam().kind);
    EXPECT_TRUE(fighter.IsAlive());
    EXPECT_EQ(fighter.GetPosition(), (CPoint{0, 0}));
    EXPECT_EQ(fighter.GetHalfSize(), GetParam().halfSize);
    const std::int32_t h = GetParam().halfSize;
    EXPECT_EQ(fighter.GetHitBox(), (CRect{-h, -h, h, h}));
}

// Kind 0 gets the same half size of 20 as KIND_ENEMY; of the kinds listed, only KIND_PLAYER gets
// 25.
INSTANTIATE_TEST_SUITE_P(Kinds, FighterKinds,
                         testing::Values(KindCase{KIND_PLAYER, 25}, KindCase{KIND_ENEMY, 20}, KindCase{0, 20}));

TEST(Missile, StartsAliveAtOriginWithHalfSizeFifteen)
{
    CMissile missile;
    EXPECT_TRUE(missile.IsAlive());
    EXPECT_EQ(missile.GetPosition(), (CPoint{0, 0}));
    EXPECT_EQ(missile.GetHalfSize(), 15);
}

struct FlightCase {
    std::int32_t direction;
    CPoint start;
    CPoint end;
    bool result;
};

class MissileFlight : public testing::TestWithParam<FlightCase> {};

TEST_P(MissileFlight, FliesTenPixelsUpOnlyForMoveUp)
{
    const FlightCase& c = GetParam();
    CMissile missile;
    missile.SetPosition(c.start);
    EXPECT_EQ(missile.Move(c.direction), c.result);
    EXPECT_EQ(missile.GetPosition(), c.end);
    EXPECT_EQ(missile.IsAlive(), c.result);
}

// Only MOVE_UP subtracts the 10 pixels; a direction of 0 flies down like MOVE_DOWN, from 100 to
// 110. Landing on 600 keeps the missile alive, and 605 kills it.
INSTANTIATE_TEST_SUITE_P(Directions, MissileFlight,
                         testing::Values(FlightCase{MOVE_UP, {100, 5}, {100, -5}, false},
                                         FlightCase{MOVE_DOWN, {100, 590}, {100, 600}, true},
                                         FlightCase{MOVE_DOWN, {100, 595}, {100, 605}, false},
                                         FlightCase{0, {100, 100}, {100, 110}, true}));

// The first seed whose two draws give a and b modulo 5.
std::uint32_t SeedGiving(int a, int b)
{
    // The search has no upper end, so both arguments must be remainders from 0 to 4. Seeding anew
    // for each try makes the pair the first two draws after that seed, which are the ones Wander
    // takes when given it.
    for (std::uint32_t seed = 0;; ++seed) {
        runtime_random::Seed(seed);
        const int first = runtime_random::Next() % 5;
        const int second = runtime_random::Next() % 5;
        if (first == a && second == b)
            return seed;
    }
}

struct WanderCase {
    int a;
    int b;
    CPoint start;
    CPoint end;
    bool result;
};

class FighterWander : public testing::TestWithParam<WanderCase> {};

TEST_P(FighterWander, DriftsDownThenSidewaysByTheParityOfTheFirstDraw)
{
    const WanderCase& c = GetParam();
    CFighter enemy(KIND_ENEMY);
    enemy.SetPosition(c.start);
    EXPECT_EQ(enemy.Wander(SeedGiving(c.a, c.b)), c.result);
    EXPECT_EQ(enemy.GetPosition(), c.end);
    EXPECT_EQ(enemy.IsAlive(), c.result);
}

// The second remainder is the move down. An odd first remainder moves left by itself, and an even
// one moves right by the second: 3 and 2 lead from (100, 100) to (97, 102), while 4 and 2 lead to
// (102, 102).
INSTANTIATE_TEST_SUITE_P(Draws, FighterWander,
                         testing::Values(WanderCase{3, 2, {100, 100}, {97, 102}, true},
                                         WanderCase{4, 2, {100, 100}, {102, 102}, true},
                                         WanderCase{0, 0, {100, 100}, {100, 100}, true},
                                         WanderCase{1, 3, {100, 100}, {99, 103}, true},
                                         WanderCase{3, 0, {2, 100}, {-1, 100}, false},
                                         // Dead from the move down, whichever way it goes next.
                                         WanderCase{3, 4, {400, 598}, {397, 602}, false},
                                         WanderCase{2, 4, {400, 598}, {404, 602}, false}));

TEST(FighterWander, SameSeedFromTheSamePlaceMakesTheSameMove)
{
    CFighter first(KIND_ENEMY);
    CFighter second(KIND_ENEMY);
    first.SetPosition(300, 300);
    second.SetPosition(300, 300);
    first.Wander(12345);
    // Puts the generator out of step between the two calls, so the moves agree only if Wander
    // seeds it from its argument.
    runtime_random::Next();
    second.Wander(12345);
    EXPECT_EQ(first.GetPosition(), second.GetPosition());
}

TEST(FighterFire, AppendsOneLiveMissileAtTheCentreAndTraces)
{
    TestRuntime runtime;
    CFighter fighter(KIND_PLAYER, runtime);
    fighter.SetPosition(480, 500);
    ObjectList list(50);
    fighter.Fire(list);
    // Stops the test on an empty list, as the next line reads the element at its head.
    ASSERT_EQ(list.GetCount(), 1);
    CZelObject* missile = list.GetAt(list.GetHeadPosition());
    EXPECT_TRUE(missile->IsAlive());
    EXPECT_EQ(missile->GetPosition(), (CPoint{480, 500}));
    EXPECT_EQ(fighter.GetPosition(), (CPoint{480, 500}));
    EXPECT_EQ(runtime.TraceText(), "fire!\nmissilePos(480,500)\n");
    // Fire leaves the missile to whoever holds the list, so the test deletes it. The list still
    // has the pointer, which must not be followed after this.
    delete missile;
}

TEST(FighterFire, FiringFromTheLimitsCornerGivesALiveMissile)
{
    CFighter fighter(KIND_PLAYER);
    // The corner counts as inside, so the missile placed on the same point starts alive.
    fighter.SetPosition(800, 600);
    ObjectList list;
    fighter.Fire(list);
    CZelObject* missile = list.GetAt(list.GetHeadPosition());
    EXPECT_TRUE(missile->IsAlive());
    delete missile;
}

} // namespace
