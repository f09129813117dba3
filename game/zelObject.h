#pragma once

#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "platform/Surface.h"

#include <cstdint>

// The play area, whose edges all count as inside.
inline constexpr CRect kPlayArea{0, 0, 800, 600};

// What every object on the play field shares: a centre position, a square
// hit box around it, a limits rectangle outside which it dies, an alive flag
// and the vertical offset it is drawn with.
class CZelObject {
public:
    CZelObject();
    explicit CZelObject(const CRect& limits);
    virtual ~CZelObject();

    CPoint GetPosition() const { return m_pos; }
    std::int32_t GetHalfSize() const { return m_halfSize; }
    bool IsAlive() const { return m_alive != 0; }
    CRect GetHitBox() const { return m_hitBox; }
    CRect GetLimits() const { return m_limits; }
    CPoint GetDrawOffset() const { return m_drawOffset; }

    void SetAlive(bool alive) { m_alive = alive ? 1 : 0; }
    void SetLimits(const CRect& limits) { m_limits = limits; }

    // True when the point lies within the limits; otherwise the object dies.
    bool InBounds(CPoint point);
    bool InBounds(std::int32_t x, std::int32_t y);

    // The position is stored even outside the limits; the result says
    // whether it is inside, and an object outside has died.
    bool SetPosition(CPoint point);
    bool SetPosition(std::int32_t x, std::int32_t y);
    bool MoveUp(std::int32_t distance);
    bool MoveDown(std::int32_t distance);
    bool MoveLeft(std::int32_t distance);
    bool MoveRight(std::int32_t distance);

    void SetHalfSize(std::int32_t halfSize);
    void SetDrawOffset(std::int32_t dy) { m_drawOffset = CPoint{0, dy}; }

    // Whether an edge of `other`'s box lies within this object's box on both
    // axes. Exact only when `other` is not larger than this object.
    bool HitTest(const CZelObject* other) const;

    // Objects alive in the process: a leak or a double deletion shows here.
    static long LiveCount() { return s_liveCount; }

protected:
    // Draws the sprite of image and masks with its top-left corner `half`
    // pixels left of and above the position, shifted by the draw offset.
    // An object outside its limits dies instead and nothing is drawn.
    bool DrawSprite(CSurface& surface, CBitmap& image, CBitmap& footprint, CBitmap& cutout, std::int32_t half);

private:
    CPoint m_drawOffset;
    CRect m_hitBox;
    std::int32_t m_halfSize = 1;
    std::int32_t m_alive = 1;
    CRect m_limits = kPlayArea;
    CPoint m_pos;
    // Whether drawing has blackened the image around its silhouette; each
    // object draws with the one sprite set of its kind.
    bool m_imageCutOut = false;

    static inline long s_liveCount = 0;
};
