/*
 * Gives a fighter its sprites and hit box by kind, draws it, drifts it at random and lets it
 * launch missiles. Only the bitmaps of its own kind are loaded, so drawing must branch on the same
 * kind as loading. The runtime is kept by reference and must outlive the fighter.
 */
#include "Fighter.h"

#include "GameCodes.h"
#include "Missile.h"
#include "platform/Random.h"
#include "platform/Trace.h"
#include "res/ResourceIds.h"

namespace {
constexpr std::int32_t kPlayerHalfSize = 25;
constexpr std::int32_t kEnemyHalfSize = 20;
} // namespace

CFighter::CFighter(std::int32_t kind, const CRuntime& runtime) : m_kind(kind), m_runtime(runtime)
{
    LoadSprites();
}

CFighter::CFighter(const CRect& limits, std::int32_t kind, const CRuntime& runtime)
    : CZelObject(limits), m_kind(kind), m_runtime(runtime)
{
    LoadSprites();
}

CFighter::~CFighter() = default;

void CFighter::LoadSprites()
{
    if (m_kind == KIND_PLAYER) {
        m_fighterImage.LoadBitmap(IDB_FIGHTER);
        m_fighterFootprint.LoadBitmap(IDB_FIGHTER_FOOTPRINT);
        m_fighterCutout.LoadBitmap(IDB_FIGHTER_CUTOUT);
        SetHalfSize(kPlayerHalfSize);
    } else {
        m_enemyImage.LoadBitmap(IDB_ENEMY);
        m_enemyFootprint.LoadBitmap(IDB_ENEMY_FOOTPRINT);
        m_enemyCutout.LoadBitmap(IDB_ENEMY_CUTOUT);
        SetHalfSize(kEnemyHalfSize);
    }
}

void CFighter::Draw(CSurface& surface, std::int32_t scroll)
{
    SetDrawOffset(scroll);
    if (m_kind == KIND_PLAYER)
        DrawSprite(surface, m_fighterImage, m_fighterFootprint, m_fighterCutout, kPlayerHalfSize);
    else
        DrawSprite(surface, m_enemyImage, m_enemyFootprint, m_enemyCutout, kEnemyHalfSize);
}

// Reseeds the shared generator, so whatever the caller draws next continues from this seed. An
// even sideways draw only picks the direction: draws of 4 and 2 move 2 down and 2 right, while 3
// and 2 move 2 down and 3 left.
bool CFighter::Wander(std::uint32_t seed)
{
    runtime_random::Seed(seed);
    const int sideways = runtime_random::Next() % 5;
    const int down = runtime_random::Next() % 5;
    MoveDown(down);
    // The last move checks both coordinates, so its result covers the drift.
    if (sideways % 2 == 1)
        return MoveLeft(sideways);
    return MoveRight(down);
}

// The missile belongs to whoever owns the list, which must delete it. It starts at the fighter's
// position at the time of the call, so firing before or after a move matters.
void CFighter::Fire(ObjectList& list)
{
    trace::Write(m_runtime.Trace(), "fire!\n");
    auto* missile = new CMissile();
    missile->SetPosition(GetPosition());
    trace::Write(m_runtime.Trace(), "missilePos(%d,%d)\n", missile->GetPosition().x, missile->GetPosition().y);
    list.AddTail(missile);
}
