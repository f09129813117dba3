#pragma once

#include <cstdint>

// Client-area pixel coordinates: x grows to the right, y downwards.
struct CPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const CPoint&, const CPoint&) = default;
};

// A rectangle keeps its four edges exactly as given; nothing normalises them.
struct CRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend bool operator==(const CRect&, const CRect&) = default;
};
