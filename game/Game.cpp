/*
 * Runs the game: pointer events steer, fire and revive the fighter, and each step moves
 * everything, marks what was hit and then deletes it. Death is first only a flag, because objects
 * are marked while their lists are being walked; RemoveDead frees them afterwards. The fighter is
 * in no list, so it outlives its death and waits for the next pointer event. Random choices within
 * a step follow from the runtime's time, which seeds the generator.
 */
#include "Game.h"

#include "GameCodes.h"
#include "platform/Random.h"
#include "platform/Trace.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::int32_t kMouseNudge = 3;
constexpr std::int32_t kStepNudge = 5;
constexpr std::int32_t kHitScore = 10;
constexpr int kSpawnWidth = 750;
constexpr int kSpawnHeight = 100;
constexpr int kEnemyFireOdds = 50;

// The way from `from` to `to`, each axis cut to at most `limit` pixels. The
// difference is taken in 64 bits, so no pointer position can wrap it.
CPoint Nudge(CPoint from, CPoint to, std::int32_t limit)
{
    // Each axis is cut on its own: from (480,500) to (490,498) with a limit of 5 the result is
    // (5,-2). At the target it is zero, so the fighter does not overshoot.
    auto axis = [limit](std::int32_t start, std::int32_t end) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t(end) - start, -limit, limit));
    };
    return CPoint{axis(from.x, to.x), axis(from.y, to.y)};
}

CPoint Add(CPoint a, CPoint b)
{
    return CPoint{a.x + b.x, a.y + b.y};
}

// The list still holds the old pointers afterwards and must not be walked again, which is why the
// destructor drops each list straight after this.
void DeleteAll(ObjectList& list)
{
    list.ForEach([](CZelObject* object) { delete object; });
}

// Takes each dead object out of the list and deletes it, after writing its trace line. The line
// goes through "%s", so a percent sign in it would not be read as a format.
void RemoveDeadFrom(ObjectList& list, const char* traceLine, const trace::Sink& sink)
{
    list.RemoveIf([](CZelObject* object) { return !object->IsAlive(); },
                  [traceLine, &sink](CZelObject* object) {
                      trace::Write(sink, "%s", traceLine);
                      delete object;
                  });
}

} // namespace

CGame::CGame() : CGame(CRuntime::Plain()) {}

CGame::CGame(const CRuntime& runtime) : m_runtime(runtime)
{
    m_fighter = std::make_unique<CFighter>(KIND_PLAYER, m_runtime);
    m_fighter->SetAlive(true);
    m_fighter->SetPosition(m_fighterPos);
    m_enemies = std::make_unique<ObjectList>(10);
    m_enemyMissiles = std::make_unique<ObjectList>(100);
    m_playerMissiles = std::make_unique<ObjectList>(50);
}

CGame::~CGame()
{
    m_fighter.reset();
    DeleteAll(*m_enemies);
    m_enemies.reset();
    DeleteAll(*m_enemyMissiles);
    m_enemyMissiles.reset();
    DeleteAll(*m_playerMissiles);
    m_playerMissiles.reset();
}

// Keeps the game's copy of the position and the fighter's own equal: steering reads the first,
// while drawing, firing and hit tests use the object.
void CGame::PlaceFighter(CPoint position)
{
    m_fighterPos = position;
    m_fighter->SetPosition(m_fighterPos);
}

// While the fighter is dead, any pointer event, a mere move included, only revives it. The target
// stays as it was, so the next step steers from the respawn point toward the old target.
void CGame::OnMouse(CPoint point, std::uint32_t flags)
{
    if (!m_fighter->IsAlive()) {
        m_fighter->SetAlive(true);
        PlaceFighter(kRespawnPoint);
        return;
    }
    // Only a plain left click fires, and from where the fighter stood before
    // this nudge.
    if (flags == MK_LBUTTON)
        m_fighter->Fire(*m_playerMissiles);
    m_target = point;
    PlaceFighter(Add(m_fighterPos, Nudge(m_fighterPos, point, kMouseNudge)));
}

