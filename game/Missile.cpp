/*
 * Loads a missile's three bitmaps and leaves drawing, movement and bounds checks to CZelObject, so
 * Move returns false once the missile has left its limits and died.
 */
#include "Missile.h"

#include "GameCodes.h"
#include "res/ResourceIds.h"

namespace {
constexpr std::int32_t kMissileHalfSize = 15;
constexpr std::int32_t kMissileSpeed = 10;
} // namespace

CMissile::CMissile()
{
    m_image.LoadBitmap(IDB_MISSILE);
    m_footprint.LoadBitmap(IDB_MISSILE_FOOTPRINT);
    m_cutout.LoadBitmap(IDB_MISSILE_CUTOUT);
    SetHalfSize(kMissileHalfSize);
}

CMissile::~CMissile() = default;

void CMissile::Draw(CSurface& surface, std::int32_t scroll)
{
    // Must come before DrawSprite, which adds this offset to the top edge.
    SetDrawOffset(scroll);
    DrawSprite(surface, m_image, m_footprint, m_cutout, kMissileHalfSize);
}

bool CMissile::Move(std::int32_t direction)
{
    return direction == MOVE_UP ? MoveUp(kMissileSpeed) : MoveDown(kMissileSpeed);
}
