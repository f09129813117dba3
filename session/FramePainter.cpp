#include "FramePainter.h"

#include "res/ResourceIds.h"

namespace frame {

void Paint(CGame& game, std::int32_t& scrollY, CSurface& target)
{
    CBitmap background;
    background.LoadBitmap(IDB_BACKGROUND);
    CSurface backgroundSurface;
    backgroundSurface.CreateCompatible(target);
    scrollY = (scrollY + kScrollStep) % kScrollCycle;
    CBitmap* previous = backgroundSurface.SelectBitmap(&background);

    // The frame is composed on the target itself, seen through a viewport
    // that puts background row `scrollY` at the target's top: the rows the
    // view shows are copied once, and everything drawn below or above them
    // would have been cut off by the final 800 x 600 transfer anyway. The
    // loaded background is only read, so every paint starts from an unmarked
    // sky.
    const CPoint targetOrigin = target.ViewportOrigin();
    target.SetViewportOrigin(CPoint{targetOrigin.x, targetOrigin.y - scrollY});
    target.BitBlt(0, scrollY, kWidth, kHeight, backgroundSurface, 0, scrollY, SRCCOPY);
    game.Draw(target, scrollY);
    target.SetViewportOrigin(targetOrigin);

    backgroundSurface.SelectBitmap(previous);
}

} // namespace frame