bool CGame::Step()
{
    const CPoint steer = Nudge(m_fighterPos, m_target, kStepNudge);
    if (steer != CPoint{})
        PlaceFighter(Add(m_fighterPos, steer));

    // The C runtime's seeding takes the low 32 bits of the time.
    runtime_random::Seed(static_cast<std::uint32_t>(m_runtime.Time()));

    while (m_enemies->GetCount() < kEnemyCount) {
        trace::Write(m_runtime.Trace(), "new enemy!\n");
        auto* enemy = new CFighter(KIND_ENEMY, m_runtime);
        // Two separate statements fix the order of the draws, which C++ leaves open for the
        // arguments of one call. Enemies appear at x 0 to 749 and y 0 to 99.
        const int forY = runtime_random::Next();
        const int forX = runtime_random::Next();
        enemy->SetPosition(forX % kSpawnWidth, forY % kSpawnHeight);
        m_enemies->AddTail(enemy);
    }

    m_enemies->ForEach([this](CZelObject* object) {
        auto* enemy = static_cast<CFighter*>(object);
        // The shot leaves from where the enemy stood before its drift. Wander then reseeds the
        // generator with the number drawn here, so the next enemy's roll depends on this one's
        // seed.
        if (runtime_random::Next() % kEnemyFireOdds == 1) {
            trace::Write(m_runtime.Trace(), "fire by enemy!\n");
            enemy->Fire(*m_enemyMissiles);
        }
        if (!enemy->Wander(static_cast<std::uint32_t>(runtime_random::Next())))
            enemy->SetAlive(false);
    });

    m_playerMissiles->ForEach([](CZelObject* object) {
        if (!static_cast<CMissile*>(object)->Move(MOVE_UP))
            object->SetAlive(false);
    });
    // Missiles fired by enemies earlier in this step already make their first move here.
    m_enemyMissiles->ForEach([](CZelObject* object) {
        if (!static_cast<CMissile*>(object)->Move(MOVE_DOWN))
            object->SetAlive(false);
    });

    CheckCollisions();
    RemoveDead();
    return true;
}

void CGame::CheckCollisions()
{
    // The larger object of each pair is the one asked: the test only looks
    // for the other's edges inside the asker's box. Dead objects take part.
    CFighter* fighter = m_fighter.get();
    m_enemies->ForEach([fighter](CZelObject* enemy) {
        if (fighter->HitTest(enemy) || enemy->HitTest(fighter)) {
            enemy->SetAlive(false);
            fighter->SetAlive(false);
        }
    });
    // Every overlapping pair scores, since a dead object still counts: one missile touching two
    // enemies kills both and brings 20 points, and so do two missiles on one enemy.
    m_playerMissiles->ForEach([this](CZelObject* missile) {
        m_enemies->ForEach([this, missile](CZelObject* enemy) {
            if (enemy->HitTest(missile)) {
                missile->SetAlive(false);
                enemy->SetAlive(false);
                AddScore(kHitScore, false);
            }
        });
    });
    m_enemyMissiles->ForEach([fighter](CZelObject* missile) {
        if (fighter->HitTest(missile)) {
            missile->SetAlive(false);
            fighter->SetAlive(false);
        }
    });
}

void CGame::AddScore(std::int32_t points, bool reset)
{
    if (reset) {
        m_score = 0;
        return;
    }
    // A score that has reached the largest value stays there instead of
    // wrapping round to a negative one.
    const std::int64_t sum = std::int64_t(m_score) + points;
    // For example, 2147483640 plus 10 is held at 2147483647.
    m_score = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void CGame::RemoveDead()
{
    RemoveDeadFrom(*m_enemies, "free enemy!", m_runtime.Trace());
    RemoveDeadFrom(*m_playerMissiles, "free missile!", m_runtime.Trace());
    RemoveDeadFrom(*m_enemyMissiles, "free missile!", m_runtime.Trace());
}

void CGame::Draw(CSurface& surface, std::int32_t scroll)
{
    // RemoveDead never frees the fighter, so a dead one is merely left undrawn until it is
    // revived.
    if (m_fighter->IsAlive())
        m_fighter->Draw(surface, scroll);
    m_enemies->ForEach([&](CZelObject* enemy) {
        if (enemy->IsAlive())
            static_cast<CFighter*>(enemy)->Draw(surface, scroll);
    });
    m_enemyMissiles->ForEach([&](CZelObject* missile) {
        if (missile->IsAlive())
            static_cast<CMissile*>(missile)->Draw(surface, scroll);
    });
    if (m_playerMissiles->GetCount() == 0)
        return;
    m_playerMissiles->ForEach([&](CZelObject* missile) {
        if (missile->IsAlive())
            static_cast<CMissile*>(missile)->Draw(surface, scroll);
    });
    const std::string scoreLine = FormatText("SCORE: %d", m_score);
    surface.SetBkMode(TRANSPARENT);
    // Drawn last, the score lies over the sprites. Adding the scroll to its y moves it along with
    // them.
    surface.TextOut(10, scroll + 10, scoreLine);
}
