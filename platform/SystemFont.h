#pragma once

#include "Bitmap.h"
#include "Geometry.h"

#include <array>
#include <memory>
#include <string_view>

// The surfaces' default font: a bitmap font of one-bit glyphs, as the
// original system font was drawn, so that text has the same pixels on every
// display and in every build. It holds the characters the game writes, the
// score line's; others are left out of a text.
//
// Its resource is a strip of glyph cells, each as wide as its character's
// advance, in the order of kCharacters. The strip's top row marks the first
// column of every cell; the rows below hold the glyphs, black on white.
class CSystemFont {
public:
    static constexpr std::string_view kCharacters = "SCORE: 0123456789";

    // The font of resource `id`; an empty font, which draws nothing, when
    // the resource is missing or does not hold a cell for every character.
    static std::unique_ptr<const CSystemFont> Load(int id);
    // The font every surface draws its text in.
    static const CSystemFont& Default();

    int Height() const { return m_glyphs.Height() > 0 ? m_glyphs.Height() - 1 : 0; }
    // The width of `text`: the advances of the characters the font holds.
    int Width(std::string_view text) const;

    // Draws `text` in black with its top-left corner at `topLeft` of
    // `target`, over a white box when `opaque`. Only pixels inside the
    // target change.
    void Draw(CBitmap& target, CPoint topLeft, std::string_view text, bool opaque) const;

private:
    struct Cell {
        int left = 0;
        int advance = 0;
    };
    const Cell* CellOf(char character) const;

    CBitmap m_glyphs;
    std::array<Cell, kCharacters.size()> m_cells{};
};
