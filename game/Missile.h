#pragma once

#include "zelObject.h"

// A missile of either side. It flies 10 pixels a step, up or down; which one
// is decided by the list that holds it.
class CMissile : public CZelObject {
public:
    CMissile();
    ~CMissile() override;

    void Draw(CSurface& surface, std::int32_t scroll);

    // MOVE_UP flies up; every other code flies down.
    bool Move(std::int32_t direction);

private:
    CBitmap m_cutout;
    CBitmap m_footprint;
    CBitmap m_image;
};
