#pragma once

#include "ObjectList.h"
#include "zelObject.h"
#include "platform/Runtime.h"

// The player's fighter and every enemy: the kind code picks the sprite set
// and the size of the hit box. A fighter writes its trace lines into the
// runtime of the game it belongs to.
class CFighter : public CZelObject {
public:
    explicit CFighter(std::int32_t kind, const CRuntime& runtime = CRuntime::Plain());
    CFighter(const CRect& limits, std::int32_t kind, const CRuntime& runtime = CRuntime::Plain());
    ~CFighter() override;

    std::int32_t GetKind() const { return m_kind; }

    void Draw(CSurface& surface, std::int32_t scroll);

    // One step of an enemy's random drift, decided by `seed` alone: the
    // generator is seeded with it, then 0 to 4 pixels down and 1 or 3 to the
    // left, or as far to the right as it went down.
    bool Wander(std::uint32_t seed);

    // Launches a missile from the fighter's centre into `list`.
    void Fire(ObjectList& list);

private:
    void LoadSprites();

    CBitmap m_enemyCutout;
    CBitmap m_enemyImage;
    CBitmap m_enemyFootprint;
    std::int32_t m_kind;
    CBitmap m_fighterCutout;
    CBitmap m_fighterFootprint;
    CBitmap m_fighterImage;
    const CRuntime& m_runtime;
};
