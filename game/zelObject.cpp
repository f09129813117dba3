#include "zelObject.h"

CZelObject::CZelObject()
{
    SetHalfSize(m_halfSize);
    ++s_liveCount;
}

CZelObject::CZelObject(const CRect& limits) : CZelObject()
{
    m_limits = limits;
}

CZelObject::~CZelObject()
{
    --s_liveCount;
}

bool CZelObject::InBounds(std::int32_t x, std::int32_t y)
{
    const bool inside = m_limits.left <= x && x <= m_limits.right && m_limits.top <= y && y <= m_limits.bottom;
    if (!inside)
        m_alive = 0;
    return inside;
}

bool CZelObject::InBounds(CPoint point)
{
    return InBounds(point.x, point.y);
}

bool CZelObject::SetPosition(std::int32_t x, std::int32_t y)
{
    const bool inside = InBounds(x, y);
    m_pos = CPoint{x, y};
    return inside;
}

bool CZelObject::SetPosition(CPoint point)
{
    return SetPosition(point.x, point.y);
}

bool CZelObject::MoveUp(std::int32_t distance)
{
    m_pos.y -= distance;
    return InBounds(m_pos);
}

bool CZelObject::MoveDown(std::int32_t distance)
{
    m_pos.y += distance;
    return InBounds(m_pos);
}

bool CZelObject::MoveLeft(std::int32_t distance)
{
    m_pos.x -= distance;
    return InBounds(m_pos);
}

bool CZelObject::MoveRight(std::int32_t distance)
{
    m_pos.x += distance;
    return InBounds(m_pos);
}

void CZelObject::SetHalfSize(std::int32_t halfSize)
{
    m_halfSize = halfSize;
    m_hitBox = CRect{m_pos.x - halfSize, m_pos.y - halfSize, m_pos.x + halfSize, m_pos.y + halfSize};
}

bool CZelObject::HitTest(const CZelObject* other) const
{
    // In 64 bits: a position may stand anywhere in the 32-bit range, and
    // its box's edges reach past it.
    struct Box {
        std::int64_t left, top, right, bottom;
    };
    const Box mine{std::int64_t(m_hitBox.left) + m_pos.x, std::int64_t(m_hitBox.top) + m_pos.y,
                   std::int64_t(m_hitBox.right) + m_pos.x, std::int64_t(m_hitBox.bottom) + m_pos.y};
    const CPoint centre = other->GetPosition();
    const std::int64_t half = other->GetHalfSize();
    const Box theirs{centre.x - half, centre.y - half, centre.x + half, centre.y + half};

    auto within = [](std::int64_t value, std::int64_t low, std::int64_t high) { return low <= value && value <= high; };
    const bool vertical = within(theirs.top, mine.top, mine.bottom) || within(theirs.bottom, mine.top, mine.bottom);
    const bool horizontal =
        within(theirs.left, mine.left, mine.right) || within(theirs.right, mine.left, mine.right);
    return vertical && horizontal;
}

bool CZelObject::DrawSprite(CSurface& surface, CBitmap& image, CBitmap& footprint, CBitmap& cutout,
                            std::int32_t half)
{
    if (!InBounds(m_pos))
        return false;

    // Every transfer names the fighter image's 50 x 70 block; the clipping of
    // the transfer cuts it down to each bitmap's own size.
    constexpr int kBlockWidth = 50;
    constexpr int kBlockHeight = 70;
    const int left = m_pos.x - half;
    const int top = m_pos.y + m_drawOffset.y - half;

    CSurface imageSurface;
    CSurface footprintSurface;
    CSurface cutoutSurface;
    imageSurface.CreateCompatible(surface);
    footprintSurface.CreateCompatible(surface);
    cutoutSurface.CreateCompatible(surface);
    CBitmap* previousImage = imageSurface.SelectBitmap(&image);
    CBitmap* previousFootprint = footprintSurface.SelectBitmap(&footprint);
    CBitmap* previousCutout = cutoutSurface.SelectBitmap(&cutout);

    // Black out the silhouette on the target, black out everything around it
    // in the image, then lay the image's colours into the black silhouette.
    // The middle pass changes the image only the first time: blackening what
    // is already black changes nothing, so later draws leave it out.
    surface.BitBlt(left, top, kBlockWidth, kBlockHeight, footprintSurface, 0, 0, SRCAND);
    if (!m_imageCutOut) {
        imageSurface.BitBlt(0, 0, kBlockWidth, kBlockHeight, cutoutSurface, 0, 0, SRCAND);
        m_imageCutOut = true;
    }
    surface.BitBlt(left, top, kBlockWidth, kBlockHeight, imageSurface, 0, 0, SRCPAINT);

    imageSurface.SelectBitmap(previousImage);
    footprintSurface.SelectBitmap(previousFootprint);
    cutoutSurface.SelectBitmap(previousCutout);
    return true;
}
